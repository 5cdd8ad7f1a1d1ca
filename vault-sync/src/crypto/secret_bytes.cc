#include "crypto/secret_bytes.h"

#include <sodium.h>

namespace vault_sync {

void secure_zero(void* data, std::size_t size) {
  if (size != 0) sodium_memzero(data, size);
}

void secure_zero(std::string& text) {
  // The characters past size() up to capacity() may hold an earlier, longer content of the same buffer.
  text.resize(text.capacity());
  secure_zero(text.data(), text.size());
  text.clear();
}

}  // namespace vault_sync
