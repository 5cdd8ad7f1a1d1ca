#include "crypto/random.h"

#include <sodium.h>

#include "crypto/sodium_init.h"

namespace vault_sync {

void fill_random(std::span<std::uint8_t> out) {
  if (out.empty()) return;  // libsodium's buffer argument must not be null
  ensure_sodium_initialised();
  randombytes_buf(out.data(), out.size());
}

}  // namespace vault_sync
