#include "files/utf8_text.h"

#include "records/utf8.h"

namespace velmora::files {

std::string decode_utf8_lossy(std::string_view bytes) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  return vault_sync::to_valid_utf8(bytes);
}

}  // namespace velmora::files
