#pragma once

#include <string>
#include <string_view>

#include <sodium.h>

namespace velmora::files {

// A short digest (BLAKE2b-128, in hexadecimal) of a sequence of lines, each ended by a NUL byte. Listings and folder
// stamps are compared by it, so two equal sequences always give one digest and no line can run into the next.
// Lines are gathered into blocks before they are hashed, so tens of thousands of short lines cost little more than
// their bytes.
class LineDigest {
 public:
  LineDigest();
  void add(std::string_view line);
  // A line given in parts: its parts one after the other, then end_line().
  void add_part(std::string_view part);
  void end_line();
  std::string hex();

 private:
  void flush();

  crypto_generichash_state state_;
  std::string pending_;
};

}  // namespace velmora::files
