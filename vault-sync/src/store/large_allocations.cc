/*
 * Pins malloc's threshold for mapped blocks; setting it explicitly also switches off glibc's own
 * adjustment of it.
 */
#include "store/large_allocations.h"

#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vault_sync {

void return_large_blocks_when_freed() {
#if defined(__GLIBC__)
  static std::once_flag fixed;
  std::call_once(fixed, [] { mallopt(M_MMAP_THRESHOLD, 1024 * 1024); });
#endif
}

}  // namespace vault_sync
