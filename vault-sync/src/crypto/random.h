#pragma once
// Random bytes from the operating system's cryptographically secure generator (through libsodium). Thread-safe.

#include <cstdint>
#include <span>

namespace vault_sync {

// Fills `out` with fresh random bytes. Cannot fail.
void fill_random(std::span<std::uint8_t> out);

}  // namespace vault_sync
