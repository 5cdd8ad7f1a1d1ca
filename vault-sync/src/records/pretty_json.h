#pragma once
// The pretty form of the two vault files that people may open (`sync-config.json`, `sync.key`): one member per
// line with a two-space indent, "key": value, no newline after the closing brace.

#include <cstdint>
#include <string>
#include <string_view>

namespace vault_sync::json {

class PrettyObjectWriter {
 public:
  void string_field(std::string_view key, std::string_view value);
  void u64_field(std::string_view key, std::uint64_t value);
  // The finished text; the writer is spent afterwards.
  std::string finish();

 private:
  void begin_field(std::string_view key);
  std::string out_ = "{";
  bool first_ = true;
};

}  // namespace vault_sync::json
