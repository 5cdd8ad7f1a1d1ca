#pragma once
// A fresh folder under the system's temporary folder for one test, removed with everything in it afterwards.
// Its path is canonical (no links), so tests can compare resolved paths with it.

#include <filesystem>
#include <string>

namespace velmora::files {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }
  // Writes `bytes` to the relative path, creating missing folders.
  void write(const std::string& relative, const std::string& bytes) const;
  std::string read(const std::string& relative) const;

 private:
  std::string path_;
};

}  // namespace velmora::files
