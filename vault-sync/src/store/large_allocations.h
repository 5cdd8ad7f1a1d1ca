#pragma once
// Large blocks (a file read for upload, its sealed object, a downloaded body) are allocated and freed on the
// worker threads of concurrent transfers. By default the C library raises its threshold for mapping blocks of
// their own to the largest block freed so far, so once a large block has been freed, the next ones come from the
// allocating thread's heap, and every worker thread's heap keeps its freed large blocks: resident memory grows with
// the number of threads, not with what the transfers hold. Fixing the threshold keeps each large block in a mapping
// of its own, returned to the system when it is freed, so the memory transfers hold is what their budget counts.

namespace vault_sync {

// Fixes the threshold (1 MiB) for the whole process, once; later calls do nothing. Thread-safe. Without the GNU C
// library it does nothing.
void return_large_blocks_when_freed();

}  // namespace vault_sync
