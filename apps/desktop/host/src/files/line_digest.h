#pragma once

#include <string>
#include <string_view>

#include <sodium.h>

namespace velmora::files {

// A short digest (BLAKE2b-128, in hexadecimal) of a sequence of lines, each ended by a NUL byte. Listings and folder
// stamps are compared by it, so two equal sequences always give one digest and no line can run into the next.
class LineDigest {
 public:
  LineDigest();
  void add(std::string_view line);
  std::string hex();

 private:
  crypto_generichash_state state_;
};

}  // namespace velmora::files
