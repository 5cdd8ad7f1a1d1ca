#pragma once
// Runs numbered pieces of work that each wait on the store (a HEAD and a PUT of one content object, the GET of one
// shard) several at a time, on worker threads, so that their waiting overlaps. Pieces start in number order. The
// first piece to fail stops further pieces from starting; the pieces already running finish. A cancelled store
// fails every request at once, so a cancel ends the run through the pieces' own failures.
//
// The outcome is what running the pieces one after another in number order would have given: success when every
// piece succeeded, else the failure of the lowest-numbered piece that failed (every piece before it has run, since
// pieces start in order).
//
// Pieces run concurrently with each other: whatever they share must be safe for that. A piece that needs its own
// result later writes it into a slot of its own, which the caller reads after the call returns.

#include <cstddef>
#include <functional>

#include "records/result.h"

namespace vault_sync {

// Runs `piece(0)` to `piece(count - 1)` with at most `width` running at once (`width` 1 or less: one after
// another on the calling thread). Returns once no piece runs any more.
Result<void> run_concurrently(std::size_t count, std::size_t width,
                              const std::function<Result<void>(std::size_t)>& piece);

}  // namespace vault_sync
