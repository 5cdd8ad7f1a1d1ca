/*
 * Checks the manifest's wire format from both sides: the exact text the writers give, the variants
 * the reader takes, and the messages it fails with. The expected text is put together by hand in
 * entry_text and manifest_text and not by the writers, so a change of format shows up even if
 * writer and reader change together. Most failure cases swap one value in that text and leave the
 * rest valid.
 */
#include "records/manifest.h"

#include <gtest/gtest.h>

namespace vault_sync {
namespace {

constexpr std::int64_t kSample = 1735787045;  // 2025-01-02T03:04:05Z

const std::string kHash = "sha256:" + std::string(64, 'a');

// The quotes in the path make each comparison cover escaping too, and 5'000'000 nanoseconds are
// the .005 in the expected time.
ManifestEntry sample_entry() {
  return {"notes/a \"b\".md", Zone::Mutable, kHash, {kSample, 5'000'000}, "dev-1", 7};
}

// Zone and version are raw JSON, so a caller passes its own quotes or an object; the time is put
// between quotes here.
std::string entry_text(std::string_view zone = "\"Mutable\"", std::string_view modified = "2025-01-02T03:04:05.005Z",
                       std::string_view version = "7") {
  return "{\"path\":\"notes/a \\\"b\\\".md\",\"zone\":" + std::string(zone) + ",\"content_hash\":\"" + kHash +
         "\",\"modified\":\"" + std::string(modified) + "\",\"device_id\":\"dev-1\",\"version\":" +
         std::string(version) + "}";
}

std::string manifest_text(const std::string& entry) { return "{\"files\":{\"k1\":" + entry + "}}"; }

TEST(ManifestWriter, WritesCompactFieldOrder) {
  EXPECT_EQ(serialize_manifest_entry(sample_entry()), entry_text());
  Manifest m;
  m.files["k1"] = sample_entry();
  EXPECT_EQ(serialize_manifest(m), manifest_text(entry_text()));
  EXPECT_EQ(serialize_manifest(Manifest{}), "{\"files\":{}}");
  EXPECT_EQ(serialize_zone(Zone::AppendOnly), "\"AppendOnly\"");
  ManifestEntry e = sample_entry();
  // 1'500 nanoseconds do not fit in three or six decimals, so the time is written with nine:
  // .000001500, where the sample's time needs only .005.
  e.modified.nanos = 1'500;
  EXPECT_NE(serialize_manifest_entry(e).find("\"2025-01-02T03:04:05.000001500Z\""), std::string::npos);
}

TEST(ManifestReader, ReadsTheAcceptedForms) {
  Manifest expected;
  expected.files["k1"] = sample_entry();
  const std::string array_entry = "[\"notes/a \\\"b\\\".md\",\"Mutable\",\"" + kHash +
                                  "\",\"2025-01-02T03:04:05.005Z\",\"dev-1\",7]";
  // Each text must read as the same sample entry. 05:04:05.005+02:00 is 03:04:05.005 in UTC; of
  // the two k1 members the later, Mutable one stays; insert(1, …) puts an unknown member just
  // after the entry's opening brace, where it is skipped.
  const std::string cases[] = {
      manifest_text(entry_text()),
      manifest_text(array_entry),
      "[{\"k1\":" + entry_text() + "}]",
      manifest_text(entry_text("{\"Mutable\":null}")),
      manifest_text(entry_text("\"Mutable\"", "2025-01-02T05:04:05.005+02:00")),
      "{\"files\":{\"k1\":" + entry_text("\"AppendOnly\"") + ",\"k1\":" + entry_text() + "},\"extra\":[1,{}]}",
      manifest_text(entry_text().insert(1, "\"size\":12,")),
      " " + manifest_text(entry_text()) + "\r\n\t ",
  };
  for (const auto& text : cases) {
    auto read = manifest_from_json(text);
    ASSERT_TRUE(read.ok()) << text << ": " << read.error();
    EXPECT_EQ(read.value(), expected) << text;
  }
  // An offset is applied and the time is written back in UTC.
  auto shifted = manifest_from_json(manifest_text(entry_text("\"Mutable\"", "2025-01-02T03:04:05+02:00")));
  EXPECT_EQ(format_utc_time(shifted->files["k1"].modified), "2025-01-02T01:04:05Z");
  // The largest 32-bit version is still read; one more is among the failures below.
  EXPECT_EQ(manifest_from_json(manifest_text(entry_text("\"Mutable\"", "2025-01-02T03:04:05Z", "4294967295")))
                ->files["k1"].version,
            4294967295u);
}

TEST(ManifestReader, FailsWithTheReaderMessages) {
  // Two fields are missing, but the message names only zone, the first of them in field order.
  const std::string missing_zone_and_version =
      "{\"path\":\"p\",\"content_hash\":\"h\",\"modified\":\"2025-01-02T03:04:05Z\",\"device_id\":\"d\"}";
  // The short texts at the top spell out line and column; later ones give only the start of the
  // message. replace(80, 0, …) removes nothing and inserts a control byte inside the content_hash
  // text, which starts at offset 75. The last cases with "x" show that the value of an unknown
  // member is skipped but must still be well-formed JSON.
  const std::pair<std::string, std::string> cases[] = {
      {"{}", "missing field `files` at line 1 column 2"},
      {"[]", "invalid length 0, expected struct Manifest with 1 element at line 1 column 2"},
      {"[{},1]", "trailing characters at line 1 column 5"},
      {"7", "invalid type: integer `7`, expected struct Manifest at line 1 column 1"},
      {"{\"files\":[]}", "invalid type: sequence, expected a map at line 1 column 9"},
      {manifest_text(entry_text("\"mutable\"")), "unknown variant `mutable`, expected `AppendOnly` or `Mutable`"},
      {manifest_text(entry_text("3")), "expected value"},
      {manifest_text(entry_text("{\"Mutable\":1}")), "invalid type: integer `1`, expected unit"},
      {manifest_text(entry_text("\"Mutable\"", "2025-01-02T03:04:05")), "premature end of input"},
      {manifest_text(entry_text("\"Mutable\"", "2025-01-02T03:04:05Z", "4294967296")),
       "invalid value: integer `4294967296`, expected u32"},
      {manifest_text(entry_text("\"Mutable\"", "2025-01-02T03:04:05Z", "-1")),
       "invalid value: integer `-1`, expected u32"},
      {manifest_text(entry_text("\"Mutable\"", "2025-01-02T03:04:05Z", "1.5")),
       "invalid type: floating point `1.5`, expected u32"},
      {manifest_text(entry_text("\"Mutable\"", "2025-01-02T03:04:05Z", "1e2")),
       "invalid type: floating point `100.0`, expected u32"},
      {manifest_text(missing_zone_and_version), "missing field `zone`"},
      {manifest_text("{\"path\":\"a\",\"path\":\"b\"}"), "duplicate field `path`"},
      {manifest_text("[\"p\",\"Mutable\",\"h\",\"2025-01-02T03:04:05Z\",\"d\"]"),
       "invalid length 5, expected struct ManifestEntry with 6 elements"},
      {manifest_text(entry_text()) + "x", "trailing characters"},
      {manifest_text(entry_text("\"Mutable\"", "2025-01-02T03:04:05Z", "7")).replace(80, 0, "\x01"),
       "control character (\\u0000-\\u001F) found while parsing a string"},
      {"{\"files\":{\"k\":{\"modified\":5}}}",
       "invalid type: integer `5`, expected an RFC 3339 formatted date and time string"},
      {"{\"files\":{\"\xff\":1}}", "invalid unicode code point"},
      {"{\"files\":{}", "EOF while parsing an object"},
      {"{\"files\":{},}", "trailing comma"},
      {"{\"files\" {}}", "expected `:`"},
      {"{files:{}}", "key must be a string"},
      {"{\"x\":[1 2]}", "expected `,` or `]`"},
      {"{\"x\":tru}", "expected ident"},
      {"{\"x\":01}", "invalid number"},
      {"{\"x\":\"\\q\"}", "invalid escape"},
      {"{\"x\":\"\\udc00\"}", "lone leading surrogate in hex escape"},
  };
  for (const auto& [text, message] : cases) {
    auto read = manifest_from_json(text);
    ASSERT_FALSE(read.ok()) << text;
    // Only as much of the error is compared as the case gives, so a case may leave out the
    // position; the next check makes sure there is one.
    EXPECT_EQ(read.error().substr(0, message.size()), message) << text;
    EXPECT_NE(read.error().find(" at line "), std::string::npos) << read.error();
  }
}

TEST(ManifestReader, RefusesDeepNestingWithoutCrashing) {
  // The brackets are balanced and files is present, so depth is the only reason to fail. They sit
  // under an unknown member, which shows that skipping a value keeps to the depth limit as well.
  const std::string deep = "{\"x\":" + std::string(100000, '[') + std::string(100000, ']') + ",\"files\":{}}";
  auto read = manifest_from_json(deep);
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().substr(0, 24), "recursion limit exceeded");
}

}  // namespace
}  // namespace vault_sync
