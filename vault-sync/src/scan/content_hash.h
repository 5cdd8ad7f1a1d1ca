#pragma once
// The content hash that names a file's content everywhere in sync: "sha256:" followed by the 64 lower-case
// hexadecimal digits of the SHA-256 of the bytes.

#include <string>
#include <string_view>

namespace vault_sync {

std::string content_hash(std::string_view bytes);

}  // namespace vault_sync
