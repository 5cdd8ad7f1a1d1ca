#include "crypto/private_file.h"

#include <string_view>

#include "local/local_files.h"

namespace vault_sync {

std::error_code write_private_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  // The atomic writer of the state files names its temporary file so that the scan knows a leftover of a crash
  // for what it is and never syncs it; a secret's temporary file must be skipped the same way.
  auto written = write_local_file_atomic(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), 0600);
  if (!written.ok()) return written.error().io_code();
  return {};
}

}  // namespace vault_sync
