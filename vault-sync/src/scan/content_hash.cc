#include "scan/content_hash.h"

#include <sodium.h>

#include "records/byte_codecs.h"

namespace vault_sync {

std::string content_hash(std::string_view bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  return "sha256:" + hex_encode(digest);
}

}  // namespace vault_sync
