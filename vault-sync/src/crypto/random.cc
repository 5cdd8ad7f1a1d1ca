#include "crypto/random.h"

#include <sodium.h>

#include "crypto/sodium_init.h"

namespace vault_sync {

void fill_random(std::span<std::uint8_t> out) {
  ensure_sodium_initialised();
  randombytes_buf(out.data(), out.size());
}

}  // namespace vault_sync
