#pragma once
// A receiver of bytes produced piece by piece (a decompressing decoder, a download), so that what arrives need not
// be held whole in memory.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "records/result.h"

namespace vault_sync {

// Takes the next piece, in order. An error it returns ends the production, and the producer returns that error
// unchanged.
using ByteSink = std::function<Result<void>(std::span<const std::uint8_t>)>;

// Appends `piece` to `out` unless `out` would then hold more than `limit` bytes (false, `out` unchanged). Past
// 1 MiB the buffer is reserved at `limit` at once instead of doubling: a large buffer is never copied into a
// larger one, and reserved pages that are never written take no memory.
inline bool append_within(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> piece, std::size_t limit) {
  if (piece.size() > limit - std::min(limit, out.size())) return false;
  constexpr std::size_t kDoublingUpTo = 1024 * 1024;
  const std::size_t needed = out.size() + piece.size();
  if (needed > out.capacity() && needed > kDoublingUpTo && limit != static_cast<std::size_t>(-1)) out.reserve(limit);
  out.insert(out.end(), piece.begin(), piece.end());
  return true;
}

}  // namespace vault_sync
