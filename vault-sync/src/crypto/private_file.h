#pragma once
// Writing a file that holds a secret (the wrapped key, the bucket settings with their secret access key) so that
// it is readable and writable by the current user alone and never seen half-written. Blocking; safe from any
// thread for different paths.

#include <cstdint>
#include <filesystem>
#include <span>
#include <system_error>

namespace vault_sync {

// Writes `bytes` through `write_local_file_atomic` with mode 0600: a temporary file beside `path`, created with
// read and write for the owner only and named by `own_temporary_name` (so a leftover of a crash is never
// synced), is flushed to disk and renamed over `path`. Readers see the old content or the whole new one, and the
// file ends with owner-only access whatever an earlier file had (a file system without access rights keeps its
// own). Missing parent folders are created. Returns the operating system's error on failure, in which case `path`
// is unchanged and the temporary file is gone.
std::error_code write_private_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace vault_sync
