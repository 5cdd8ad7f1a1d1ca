#pragma once
// Argon2id (version 0x13) through libargon2 with every parameter explicit: lanes and salt length are part of the
// stored key format, so a password-hashing wrapper with fixed choices of its own cannot be used. Pure and
// thread-safe; each call allocates `memory_kib` KiB for its duration.

#include <cstdint>
#include <span>
#include <string>

namespace vault_sync {

struct Argon2idParams {
  std::uint32_t passes = 0;      // time cost
  std::uint32_t memory_kib = 0;  // memory cost in KiB
  std::uint32_t lanes = 0;       // parallelism; the same number of threads is used
};

struct Argon2idInput {
  std::span<const std::uint8_t> password;
  std::span<const std::uint8_t> salt;
  std::span<const std::uint8_t> secret;           // may be empty
  std::span<const std::uint8_t> associated_data;  // may be empty
};

// Fills all of `out` (its size is the tag length) with the Argon2id tag. Returns the empty text on success, or
// libargon2's own error text (for instance "Password is too long" or "Salt is too short") on failure, in which
// case `out` has been overwritten with zeros.
std::string argon2id_hash(const Argon2idParams& params, const Argon2idInput& input, std::span<std::uint8_t> out);

}  // namespace vault_sync
