/*
 * Erases secrets from memory, from a string's whole buffer, and from the stack and vector
 * registers of the calling thread. The register wipe picks one of three routines by what the
 * processor reports at run time; on targets other than x86-64 it does nothing, and
 * wipe_thread_traces then clears the stack alone.
 */
#include "crypto/secret_bytes.h"

#include <sodium.h>

namespace vault_sync {

void secure_zero(void* data, std::size_t size) {
  // The compiler may not drop sodium_memzero as it may a plain memset; the size check keeps an
  // empty container's null data() from being passed on.
  if (size != 0) sodium_memzero(data, size);
}

namespace {

#if defined(__x86_64__)
// Every vector register the processor has, zeroed. The string functions use the widest ones the processor offers
// (with AVX-512 also the sixteen registers above xmm15), so each kind is zeroed where it exists.
[[gnu::target("avx512f")]] void zero_avx512_registers() {
  // The target attribute permits these instructions in this function alone, so it may run only
  // after the processor check in zero_vector_registers. The clobber list tells the compiler that
  // the registers no longer hold its values.
  asm volatile(
      "vpxord %%zmm0, %%zmm0, %%zmm0\n vpxord %%zmm1, %%zmm1, %%zmm1\n vpxord %%zmm2, %%zmm2, %%zmm2\n"
      "vpxord %%zmm3, %%zmm3, %%zmm3\n vpxord %%zmm4, %%zmm4, %%zmm4\n vpxord %%zmm5, %%zmm5, %%zmm5\n"
      "vpxord %%zmm6, %%zmm6, %%zmm6\n vpxord %%zmm7, %%zmm7, %%zmm7\n vpxord %%zmm8, %%zmm8, %%zmm8\n"
      "vpxord %%zmm9, %%zmm9, %%zmm9\n vpxord %%zmm10, %%zmm10, %%zmm10\n vpxord %%zmm11, %%zmm11, %%zmm11\n"
      "vpxord %%zmm12, %%zmm12, %%zmm12\n vpxord %%zmm13, %%zmm13, %%zmm13\n vpxord %%zmm14, %%zmm14, %%zmm14\n"
      "vpxord %%zmm15, %%zmm15, %%zmm15\n vpxord %%zmm16, %%zmm16, %%zmm16\n vpxord %%zmm17, %%zmm17, %%zmm17\n"
      "vpxord %%zmm18, %%zmm18, %%zmm18\n vpxord %%zmm19, %%zmm19, %%zmm19\n vpxord %%zmm20, %%zmm20, %%zmm20\n"
      "vpxord %%zmm21, %%zmm21, %%zmm21\n vpxord %%zmm22, %%zmm22, %%zmm22\n vpxord %%zmm23, %%zmm23, %%zmm23\n"
      "vpxord %%zmm24, %%zmm24, %%zmm24\n vpxord %%zmm25, %%zmm25, %%zmm25\n vpxord %%zmm26, %%zmm26, %%zmm26\n"
      "vpxord %%zmm27, %%zmm27, %%zmm27\n vpxord %%zmm28, %%zmm28, %%zmm28\n vpxord %%zmm29, %%zmm29, %%zmm29\n"
      "vpxord %%zmm30, %%zmm30, %%zmm30\n vpxord %%zmm31, %%zmm31, %%zmm31\n"
      ::: "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10", "xmm11", "xmm12",
          "xmm13", "xmm14", "xmm15", "xmm16", "xmm17", "xmm18", "xmm19", "xmm20", "xmm21", "xmm22", "xmm23", "xmm24",
          "xmm25", "xmm26", "xmm27", "xmm28", "xmm29", "xmm30", "xmm31");
}

// One vzeroall clears ymm0 to ymm15 at full width.
[[gnu::target("avx")]] void zero_avx_registers() {
  asm volatile("vzeroall" ::: "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9",
               "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15");
}

void zero_sse_registers() {
  asm volatile(
      "pxor %%xmm0, %%xmm0\n pxor %%xmm1, %%xmm1\n pxor %%xmm2, %%xmm2\n pxor %%xmm3, %%xmm3\n"
      "pxor %%xmm4, %%xmm4\n pxor %%xmm5, %%xmm5\n pxor %%xmm6, %%xmm6\n pxor %%xmm7, %%xmm7\n"
      "pxor %%xmm8, %%xmm8\n pxor %%xmm9, %%xmm9\n pxor %%xmm10, %%xmm10\n pxor %%xmm11, %%xmm11\n"
      "pxor %%xmm12, %%xmm12\n pxor %%xmm13, %%xmm13\n pxor %%xmm14, %%xmm14\n pxor %%xmm15, %%xmm15\n"
      ::: "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10", "xmm11", "xmm12",
          "xmm13", "xmm14", "xmm15");
}

void zero_vector_registers() {
  // Widest first: a processor with AVX-512F also has AVX, and vzeroall would leave zmm16 to zmm31
  // untouched.
  if (__builtin_cpu_supports("avx512f")) {
    zero_avx512_registers();
  } else if (__builtin_cpu_supports("avx")) {
    zero_avx_registers();
  } else {
    zero_sse_registers();
  }
}
#else
void zero_vector_registers() {}
#endif

}  // namespace

void wipe_thread_traces(std::size_t stack_bytes) {
  sodium_stackzero(stack_bytes);
  // Registers go last, so that anything the stack wipe leaves in them is cleared too.
  zero_vector_registers();
}

void secure_zero(std::string& text) {
  // The characters past size() up to capacity() may hold an earlier, longer content of the same buffer.
  text.resize(text.capacity());
  // Resizing to the capacity does not reallocate, so this is still the original buffer: with size
  // 5 and capacity 15, 15 characters are wiped.
  secure_zero(text.data(), text.size());
  text.clear();
}

}  // namespace vault_sync
