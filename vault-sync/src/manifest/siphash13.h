#pragma once
// SipHash-1-3: one SipRound per message word, three in finalisation. Used with fixed keys so every device
// computes the same value for the same bytes.

#include <cstdint>
#include <string_view>

namespace vault_sync {

std::uint64_t siphash13(std::uint64_t k0, std::uint64_t k1, std::string_view message);

}  // namespace vault_sync
