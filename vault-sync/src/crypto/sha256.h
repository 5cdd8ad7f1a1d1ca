#pragma once
// SHA-256 digests through OpenSSL's libcrypto, which uses the processor's SHA instructions where it has them (the
// content hash of every scanned file and every upload goes through here). Pure and thread-safe.

#include <array>
#include <cstdint>
#include <span>

namespace vault_sync {

using Sha256Digest = std::array<std::uint8_t, 32>;

// The SHA-256 digest of `data` (any length, empty included).
Sha256Digest sha256(std::span<const std::uint8_t> data);

}  // namespace vault_sync
