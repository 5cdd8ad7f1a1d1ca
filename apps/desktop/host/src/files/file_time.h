#pragma once
// A file's time as the interface is told it: whole milliseconds since the epoch, the rest dropped.

#include <cstdint>

#include <time.h>

namespace velmora::files {

inline std::int64_t milliseconds_of(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

}  // namespace velmora::files
