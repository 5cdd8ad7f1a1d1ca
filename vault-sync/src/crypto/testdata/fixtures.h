#pragma once
// Test-only access to the fixture files beside this header (written by make_fixtures.py without the library).

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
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

inline const char* const kFixturePassphrase = "Gr\u00fc\u00dfe, Velmora \u2603 2026";

}  // namespace vault_sync::testdata
