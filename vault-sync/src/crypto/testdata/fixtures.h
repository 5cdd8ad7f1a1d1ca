#pragma once
// Test-only access to the fixture files beside this header (written by make_fixtures.py without the library).

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace vault_sync::testdata {

inline std::filesystem::path fixture_path(const std::string& name) {
  return std::filesystem::path(__FILE__).parent_path() / name;
}

inline std::vector<std::uint8_t> read_fixture(const std::string& name) {
  std::ifstream in(fixture_path(name), std::ios::binary);
  if (!in) throw std::runtime_error("missing fixture " + name);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string read_fixture_text(const std::string& name) {
  const auto bytes = read_fixture(name);
  return {bytes.begin(), bytes.end()};
}

inline std::vector<std::uint8_t> from_hex(const std::string& hex) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

inline std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// The master key wrapped in sync.key and sealing the object fixtures: bytes 0x10 to 0x2f.
inline std::vector<std::uint8_t> fixture_master_key() {
  std::vector<std::uint8_t> key;
  for (int b = 0x10; b < 0x30; ++b) key.push_back(static_cast<std::uint8_t>(b));
  return key;
}

// A fresh empty folder under the system's temporary folder, removed with everything in it at the end of its scope.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() / ("velmora-crypto-test-" + std::to_string(random()) + "-" +
                                                      std::to_string(random()));
    std::filesystem::create_directories(path_);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline void write_text(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline const char* const kFixturePassphrase = "Gr\u00fc\u00dfe, Velmora \u2603 2026";

}  // namespace vault_sync::testdata
