#pragma once
// Random identifiers: device ids and manifest map keys.

#include <string>

namespace vault_sync {

// A random UUID version 4 as 36 characters of hyphenated lower-case text, from the operating system's random
// generator. Thread-safe.
std::string new_uuid_v4();

}  // namespace vault_sync
