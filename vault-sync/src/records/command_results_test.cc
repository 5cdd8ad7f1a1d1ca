/*
 * Pins the JSON text of command results byte for byte: key order, escaping, number width and when
 * held paths appear. The same SyncResult goes out by two routes: serialize_sync_result writes keys
 * in field order, while the object from sync_poll_status_success dumps them sorted by name. Both
 * tests check a result with `held` empty before filling it, so the absent and the present form are
 * each covered.
 */
#include "records/command_results.h"

#include <gtest/gtest.h>

namespace vault_sync {
namespace {

TEST(CommandResults, WriteCompactKeysInFieldOrder) {
  EXPECT_EQ(serialize_sync_result({}),
            "{\"uploaded\":0,\"downloaded\":0,\"conflicts\":[],\"deleted_local\":0,\"deleted_remote\":0}");
  // The quote, the backslash and byte 0x01 must come out escaped, the UTF-8 letters unchanged. The
  // dot after \x01 matters, since a hex digit there would become part of the C++ escape.
  SyncResult r{1, 2, {{"a\"b\\c\x01.md", "a (conflict).md"}, {"\xC3\xA9t\xC3\xA9.md", "x"}}, 3, 4};
  EXPECT_EQ(serialize_sync_result(r),
            "{\"uploaded\":1,\"downloaded\":2,\"conflicts\":[{\"original\":\"a\\\"b\\\\c\\u0001.md\",\"copy\":"
            "\"a (conflict).md\"},{\"original\":\"\xC3\xA9t\xC3\xA9.md\",\"copy\":\"x\"}],\"deleted_local\":3,"
            "\"deleted_remote\":4}");
  // Held paths are listed only when there are some, at most kMaxListedHeldPaths of them.
  r.held = {{"notes/a.md", "io: a folder stands where a synced file goes (path: notes/a.md)"}};
  // The expected tail runs to the closing brace, so this also proves that `held` is the last key.
  EXPECT_EQ(serialize_sync_result(r).substr(serialize_sync_result(r).find(",\"held\"")),
            ",\"held\":[{\"path\":\"notes/a.md\",\"error\":\"io: a folder stands where a synced file goes "
            "(path: notes/a.md)\"}]}");
  // Five copies beyond the limit show that the list is cut, not refused.
  r.held.resize(kMaxListedHeldPaths + 5, r.held.front());
  EXPECT_EQ(nlohmann::json::parse(serialize_sync_result(r))["held"].size(), kMaxListedHeldPaths);
  EXPECT_EQ(serialize_gc_result({3, 1024}), "{\"blobs_removed\":3,\"bytes_freed\":1024}");
  EXPECT_EQ(serialize_reset_result({5, 6}), "{\"objects_removed\":5,\"uploaded\":6}");
  EXPECT_EQ(serialize_pairing_offer({"velmora://x", "ABC234", "192.168.1.5", 65535}),
            "{\"qr_data\":\"velmora://x\",\"token\":\"ABC234\",\"ip\":\"192.168.1.5\",\"port\":65535}");
  // The largest 64-bit unsigned value must keep all its digits, which a detour through a double
  // would lose.
  EXPECT_EQ(serialize_vault_size({18446744073709551615ull, 0}), "{\"bytes\":18446744073709551615,\"files\":0}");
}

TEST(CommandResults, PollStatusPayloadListsKeysAlphabetically) {
  SyncResult r{1, 2, {{"o\x1f", "c"}}, 3, 4};
  EXPECT_EQ(sync_poll_status_success(r).dump(),
            "{\"result\":{\"conflicts\":[{\"copy\":\"c\",\"original\":\"o\\u001f\"}],\"deleted_local\":3,"
            "\"deleted_remote\":4,\"downloaded\":2,\"uploaded\":1},\"status\":\"success\"}");
  r.held = {{"notes/b.md", "not found: content/sha256:00 (path: notes/b.md)"}};
  EXPECT_EQ(sync_poll_status_success(r).dump(),
            "{\"result\":{\"conflicts\":[{\"copy\":\"c\",\"original\":\"o\\u001f\"}],\"deleted_local\":3,"
            "\"deleted_remote\":4,\"downloaded\":2,\"held\":[{\"error\":\"not found: content/sha256:00 (path: "
            "notes/b.md)\",\"path\":\"notes/b.md\"}],\"uploaded\":1},\"status\":\"success\"}");
  EXPECT_EQ(sync_poll_status_error(SyncError::concurrent_modification()).dump(),
            "{\"error\":\"concurrent modification \xE2\x80\x94 sync retried automatically\",\"status\":\"error\"}");
}

}  // namespace
}  // namespace vault_sync
