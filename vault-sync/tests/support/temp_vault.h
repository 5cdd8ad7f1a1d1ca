#pragma once
// A fresh temporary vault folder for one test, removed with everything in it when the fixture goes away.

#include <filesystem>
#include <string_view>

namespace vault_sync::testing {

class TempVault {
 public:
  TempVault();
  ~TempVault();
  TempVault(const TempVault&) = delete;
  TempVault& operator=(const TempVault&) = delete;

  const std::filesystem::path& root() const { return root_; }
  // root() / relative
  std::filesystem::path path(std::string_view relative) const { return root_ / relative; }
  // Writes `content` to root() / relative, creating folders, at any depth; aborts the test on failure.
  std::filesystem::path write(std::string_view relative, std::string_view content) const;
  // Sets the file's modification time to `seconds` since the epoch plus `nanos`.
  void set_mtime(std::string_view relative, long long seconds, long nanos = 0) const;

 private:
  std::filesystem::path root_;
};

// Makes `levels` folders named "d" nested below the existing folder `at` ("d/d/…/d"), however deep, and, when `file`
// is given, that file with `content` in the deepest of them; throws on failure.
void make_nested_folders(const std::filesystem::path& at, std::size_t levels, std::string_view file = {},
                         std::string_view content = {});

}  // namespace vault_sync::testing
