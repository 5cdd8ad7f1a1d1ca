/*
 * Runs the listing, reading, writing and probing functions against real folders, links, pipes and
 * permissions in temporary vaults. Listings are compared as sorted relative paths, because the
 * walk's order is the system's. Several tests pin the exact error text, including whether the path
 * is part of it, so a change of wording fails here. Checks that rely on refused permissions are
 * left out for root.
 */
#include "local/local_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "support/temp_vault.h"

namespace vault_sync {
namespace {

namespace fs = std::filesystem;
using testing::TempVault;

// Taking off the root makes the expected lists independent of where the temporary vault lies, and
// sorting makes them independent of the order of entries on disk.
std::vector<std::string> relative_sorted(const std::vector<fs::path>& paths, const fs::path& root) {
  std::vector<std::string> out;
  for (const auto& p : paths) out.push_back(p.lexically_relative(root).string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(ListLocalFiles, ListsFilesOnlyFollowingLinksWithoutLooping) {
  TempVault v;
  v.write("a.md", "a");
  v.write(".velmora/x.json", "{}");
  v.write("one/two/three/deep.md", "d");
  fs::create_directories(v.path("empty/inner"));
  fs::create_symlink(v.root(), v.path("one/loop"));            // leads back to the root
  fs::create_symlink(v.path("one/two"), v.path("one/two/three/up"));  // leads back to an ancestor
  fs::create_symlink(v.path("a.md"), v.path("link.md"));       // a file link is a file
  fs::create_symlink(v.path("missing"), v.path("dangling"));   // skipped
  auto listed = list_local_files(v.root());
  ASSERT_TRUE(listed.ok()) << listed.error().display();
  // Each file appears once: nothing is listed below "one/loop" or "one/two/three/up", and
  // "link.md" stands beside its target "a.md" as a file of its own.
  EXPECT_EQ(relative_sorted(listed.value(), v.root()),
            (std::vector<std::string>{".velmora/x.json", "a.md", "link.md", "one/two/three/deep.md"}));
}

TEST(WalkLocalFiles, ALinkThatLeadsOutsideIsReportedNeverReadOrEntered) {
  TempVault outside;
  outside.write("secret", "s");
  outside.write("folder/x.md", "x");
  TempVault v;
  v.write("notes/a.md", "a");
  fs::create_symlink(outside.path("secret"), v.path("notes/secret.md"));
  fs::create_symlink(outside.path("folder"), v.path("notes/folder"));
  fs::create_symlink("../notes/a.md", v.path("notes/inside.md"));  // stays inside: a file like any other
  // The root of the file system holds the vault as well, but it is not inside it, so this link has
  // to be reported like the other two.
  fs::create_symlink("/", v.path("root"));
  auto walked = walk_local_files(v.root());
  ASSERT_TRUE(walked.ok()) << walked.error().display();
  EXPECT_EQ(relative_sorted(walked->files, v.root()), (std::vector<std::string>{"notes/a.md", "notes/inside.md"}));
  std::vector<fs::path> reported;
  for (const UnreadableEntry& entry : walked->unreadable) {
    EXPECT_TRUE(entry.leads_outside) << entry.path;
    // Callers can recognise such an entry by this error as well as by the flag.
    EXPECT_EQ(entry.error, std::errc::cross_device_link) << entry.path;
    reported.push_back(entry.path);
  }
  EXPECT_EQ(relative_sorted(reported, v.root()), (std::vector<std::string>{"notes/folder", "notes/secret.md", "root"}));
}

TEST(ReadLocalFile, ReadsRegularFilesOnlyWithoutWaitingAndWithinTheirBound) {
  TempVault v;
  v.write(".velmora/sync-config.json", "{}");
  // The pipe has no writer, so a blocking open for reading would hang the test here instead of
  // failing it.
  ASSERT_EQ(::mkfifo(v.path(".velmora/pipe").c_str(), 0600), 0);
  fs::create_directories(v.path("folder"));
  // The file holds the 2 bytes "{}", so a limit of 2 reads it and a limit of 1 refuses it: the
  // bound itself is still allowed.
  const struct {
    const char* name;
    std::size_t max;
    std::errc error;  // {} : read
  } cases[] = {
      {".velmora/sync-config.json", 2, std::errc{}},
      {".velmora/sync-config.json", 1, std::errc::file_too_large},
      {".velmora/pipe", kMaxSmallStateFileBytes, std::errc::invalid_argument},  // a writer is never waited for
      {"folder", kMaxSmallStateFileBytes, std::errc::is_a_directory},
  };
  for (const auto& c : cases) {
    auto read = read_local_file(v.path(c.name), c.max);
    if (c.error == std::errc{}) {
      ASSERT_TRUE(read.ok()) << c.name << ": " << read.error().display();
      EXPECT_EQ(*read, "{}");
    } else {
      ASSERT_FALSE(read.ok()) << c.name;
      EXPECT_EQ(read.error().io_code(), c.error) << c.name;
      // The text has to name the path as the caller gave it, whichever check refused the file.
      EXPECT_NE(read.error().display().find("(path: " + v.path(c.name).string() + ")"), std::string::npos);
    }
  }
}

TEST(ListLocalFiles, ListsAFolderUnderEveryNameALinkGivesIt) {
  // Listing only one of the names would make a synced file look deleted under the other.
  TempVault v;
  v.write("a/n.md", "n");
  v.write("a/inner/deep.md", "d");
  fs::create_symlink(v.path("a"), v.path("b"));
  // The link is reached as "a/inner/loop" and as "b/inner/loop", and both times it leads back to a
  // folder the walk is already in, so it adds nothing to the list.
  fs::create_symlink(v.path("a"), v.path("a/inner/loop"));  // a cycle under both names
  auto listed = list_local_files(v.root());
  ASSERT_TRUE(listed.ok()) << listed.error().display();
  EXPECT_EQ(relative_sorted(listed.value(), v.root()),
            (std::vector<std::string>{"a/inner/deep.md", "a/n.md", "b/inner/deep.md", "b/n.md"}));
}

TEST(WalkLocalFiles, ReportsWhatCannotBeExaminedAndGoesOn) {
  TempVault v;
  v.write("a.md", "a");
  // As long as a vault path may be, and longer than the system takes at once with the vault's own path before it.
  std::string deep;
  // Each of the 20 folder names takes 203 bytes and a slash, 4080 in all, and "deep.md" makes it
  // 4087. That is within 4096 as a relative path, and beyond it once a root path of at least 9
  // bytes and a slash come before it.
  for (int i = 0; i < 20; ++i) deep += std::string(203, static_cast<char>('a' + i)) + "/";
  v.write(deep + "deep.md", "below PATH_MAX of the whole path");
  ASSERT_LE((deep + "deep.md").size(), 4096u);
  ASSERT_GT(v.path(deep + "deep.md").string().size(), 4096u);
  v.write("closed/inside.md", "x");
  v.write("unlisted/inside.md", "x");
  if (::geteuid() != 0) {
    fs::permissions(v.path("closed"), fs::perms::none);                                  // cannot be opened
    // With read but no execute permission the names in the folder can be listed but not examined,
    // so the entry reported is the file inside and not the folder.
    fs::permissions(v.path("unlisted"), fs::perms::owner_read, fs::perm_options::replace);  // entries unexaminable
  }
  auto walked = walk_local_files(v.root());
  // The permissions are given back before the first assertion on the result, since a failing
  // ASSERT leaves the test at once and would leave folders behind whose content cannot be deleted.
  if (::geteuid() != 0) {
    fs::permissions(v.path("closed"), fs::perms::owner_all);
    fs::permissions(v.path("unlisted"), fs::perms::owner_all);
  }
  ASSERT_TRUE(walked.ok()) << walked.error().display();
  std::vector<std::string> files = relative_sorted(walked->files, v.root());
  EXPECT_NE(std::find(files.begin(), files.end(), deep + "deep.md"), files.end());
  // The whole path is too long for a single call, so these three checks go through the opening by
  // components in `open_path` and `stat_path`.
  EXPECT_EQ(read_local_file(v.path(deep + "deep.md")).value(), "below PATH_MAX of the whole path");
  EXPECT_EQ(local_file_metadata(v.path(deep + "deep.md"))->size, 32u);
  EXPECT_TRUE(local_path_exists(v.path(deep + "deep.md")).value());
  if (::geteuid() == 0) return;  // permissions do not stop root
  ASSERT_EQ(walked->unreadable.size(), 2u);
  // Which of the two entries comes first depends on the system, but both fail with the same error,
  // so looking at the first is enough.
  EXPECT_EQ(walked->unreadable[0].error, std::errc::permission_denied);
  for (const auto& entry : walked->unreadable) {
    const std::string relative = entry.path.lexically_relative(v.root()).string();
    EXPECT_TRUE(relative == "closed" || relative == "unlisted/inside.md") << relative;
    // "closed" is reported as a folder that could not be opened, "unlisted/inside.md" as a single
    // entry that could not be examined.
    EXPECT_EQ(entry.folder, relative == "closed");
  }
}

TEST(WalkLocalFiles, HandsEachFileOnAsItIsFoundInTheListingsOrder) {
  TempVault v;
  for (const char* file : {"a.md", "notes/b.md", "notes/deep/c.md", "z/d.bin"}) v.write(file, "x");
  auto listed = walk_local_files(v.root());
  ASSERT_TRUE(listed.ok());
  std::vector<fs::path> visited;
  auto walked = walk_local_files(v.root(), [&](fs::path file) { visited.push_back(std::move(file)); });
  ASSERT_TRUE(walked.ok()) << walked.error().display();
  EXPECT_TRUE(walked->files.empty());
  // The lists are compared unsorted on purpose: both walks read the same unchanged folders, so the
  // order has to agree too.
  EXPECT_EQ(visited, listed->files);
  EXPECT_EQ(visited.size(), 4u);
}

TEST(ListLocalFiles, MissingFolderIsEmpty) {
  TempVault v;
  auto listed = list_local_files(v.path("nope"));
  ASSERT_TRUE(listed.ok());
  // A missing folder is a success without files, not an error.
  EXPECT_TRUE(listed->empty());
}

TEST(LocalFiles, ReadWriteRemoveAndProbe) {
  TempVault v;
  const fs::path file = v.path("x/y/z.bin");
  // The length is given because the content holds a zero byte, at which a plain C string would
  // end; it shows that the bytes pass through unchanged.
  ASSERT_TRUE(write_local_file(file, std::string("a\0b", 3)).ok());
  EXPECT_EQ(read_local_file(file).value(), std::string("a\0b", 3));
  EXPECT_TRUE(local_path_exists(file).value());
  EXPECT_EQ(local_file_metadata(file)->size, 3u);
  // Writing nothing over 3 bytes has to leave an empty file, which shows that the old content is
  // cut off.
  ASSERT_TRUE(write_local_file(file, "").ok());
  EXPECT_EQ(read_local_file(file).value(), "");
  ASSERT_TRUE(remove_local_file(file).ok());
  EXPECT_FALSE(local_path_exists(file).value());

  const auto removed_again = remove_local_file(file);
  ASSERT_FALSE(removed_again.ok());
  EXPECT_TRUE(removed_again.error().is_io_not_found());
  // `display()` puts the kind "io: " in front, while `detail()`, used below, is the text alone.
  EXPECT_EQ(removed_again.error().display(), "io: No such file or directory (path: " + file.string() + ")");

  const auto missing = read_local_file(v.path("none"));
  EXPECT_TRUE(missing.error().is_io_not_found());
  EXPECT_EQ(missing.error().detail(), "No such file or directory (path: " + v.path("none").string() + ")");
  // The metadata call gives the system's text without a path, unlike the reader just above.
  EXPECT_EQ(local_file_metadata(v.path("none")).error().detail(), "No such file or directory");
}

TEST(LocalFiles, WriteNamesTheParentThatCannotBeCreated) {
  TempVault v;
  v.write("blocker", "a file where a folder should be");
  const auto written = write_local_file(v.path("blocker/sub/f.md"), "x");
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error().kind(), SyncError::Io);
  const std::string detail = written.error().detail();
  // The error names the folder that could not be made, "blocker/sub", and not the file that was to
  // be written into it.
  EXPECT_TRUE(detail.ends_with(" (path: " + v.path("blocker/sub").string() + ")")) << detail;
  EXPECT_FALSE(local_path_exists(v.path("blocker/sub/f.md")).ok());  // not a folder: an error, not "no"
}

TEST(LocalFiles, AtomicWriteReplacesWholeAndLeavesNoTemporary) {
  TempVault v;
  const fs::path file = v.path(".velmora/sync.key");
  ASSERT_TRUE(write_local_file_atomic(file, "old", 0600).ok());
  // The second write meets an existing target and has to replace it through the rename.
  ASSERT_TRUE(write_local_file_atomic(file, "new content", 0600).ok());
  EXPECT_EQ(read_local_file(file).value(), "new content");
  struct stat st;
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The usual umasks clear only group and other bits, which 0600 does not have, so the mode
  // arrives unchanged.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Hidden files are listed too, so a temporary left behind by either write would show up here.
  EXPECT_EQ(relative_sorted(list_local_files(v.root()).value(), v.root()),
            std::vector<std::string>{".velmora/sync.key"});
  if (::geteuid() != 0) {
    // Without write permission on the folder the temporary cannot be created, so the attempt ends
    // before it touches the target. The error still names the target and not the temporary.
    fs::permissions(v.path(".velmora"), fs::perms::owner_read | fs::perms::owner_exec);
    const auto refused = write_local_file_atomic(file, "lost");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().detail(), "Permission denied (path: " + file.string() + ")");
    fs::permissions(v.path(".velmora"), fs::perms::owner_all);
    EXPECT_EQ(read_local_file(file).value(), "new content");
  }
}

}  // namespace
}  // namespace vault_sync
