/*
 * Exercises the path rules with tables of literal paths and their expected answers. The
 * canonical-path test also builds paths that sit exactly on the byte, component and depth limits,
 * then goes just past each one. The scope and missing-path tests use small manifests and local
 * lists to show which text of an entry is compared.
 */
#include "paths/vault_paths.h"

#include <gtest/gtest.h>

namespace vault_sync {
namespace {

// The Mutable cases are near misses: other letter case, a longer name, a listed name that is not
// first, and a different third name.
TEST(ZoneForPath, ExamplePaths) {
  const std::pair<std::string, Zone> cases[] = {
      {"feed/abc.md", Zone::AppendOnly},
      {"feed", Zone::AppendOnly},
      {"sparks/x.md", Zone::AppendOnly},
      {"daily-logs/day.json", Zone::AppendOnly},
      {".velmora/content/calendar/entry.md", Zone::AppendOnly},
      {".velmora/content/calendar", Zone::AppendOnly},
      {"./feed/abc.md", Zone::AppendOnly},
      {"feed\\abc.md", Zone::AppendOnly},
      {".velmora\\content\\calendar\\x.md", Zone::AppendOnly},
      {"/feed//abc.md", Zone::AppendOnly},
      {"Feed/abc.md", Zone::Mutable},
      {"feeds/abc.md", Zone::Mutable},
      {"insights/feed/abc.md", Zone::Mutable},
      {".velmora/content/performance/x.md", Zone::Mutable},
      {".velmora/daily-logs/day.json", Zone::Mutable},
      {"", Zone::Mutable},
  };
  for (const auto& [path, zone] : cases) EXPECT_EQ(zone_for_path(path), zone) << path;
}

TEST(SlashForm, ReplacesBackslashesAndIllFormedBytesOnly) {
  EXPECT_EQ(slash_form(std::string_view("notes\\sub\\a.md")), "notes/sub/a.md");
  EXPECT_EQ(slash_form(std::string_view("./A//b/../c")), "./A//b/../c");
  // The three expected bytes EF BF BD are U+FFFD in UTF-8, standing for the single ill-formed
  // byte.
  EXPECT_EQ(slash_form(std::filesystem::path("x\xff.md")), "x\xEF\xBF\xBD.md");
}

TEST(IsSafeRelativePath, AcceptsOnlyTheOneCanonicalSpelling) {
  const std::string longest_name(kMaxPathComponentBytes, 'n');
  // Each round adds 100 bytes while at least one more byte would still fit. With a limit of 4096
  // that makes 40 folders, or 4000 bytes.
  std::string longest_path;
  while (longest_path.size() + 1 + 100 <= kMaxVaultPathBytes) longest_path += std::string(99, 'd') + "/";
  // The file name takes the remaining 96 bytes, so the path is exactly at the limit. One more "f"
  // is then refused for total length alone, since a 97-byte name is still allowed.
  longest_path += std::string(kMaxVaultPathBytes - longest_path.size(), 'f');
  // Folders nested as deep as a path may go, and one level deeper: short enough by bytes either way.
  std::string deepest_path;
  // The loop adds 255 folders and the file name is component 256, in 514 bytes altogether. An
  // extra "d/" in front therefore breaks the depth rule and no other.
  for (std::size_t i = 1; i < kMaxVaultPathDepth; ++i) deepest_path += "d/";
  deepest_path += "f.md";
  const std::pair<std::string, bool> cases[] = {
      {"notes/a.md", true},
      {"a..b/c..", true},
      {".velmora/today.json", true},
      {".velmora/sync.key", true},  // canonical: which files may travel is decided elsewhere
      {longest_name, true},
      {"x/" + longest_name, true},
      {longest_path, true},
      {deepest_path, true},
      // Nested deeper than a vault path may go, within the byte bound (a peer cannot make a pass walk that deep).
      {"d/" + deepest_path, false},
      {[] {
         std::string path;
         // This gives 2001 components in 4001 bytes, which is under the byte limit, so depth is
         // what refuses it.
         for (int i = 0; i < 2000; ++i) path += "a/";
         return path + "x";
       }(),
       false},
      // Other spellings of a path.
      {"./notes/./a.md", false},
      {"././.velmora/sync.key", false},
      {".velmora/./sync.key", false},
      {".velmora//sync.key", false},
      {"notes//a.md", false},
      {"notes/", false},
      {"notes/.", false},
      {"notes\\a.md", false},
      {".velmora\\sync.key", false},
      {longest_name + "n", false},
      {std::string(5000, 'n'), false},
      {longest_path + "f", false},
      // Escapes from the vault.
      {"../outside.md", false},
      {"notes/../../x", false},
      {"/etc/passwd", false},
      {"\\root", false},
      {"//server/share/x", false},
      {"C:\\x", false},
      {"C:x", false},
      {"c:", false},
      {std::string("a\0b", 3), false},
      {"", false},
      {".", false},
      {"./.", false},
  };
  // Some cases are thousands of bytes long, so a failure prints just the first 80.
  for (const auto& [path, safe] : cases) EXPECT_EQ(is_safe_relative_path(path), safe) << path.substr(0, 80);
}

TEST(SyncScope, FiltersByFileOrFolder) {
  const std::vector<std::string> scope{"notes"};
  EXPECT_TRUE(is_in_sync_scope("notes", scope));
  EXPECT_TRUE(is_in_sync_scope("notes/a.md", scope));
  EXPECT_FALSE(is_in_sync_scope("notes2/a.md", scope));
  EXPECT_FALSE(is_in_sync_scope("notes", {}));
  std::vector<LocalFileEntry> local{{"notes/a.md", "h", 1}, {"x.md", "h", 1}, {"notes", "h", 1}};
  EXPECT_EQ(keep_listed_entries(local, scope),
            (std::vector<LocalFileEntry>{{"notes/a.md", "h", 1}, {"notes", "h", 1}}));
  Manifest m;
  m.files["1"] = {"notes/a.md", Zone::Mutable, "h", {}, "d", 1};
  // The key looks in scope but the stored path is not, while the entry above has the reverse. The
  // surviving key "1" proves that the path field decides.
  m.files["notes/b.md"] = {"other/b.md", Zone::Mutable, "h", {}, "d", 1};
  retain_listed_paths(m, scope);
  EXPECT_EQ(m.files.size(), 1u);
  EXPECT_TRUE(m.files.contains("1"));
}

TEST(BasePathMissingLocally, ComparesManifestPathsWithSlashFormOfLocalPaths) {
  Manifest base;
  base.files["k"] = {"notes/a.md", Zone::Mutable, "h", {}, "d", 1};
  EXPECT_TRUE(base_path_missing_locally(base, {{"notes\\b.md", "h", 1}}));
  // The backslash spelling counts as present because local paths are put in slash form before the
  // lookup.
  EXPECT_FALSE(base_path_missing_locally(base, {{"notes\\a.md", "h", 1}}));
  EXPECT_FALSE(base_path_missing_locally(Manifest{}, {}));
}

}  // namespace
}  // namespace vault_sync
