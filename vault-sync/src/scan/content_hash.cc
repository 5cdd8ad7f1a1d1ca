#include "scan/content_hash.h"

#include "crypto/sha256.h"
#include "records/byte_codecs.h"

namespace vault_sync {

std::string content_hash(std::string_view bytes) {
  const Sha256Digest digest = sha256({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  // Built at its exact length: the text is kept for every file of the vault, several times over.
  constexpr std::string_view kPrefix = "sha256:";
  std::string text;
  text.reserve(kPrefix.size() + 2 * digest.size());
  text += kPrefix;
  text += hex_encode(digest);
  return text;
}

}  // namespace vault_sync
