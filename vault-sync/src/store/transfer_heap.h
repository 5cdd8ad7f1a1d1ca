#pragma once
// How the C library's heap treats the blocks that concurrent transfers allocate and free on their worker threads.
//
// Large blocks (a file read for upload, its sealed object, a downloaded body): by default the C library raises its
// threshold for mapping blocks of their own to the largest block freed so far, so once a large block has been freed,
// the next ones come from the allocating thread's heap, and every worker thread's heap keeps its freed large blocks:
// resident memory grows with the number of threads, not with what the transfers hold. Fixing the threshold keeps
// each large block in a mapping of its own, returned to the system when it is freed, so the memory transfers hold is
// what their budget counts.
//
// Small blocks (a request's headers, a path, a spool file's name): by default each new thread that allocates gets a
// heap of its own, up to eight per processor. A pass keeps some of what its workers allocate until its commit, so
// every worker's heap stays partly used, its freed blocks between the kept ones: resident memory grows with the
// number of requests in flight (a few MiB at 32 for a vault of 50,000 notes). Two heaps shared by all threads keep
// that growth to the blocks themselves.

namespace vault_sync {

// Fixes the large-block threshold (1 MiB) and the number of heaps (two) for the whole process, once; later calls do
// nothing. Thread-safe. Without the GNU C library it does nothing.
void bound_heap_for_transfers();

}  // namespace vault_sync
