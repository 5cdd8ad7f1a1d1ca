/*
 * Runs json_date_field over a table of texts and expected dates, covering nested and repeated
 * keys, other value kinds, cut or trailing text and invalid bytes.
 */
#include "records/json_date_field.h"

#include <gtest/gtest.h>

namespace vault_sync {
namespace {

TEST(JsonDateField, TopLevelStringDateOnly) {
  // In the first row the nested "x" must not replace the top-level date; in the second the escape
  // must come back as two UTF-8 bytes.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {R"({"date":"2025-01-02","items":[1,{"date":"x"}]})", "2025-01-02"},
      {" \n{\"a\":null,\"date\":\"d\\u00e9\"}\r\n", "d\xC3\xA9"},
      {R"({"date":"a","date":"b"})", "b"},
      {R"({"date":5})", std::nullopt},
      {R"({"date":null})", std::nullopt},
      {R"({"items":[]})", std::nullopt},
      {R"(["date"])", std::nullopt},
      {R"("date")", std::nullopt},
      {R"({"date":"2025-01-02"} x)", std::nullopt},
      {R"({"date":"2025-01-02")", std::nullopt},
      {"", std::nullopt},
      {"\xff", std::nullopt},
  };
  for (const auto& [text, date] : cases) EXPECT_EQ(json_date_field(text), date) << text;
}

}  // namespace
}  // namespace vault_sync
