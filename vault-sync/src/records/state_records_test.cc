/*
 * Pins the exact JSON of the three local state records, the forms their readers accept, the
 * wording and position of reader errors, and the hash cache operations. Writer cases compare
 * literal text where the order is fixed and read the text back where a set leaves it open. The
 * failure cases run three readers through one table by way of `error_of`.
 */
#include "records/state_records.h"

#include <gtest/gtest.h>

namespace vault_sync {
namespace {

TEST(StateRecordWriters, WriteCompactForms) {
  EXPECT_EQ(serialize_file_hash_cache({}), "{\"entries\":{}}");
  EXPECT_EQ(serialize_change_journal({}), "{\"changed\":[]}");
  EXPECT_EQ(serialize_change_journal({}).size(), 14u);
  EXPECT_EQ(serialize_session_queue({}), "{\"entries\":{}}");
  FileHashCache cache;
  hash_cache_insert(cache, "a/b.md", 1700000000, "sha256:ab", 12);
  EXPECT_EQ(serialize_file_hash_cache(cache),
            "{\"entries\":{\"a/b.md\":{\"mtime_secs\":1700000000,\"hash\":\"sha256:ab\",\"size\":12}}}");
  SessionQueue queue;
  // The explicit length 2 is needed because the content starts with a zero byte, at which a plain
  // C string would end. The bytes 0 and 255 are the two ends of the allowed range.
  queue.entries["k"] = {"notes/a.md", std::string("\0\xff", 2), {1735787045, 0}};
  EXPECT_EQ(serialize_session_queue(queue),
            "{\"entries\":{\"k\":{\"path\":\"notes/a.md\",\"content\":[0,255],\"enqueued_at\":"
            "\"2025-01-02T03:04:05Z\"}}}");
  EXPECT_EQ(session_queue_from_json(serialize_session_queue(queue)).value(), queue);
  // The quote in the second path must be escaped for the text to read back.
  ChangeJournal journal{{"a", "b\"c"}};
  EXPECT_EQ(change_journal_from_json(serialize_change_journal(journal)).value(), journal);
}

TEST(StateRecordReaders, AcceptedForms) {
  EXPECT_EQ(change_journal_from_json(R"({"changed":["a","a","b"]})")->changed.size(), 2u);
  // The outer array is the record in array form and the inner one is its `changed` field.
  EXPECT_EQ(change_journal_from_json(R"([["a"]])")->changed.size(), 1u);
  // Key "a" comes twice, first as an object and then as an array. The later one wins, which the
  // values 3, "h2" and 4 prove. The unknown keys "x" and "more" are skipped.
  const auto cache = file_hash_cache_from_json(
      R"({"entries":{"a":{"mtime_secs":1,"hash":"h","size":2,"x":null},"a":[3,"h2",4]},"more":1})");
  ASSERT_TRUE(cache.ok()) << cache.error();
  EXPECT_EQ(cache->entries.at("a"), (CachedEntry{3, "h2", 4}));
  EXPECT_TRUE(cache->touched.empty());
}

// The reader's message, or "(read)" when the text was accepted.
template <auto reader>
std::string error_of(std::string_view text) {
  // The reader is a template argument, so the instances share one function type although their
  // record types differ, and a single table can hold them.
  auto read = reader(text);
  return read.ok() ? "(read)" : read.error();
}

TEST(StateRecordReaders, FailureMessages) {
  // Columns count from 1. A missing field or a short array is reported at the closing bracket: in
  // the first row the entry's `}` is character 41. A bad number is reported at its last character,
  // so 256 ends at 44. A wrongly placed array gives the column before its `[`, here 11, and a
  // duplicate field gives the colon after its second name, here 24.
  const struct {
    std::string (*read)(std::string_view);
    std::string text;
    std::string message;
  } cases[] = {
      {error_of<file_hash_cache_from_json>, R"({"entries":{"a":{"mtime_secs":1,"size":2}}})", "missing field `hash` at line 1 column 41"},
      {error_of<file_hash_cache_from_json>, R"({"entries":{"a":{"mtime_secs":1,"hash":"h","size":-2}}})",
       "invalid value: integer `-2`, expected u64 at line 1 column 52"},
      {error_of<file_hash_cache_from_json>, R"({"entries":{"a":{"mtime_secs":1,"hash":"h","size":2.5}}})",
       "invalid type: floating point `2.5`, expected u64 at line 1 column 53"},
      {error_of<file_hash_cache_from_json>, R"({"entries":{"a":[1,"h"]}})", "invalid length 2, expected struct CachedEntry with 3 elements at line 1 column 23"},
      {error_of<file_hash_cache_from_json>, R"([])", "invalid length 0, expected struct FileHashCache with 1 element at line 1 column 2"},
      {error_of<session_queue_from_json>, R"({"entries":{"k":{"path":"p","content":[1,256],"enqueued_at":"2025-01-02T03:04:05Z"}}})",
       "invalid value: integer `256`, expected u8 at line 1 column 44"},
      {error_of<session_queue_from_json>, R"({"entries":[]})", "invalid type: sequence, expected a map at line 1 column 11"},
      {error_of<session_queue_from_json>, R"({"entries":{"k":["p",[]]}})", "invalid length 2, expected struct QueueEntry with 3 elements at line 1 column 24"},
      {error_of<change_journal_from_json>, R"({"changed":"a"})", "invalid type: string \"a\", expected a sequence at line 1 column 14"},
      {error_of<change_journal_from_json>, R"({"changed":[],"changed":[]})", "duplicate field `changed` at line 1 column 24"},
      {error_of<change_journal_from_json>, R"(5)", "invalid type: integer `5`, expected struct ChangeJournal at line 1 column 1"},
      {error_of<change_journal_from_json>, R"({"changed":[]} {})", "trailing characters at line 1 column 16"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.read(c.text), c.message) << c.text;
  }
}

TEST(HashCacheOperations, LookupInsertRemoveTouched) {
  FileHashCache cache;
  hash_cache_insert(cache, "a", 10, "h1", 5);
  EXPECT_EQ(hash_cache_lookup(cache, "a", 10, 5), "h1");
  EXPECT_EQ(hash_cache_lookup(cache, "a", 10, 6), std::nullopt);
  EXPECT_EQ(hash_cache_lookup(cache, "a", 11, 5), std::nullopt);
  EXPECT_EQ(cache.entries.size(), 1u);  // a stale entry stays
  hash_cache_insert(cache, "a", 11, "h2", 5);
  // The lookups in between add nothing to the list; the two inserts do.
  EXPECT_EQ(cache.touched, (std::vector<std::string>{"a", "a"}));
  EXPECT_EQ(hash_cache_lookup(cache, "a", 11, 5), "h2");
  hash_cache_remove(cache, "a");
  // Removing a key that is not there is harmless.
  hash_cache_remove(cache, "missing");
  EXPECT_TRUE(cache.entries.empty());
  // Removal leaves the touched list alone, so "a" stays listed after its entry is gone, until the
  // list is cleared.
  EXPECT_EQ(cache.touched.size(), 2u);
  clear_touched_paths(cache);
  EXPECT_TRUE(cache.touched.empty());
}

}  // namespace
}  // namespace vault_sync
