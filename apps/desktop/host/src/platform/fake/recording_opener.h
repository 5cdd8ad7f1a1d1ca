#pragma once
// An Opener for host tests: records every URI it is asked to open and answers success, or the text it was told to
// fail with. Thread-safe.

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/opener.h"

namespace velmora::fake {

class RecordingOpener : public platform::Opener {
 public:
  vault_sync::Result<void, std::string> open_uri(const std::string& uri) override {
    std::lock_guard lock(mutex_);
    opened_.push_back(uri);
    if (failure) return *failure;
    return {};
  }
  std::vector<std::string> opened() const {
    std::lock_guard lock(mutex_);
    return opened_;
  }
  // When set, every request fails with this text (after being recorded).
  std::optional<std::string> failure;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> opened_;
};

}  // namespace velmora::fake
