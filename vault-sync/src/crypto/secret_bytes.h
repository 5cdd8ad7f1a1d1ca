#pragma once
// Fixed-size secret bytes (keys) that never outlive their use in memory: the bytes are overwritten with zeros,
// with writes the compiler may not remove, when the value is destroyed, assigned over, moved from or cleared.
// A moved-from value holds zeros. Not thread-safe: guard a shared instance with a lock.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace vault_sync {

// Overwrites `size` bytes at `data` with zeros; the write is never optimised away.
void secure_zero(void* data, std::size_t size);

// Overwrites every character of `text` with zeros (its whole capacity), then empties it. For passphrases and
// hexadecimal copies of keys, once they have been used.
void secure_zero(std::string& text);

// Zeroes what the calling thread may still hold of a secret it has just handled, besides the buffers it zeroes
// itself: `stack_bytes` of its stack below the caller's frame (the locals of the functions the caller called, which
// are gone but not overwritten) and the processor's vector registers. The C library's string functions copy
// through those registers, and whatever next saves them all to memory (the first call of a shared library's
// function binds it and saves them on the stack, as does a signal) would leave the pieces they hold in memory that
// nothing wipes. Call it at the end of the work that copied the secret, on the thread that did it.
void wipe_thread_traces(std::size_t stack_bytes = 16 * 1024);

template <std::size_t N>
class SecretBytes {
 public:
  static constexpr std::size_t kSize = N;

  // All zeros.
  SecretBytes() { bytes_.fill(0); }
  explicit SecretBytes(std::span<const std::uint8_t, N> bytes) { std::copy(bytes.begin(), bytes.end(), bytes_.begin()); }

  SecretBytes(const SecretBytes& other) : bytes_(other.bytes_) {}
  SecretBytes(SecretBytes&& other) noexcept : bytes_(other.bytes_) { other.clear(); }
  SecretBytes& operator=(const SecretBytes& other) {
    if (this != &other) {
      clear();
      bytes_ = other.bytes_;
    }
    return *this;
  }
  SecretBytes& operator=(SecretBytes&& other) noexcept {
    if (this != &other) {
      clear();
      bytes_ = other.bytes_;
      other.clear();
    }
    return *this;
  }
  ~SecretBytes() { clear(); }

  // Overwrites the bytes with zeros.
  void clear() { secure_zero(bytes_.data(), N); }

  std::uint8_t* data() { return bytes_.data(); }
  const std::uint8_t* data() const { return bytes_.data(); }
  static constexpr std::size_t size() { return N; }
  std::span<std::uint8_t, N> span() { return std::span<std::uint8_t, N>(bytes_); }
  std::span<const std::uint8_t, N> span() const { return std::span<const std::uint8_t, N>(bytes_); }
  operator std::span<const std::uint8_t, N>() const { return span(); }

  // Constant-time comparison.
  friend bool operator==(const SecretBytes& a, const SecretBytes& b) { return equal_bytes(a.data(), b.data(), N); }

 private:
  static bool equal_bytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
    std::uint8_t diff = 0;
    for (std::size_t i = 0; i < n; ++i) diff = static_cast<std::uint8_t>(diff | (a[i] ^ b[i]));
    return diff == 0;
  }

  std::array<std::uint8_t, N> bytes_;
};

// The vault's 32-byte master key, under which every stored object is sealed.
using MasterKey = SecretBytes<32>;
// A borrowed master key: what the sealing operations take, so that callers keep ownership of the key.
using MasterKeyView = std::span<const std::uint8_t, 32>;

}  // namespace vault_sync
