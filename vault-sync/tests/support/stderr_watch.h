#pragma once
// Captures what a test writes to standard error, so the test can check that no secret (a key, a passphrase, a
// payload) ever reaches it. One watch at a time. Header-only.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace vault_sync::testing {

class StderrWatch {
 public:
  StderrWatch() { ::testing::internal::CaptureStderr(); }
  ~StderrWatch() {
    if (!finished_) (void)::testing::internal::GetCapturedStderr();
  }
  StderrWatch(const StderrWatch&) = delete;
  StderrWatch& operator=(const StderrWatch&) = delete;

  // What was written since the watch began or since the last take(); the watch goes on capturing.
  std::string take() {
    std::string part = ::testing::internal::GetCapturedStderr();
    earlier_ += part;
    ::testing::internal::CaptureStderr();
    return part;
  }

  // Ends the capture and fails the test for every non-empty secret found in what was written.
  void expect_none_of(const std::vector<std::string>& secrets) {
    finished_ = true;
    const std::string written = earlier_ + ::testing::internal::GetCapturedStderr();
    for (const std::string& secret : secrets) {
      if (secret.empty()) continue;
      EXPECT_EQ(written.find(secret), std::string::npos) << "standard error holds a secret";
    }
  }

 private:
  bool finished_ = false;
  std::string earlier_;
};

}  // namespace vault_sync::testing
