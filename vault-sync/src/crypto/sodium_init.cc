#include "crypto/sodium_init.h"

#include <sodium.h>

#include <cstdlib>
#include <cstdio>

namespace vault_sync {

void ensure_sodium_initialised() {
  // sodium_init is itself thread-safe; the static only saves repeated calls. It fails only when the operating
  // system's random source cannot be opened, and no key or nonce may be drawn then.
  static const bool initialised = [] {
    if (sodium_init() < 0) {
      std::fputs("[crypto] libsodium could not be initialised\n", stderr);
      std::abort();
    }
    return true;
  }();
  (void)initialised;
}

}  // namespace vault_sync
