#pragma once
// The day a JSON day plan belongs to, used to decide which of two versions of it is newer.

#include <optional>
#include <string>
#include <string_view>

namespace vault_sync {

// The string value of the top-level member "date" when `bytes` is one JSON object (white space around it
// allowed) whose "date" is a string (a key given twice: the last one counts); none when the bytes are not JSON,
// not an object, lack the member or hold another kind of value there. Never fails; safe on any thread.
std::optional<std::string> json_date_field(std::string_view bytes);

}  // namespace vault_sync
