#pragma once
// Names the conflict copy that keeps the remote version of a file changed on two devices, beside the original.

#include <string>
#include <string_view>

#include "records/utc_time.h"

namespace vault_sync {

// "<stem> (conflict, <label>, <YYYY-MM-DD>).<extension>" in the folder of `path` (the name alone when `path`
// has no folder); without ".<extension>" when the path has none; stem "conflict" when the path has no file name
// (or its stem is not valid UTF-8). The date is today's in UTC. The label goes in unchanged. Never fails.
std::string conflict_copy_path(std::string_view path, std::string_view label);

// The same with the clock reading given.
std::string conflict_copy_path(std::string_view path, std::string_view label, UtcTime now);

}  // namespace vault_sync
