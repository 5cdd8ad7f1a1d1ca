/*
 * Sets two process-wide malloc limits on the first call; `std::call_once` makes concurrent first
 * callers wait until both are set.
 */
#include "store/transfer_heap.h"

#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vault_sync {

void bound_heap_for_transfers() {
#if defined(__GLIBC__)
  static std::once_flag fixed;
  std::call_once(fixed, [] {
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
    mallopt(M_ARENA_MAX, 2);
  });
#endif
}

}  // namespace vault_sync
