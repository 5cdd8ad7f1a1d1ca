/*
 * Builds the indented text of one flat object in a string that starts with the opening brace. The
 * separator is written before each field, so finish() has no trailing comma to remove, and an
 * object without fields becomes {}.
 */
#include "records/pretty_json.h"

#include "records/json_writer.h"

namespace vault_sync::json {

void PrettyObjectWriter::begin_field(std::string_view key) {
  out_ += first_ ? "\n  " : ",\n  ";
  first_ = false;
  append_string(out_, key);
  out_ += ": ";
}

void PrettyObjectWriter::string_field(std::string_view key, std::string_view value) {
  begin_field(key);
  append_string(out_, value);
}

void PrettyObjectWriter::u64_field(std::string_view key, std::uint64_t value) {
  begin_field(key);
  append_u64(out_, value);
}

std::string PrettyObjectWriter::finish() {
  out_ += first_ ? "}" : "\n}";
  return std::move(out_);
}

}  // namespace vault_sync::json
