/*
 * Walks the whole text with the strict reader, keeps the last top-level `date` and turns a read
 * failure into no value.
 */
#include "records/json_date_field.h"

#include "records/json_reader.h"

namespace vault_sync {

std::optional<std::string> json_date_field(std::string_view bytes) {
  json::JsonReader reader(bytes);
  try {
    const auto first = reader.peek_token();
    if (!first || *first != '{') {
      reader.skip_value();
      return std::nullopt;
    }
    std::optional<std::string> date;
    reader.begin_object("a map");
    while (auto key = reader.next_key()) {
      if (*key != "date") {
        reader.skip_value();
        continue;
      }
      const auto c = reader.peek_token();
      if (c && *c == '"') {
        date = reader.read_string();
      } else {
        // A later value of another kind cancels an earlier string: {"date":"a","date":5} gives
        // none.
        date.reset();
        reader.skip_value();
      }
    }
    reader.end_object();
    // Text after the object throws here, so a date already found is dropped.
    reader.expect_end();
    return date;
  } catch (const json::JsonReadFailure&) {
    return std::nullopt;
  }
}

}  // namespace vault_sync
