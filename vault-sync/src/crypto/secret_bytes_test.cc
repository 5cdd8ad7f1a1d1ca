/*
 * Checks that SecretBytes and secure_zero overwrite what they held, using four-byte values whose
 * bytes are all non-zero so that wiped and kept bytes cannot be confused. Most checks compare
 * through the class's own operator==, while the last two read raw memory.
 */
#include "crypto/secret_bytes.h"

#include <gtest/gtest.h>

#include <numeric>

namespace vault_sync {
namespace {

// Counts up from `first`, so four(7) holds 7, 8, 9, 10.
SecretBytes<4> four(std::uint8_t first) {
  std::array<std::uint8_t, 4> bytes;
  std::iota(bytes.begin(), bytes.end(), first);
  return SecretBytes<4>(bytes);
}

const SecretBytes<4> kZeros;

TEST(SecretBytes, MovedFromAndClearedHoldZeros) {
  auto a = four(1);
  auto b = std::move(a);
  EXPECT_EQ(a, kZeros);
  EXPECT_EQ(b, four(1));
  b.clear();
  EXPECT_EQ(b, kZeros);
}

TEST(SecretBytes, ReplacedValueIsOverwritten) {
  auto a = four(1);
  a = four(9);
  EXPECT_EQ(a, four(9));
  auto c = four(5);
  a = c;
  EXPECT_EQ(a, c);
}

// The destructor's zeroing, seen through storage that outlives the object.
TEST(SecretBytes, DestructionOverwritesTheBytes) {
  alignas(SecretBytes<4>) unsigned char storage[sizeof(SecretBytes<4>)];
  auto* key = new (storage) SecretBytes<4>(four(7));
  key->~SecretBytes<4>();
  for (unsigned char byte : storage) EXPECT_EQ(byte, 0);
}

TEST(SecureZero, StringIsEmptiedAndItsBufferZeroed) {
  std::string text = "a passphrase long enough to live on the heap";
  const char* buffer = text.data();
  const std::size_t capacity = text.capacity();
  secure_zero(text);
  EXPECT_TRUE(text.empty());
  // An unchanged buffer address means the old pointer may still be read below, up to the capacity.
  EXPECT_EQ(text.data(), buffer);
  for (std::size_t i = 0; i < capacity; ++i) EXPECT_EQ(buffer[i], '\0') << i;
}

}  // namespace
}  // namespace vault_sync
