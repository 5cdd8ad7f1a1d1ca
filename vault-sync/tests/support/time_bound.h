#pragma once
// For the few tests where how long something took is the point (a stop that must not wait for a stalled answer, a
// time limit that must end a request): the bound is about ten times what a quiet machine needs, so a busy machine
// stays inside it, and the figure is printed either way, so a slow run shows how close it came. Header-only.

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <string>

namespace vault_sync::testing {

// Whether `took` stayed under `bound`; prints "<what>: 840 ms (bound 10000 ms)".
inline ::testing::AssertionResult took_less_than(const std::string& what, std::chrono::nanoseconds took,
                                                 std::chrono::milliseconds bound) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
  std::cout << "[  TIMING  ] " << what << ": " << ms << " ms (bound " << bound.count() << " ms)" << std::endl;
  if (took < bound) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << what << " took " << ms << " ms, over the bound of " << bound.count()
                                       << " ms";
}

}  // namespace vault_sync::testing
