/*
 * Pins the text of the sync settings and what both readers make of good and bad input. One reader
 * takes the file's text and reports a position with its errors; the other takes an already parsed
 * JSON value and gives the bare message. The tables hold whole expected records or messages, so a
 * change in wording, in a default or in a column count fails here.
 */
#include "records/sync_config.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace vault_sync {
namespace {

// The quote inside the third identifier's neighbour `secret_key` makes the plain layout test cover
// escaping as well. The intervals equal the struct's defaults.
const SyncConfig kConfig{"notes", "acc123", "AKID", "s3cr\"t", 5, 2};

TEST(SyncConfigWriter, WritesEightPrettyLinesWithoutFinalNewline) {
  EXPECT_EQ(serialize_sync_config(kConfig),
            "{\n"
            "  \"bucket\": \"notes\",\n"
            "  \"account_id\": \"acc123\",\n"
            "  \"access_key_id\": \"AKID\",\n"
            "  \"secret_key\": \"s3cr\\\"t\",\n"
            "  \"poll_interval_secs\": 5,\n"
            "  \"watch_debounce_secs\": 2\n"
            "}");
}

TEST(SyncConfigWriter, EscapesControlsAndKeepsNonAsciiAndSlash) {
  SyncConfig c = kConfig;
  c.bucket = "a/\x01\x1f\b\f\n\r\t\\\x7f\xC3\xA9";
  const std::string text = serialize_sync_config(c);
  // The searched text includes the surrounding quotes, so the whole value must match and not just
  // a part of it.
  EXPECT_NE(text.find("\"a/\\u0001\\u001f\\b\\f\\n\\r\\t\\\\\x7f\xC3\xA9\""), std::string::npos) << text;
  EXPECT_EQ(sync_config_from_json(text).value(), c);
}

TEST(SyncConfigReader, ReadsObjectAndArrayFormsWithDefaults) {
  // Both intervals may be missing, and an array may stop after its fourth element or its fifth.
  // Zero and the largest 64-bit value are accepted as they stand. Names match by exact case:
  // "Bucket" counts as an unknown key and is skipped, whatever its value, and so is the nested
  // "x".
  const struct {
    std::string text;
    SyncConfig expected;
  } cases[] = {
      {R"({"bucket":"b","account_id":"a","access_key_id":"k","secret_key":"s"})", {"b", "a", "k", "s", 5, 2}},
      {R"({"secret_key":"s","access_key_id":"k","account_id":"a","bucket":"b","poll_interval_secs":0})",
       {"b", "a", "k", "s", 0, 2}},
      {R"({"bucket":"","account_id":"a","access_key_id":"k","secret_key":"s","Bucket":1,"x":{"y":[null]}})",
       {"", "a", "k", "s", 5, 2}},
      {R"(["b","a","k","s"])", {"b", "a", "k", "s", 5, 2}},
      {R"(["b","a","k","s",10])", {"b", "a", "k", "s", 10, 2}},
      {R"(["b","a","k","s",10,18446744073709551615])", {"b", "a", "k", "s", 10, 18446744073709551615ull}},
      {" \t\r\n{\"bucket\":\"b\",\"account_id\":\"a\",\"access_key_id\":\"k\",\"secret_key\":\"s\"}\n\n ",
       {"b", "a", "k", "s", 5, 2}},
  };
  for (const auto& c : cases) {
    auto read = sync_config_from_json(c.text);
    // `value()` requires a successful read, so a failure must end the test here.
    ASSERT_TRUE(read.ok()) << c.text << ": " << read.error();
    EXPECT_EQ(read.value(), c.expected) << c.text;
  }
}

TEST(SyncConfigReader, FailsWithTheReaderMessages) {
  // These 66 bytes have no braces, so a row can append more fields. With the opening brace and the
  // 22 bytes of ,"poll_interval_secs": before it, the interval's value starts at column 90. Hence
  // null ends at 93 and -1 at 91, while [] is reported at 89, before its bracket.
  const std::string four = R"("bucket":"b","account_id":"a","access_key_id":"k","secret_key":"s")";
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"{" + four + R"(,"poll_interval_secs":null})", "invalid type: null, expected u64 at line 1 column 93"},
      {"{" + four + R"(,"poll_interval_secs":"5"})", "invalid type: string \"5\", expected u64 at line 1 column 92"},
      {"{" + four + R"(,"poll_interval_secs":5.0})", "invalid type: floating point `5.0`, expected u64 at line 1 column 92"},
      {"{" + four + R"(,"poll_interval_secs":-1})", "invalid value: integer `-1`, expected u64 at line 1 column 91"},
      {"{" + four + R"(,"poll_interval_secs":18446744073709551616})",
       "invalid type: floating point `18446744073709552000.0`, expected u64 at line 1 column 109"},
      {"{" + four + R"(,"poll_interval_secs":true})", "invalid type: boolean `true`, expected u64 at line 1 column 93"},
      {"{" + four + R"(,"poll_interval_secs":[]})", "invalid type: sequence, expected u64 at line 1 column 89"},
      {R"({"Bucket":"b","account_id":"a","access_key_id":"k","secret_key":"s"})", "missing field `bucket` at line 1 column 68"},
      {R"({"account_id":"a","access_key_id":"k"})", "missing field `bucket` at line 1 column 38"},
      {R"({"account_id":"a","access_key_id":"k","secret_key":1})", "invalid type: integer `1`, expected a string at line 1 column 52"},
      {R"({"bucket":"b","bucket":"c"})", "duplicate field `bucket` at line 1 column 23"},
      {R"(["b","a","k"])", "invalid length 3, expected struct SyncConfig with 6 elements at line 1 column 13"},
      {R"(["b","a","k","s",1,2,3])", "trailing characters at line 1 column 22"},
      {R"(["b","a","k","s",1,2,])", "trailing comma at line 1 column 22"},
      {R"(["b","a","k","s",null])", "invalid type: null, expected u64 at line 1 column 21"},
      {"null", "invalid type: null, expected struct SyncConfig at line 1 column 4"},
      {"\"x\"", "invalid type: string \"x\", expected struct SyncConfig at line 1 column 3"},
      {"{" + four + "}x", "trailing characters at line 1 column 69"},
      {"\xEF\xBB\xBF{" + four + "}", "expected value at line 1 column 1"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {"{" + four + ",\n", "EOF while parsing a value at line 2 column 0"},
      {"{\"bucket\" \"b\"}", "expected `:` at line 1 column 11"},
  };
  for (const auto& c : cases) {
    auto read = sync_config_from_json(c.text);
    // `error()` requires a failed read, so the test stops here if the text was accepted.
    ASSERT_FALSE(read.ok()) << c.text;
    EXPECT_EQ(read.error(), c.message) << c.text;
  }
}

TEST(SyncConfigFromValue, ReadsParsedArgumentWithBareMessages) {
  using nlohmann::json;
  // One interval is given and the other left out, so 7 is taken and 5 comes from the default.
  EXPECT_EQ(sync_config_from_value(json::parse(R"({"bucket":"b","account_id":"a","access_key_id":"k",
                                                 "secret_key":"s","watch_debounce_secs":7})")).value(),
            (SyncConfig{"b", "a", "k", "s", 5, 7}));
  // An array that is too long gets another message here than in text: seven elements give "invalid
  // length 7" instead of "trailing characters". The remaining rows keep the text reader's wording.
  const struct {
    json value;
    std::string message;
  } cases[] = {
      {json(nullptr), "invalid type: null, expected struct SyncConfig"},
      {json("cfg"), "invalid type: string \"cfg\", expected struct SyncConfig"},
      {json::parse(R"(["b","a","k","s",1,2,3])"), "invalid length 7, expected fewer elements in array"},
      {json::parse(R"(["b","a","k"])"), "invalid length 3, expected struct SyncConfig with 6 elements"},
      {json::parse(R"({"account_id":"a","access_key_id":"k","secret_key":"s"})"), "missing field `bucket`"},
      {json::parse(R"({"bucket":"b","account_id":"a","access_key_id":"k","secret_key":"s","poll_interval_secs":-1})"),
       "invalid value: integer `-1`, expected u64"},
      {json::parse(R"({"bucket":"b","account_id":"a","access_key_id":"k","secret_key":"s","poll_interval_secs":5.0})"),
       "invalid type: floating point `5.0`, expected u64"},
  };
  for (const auto& c : cases) {
    auto read = sync_config_from_value(c.value);
    ASSERT_FALSE(read.ok()) << c.value.dump();
    // The comparison is exact, so a position added to the message would fail it.
    EXPECT_EQ(read.error(), c.message) << c.value.dump();
  }
}

}  // namespace
}  // namespace vault_sync
