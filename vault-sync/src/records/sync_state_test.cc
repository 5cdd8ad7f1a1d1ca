/*
 * Fixes the written JSON of a sync state byte for byte, then the forms the reader takes and the
 * messages it gives. Messages are compared whole, with line and column, so a change in where the
 * reader stops shows up here too.
 */
#include "records/sync_state.h"

#include <gtest/gtest.h>

namespace vault_sync {
namespace {

TEST(SyncStateWriter, WritesCompactFieldOrder) {
  SyncState s;
  s.device_id = "dev";
  EXPECT_EQ(serialize_sync_state(s),
            "{\"device_id\":\"dev\",\"last_synced_manifest\":{\"files\":{}},\"last_sync_time\":null,\"shard_etags\":{}}");
  s.last_sync_time = UtcTime{1735787045, 120'000'000};
  s.shard_etags["manifests/m3"] = "abc";
  // One shard and one file keep the expected text fixed, as there is no map order to depend on.
  s.last_synced_manifest.files["k"] = {"a.md", Zone::AppendOnly, "sha256:00", {0, 0}, "d", 1};
  EXPECT_EQ(serialize_sync_state(s),
            "{\"device_id\":\"dev\",\"last_synced_manifest\":{\"files\":{\"k\":{\"path\":\"a.md\",\"zone\":"
            "\"AppendOnly\",\"content_hash\":\"sha256:00\",\"modified\":\"1970-01-01T00:00:00Z\",\"device_id\":\"d\","
            "\"version\":1}}},\"last_sync_time\":\"2025-01-02T03:04:05.120Z\",\"shard_etags\":{\"manifests/m3\":"
            "\"abc\"}}");
  // Reading back the fullest state covers each field, including a time with a fraction.
  EXPECT_EQ(sync_state_from_json(serialize_sync_state(s)).value(), s);
}

TEST(SyncStateReader, OptionalFieldsAndForms) {
  SyncState expected;
  expected.device_id = "d";
  // All four texts mean the same state: an absent time equals null, and absent etags equal an
  // empty map.
  const std::string cases[] = {
      R"({"device_id":"d","last_synced_manifest":{"files":{}}})",
      R"({"device_id":"d","last_synced_manifest":{"files":{}},"last_sync_time":null,"shard_etags":{}})",
      R"(["d",{"files":{}},null])",
      R"(["d",{"files":{}},null,{}])",
  };
  for (const auto& text : cases) {
    auto read = sync_state_from_json(text);
    ASSERT_TRUE(read.ok()) << text << ": " << read.error();
    EXPECT_EQ(read.value(), expected) << text;
  }
  // The column tells where reading stopped. A missing field is reported at the closing brace
  // (column 37), a surplus fifth element at the element itself (column 27). In "[]x" the empty
  // array fails at its bracket, column 2, before the "x" is looked at.
  const std::pair<std::string, std::string> failures[] = {
      {R"({"last_synced_manifest":{"files":{}}})", "missing field `device_id` at line 1 column 37"},
      {R"(["d",{"files":{}}])", "invalid length 2, expected struct SyncState with 4 elements at line 1 column 18"},
      {R"(["d",{"files":{}},null,{},5])", "trailing characters at line 1 column 27"},
      {R"({"device_id":"d","last_synced_manifest":{"files":{}},"shard_etags":{"manifests/m0":1}})",
       "invalid type: integer `1`, expected a string at line 1 column 84"},
      {"[]x", "invalid length 0, expected struct SyncState with 4 elements at line 1 column 2"},
  };
  for (const auto& [text, message] : failures) {
    auto read = sync_state_from_json(text);
    ASSERT_FALSE(read.ok()) << text;
    EXPECT_EQ(read.error(), message) << text;
  }
}

}  // namespace
}  // namespace vault_sync
