#pragma once
// A receiver of bytes produced piece by piece (a decompressing decoder, a download), so that what arrives need not
// be held whole in memory.

#include <cstdint>
#include <functional>
#include <span>

#include "records/result.h"

namespace vault_sync {

// Takes the next piece, in order. An error it returns ends the production, and the producer returns that error
// unchanged.
using ByteSink = std::function<Result<void>(std::span<const std::uint8_t>)>;

}  // namespace vault_sync
