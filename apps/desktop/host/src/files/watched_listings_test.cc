// The kept listings over scripted change notices: what is kept answers until a notice names a change, links are
// looked at every time, and every notice that something may have been missed (an overflow, a lost watch, too many
// names) or a refused watch leads to a walk with the right answer.

#include "files/watched_listings.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "files/exchange_loop_for_test.h"
#include "files/nested_folders_for_test.h"
#include "files/temp_dir_for_test.h"
#include "files/watched_listings_for_test.h"
#include "platform/fake/scripted_folder_changes.h"

namespace velmora::files {
namespace {

// Sets access and modification time to the same whole second. AT_SYMLINK_NOFOLLOW means that a
// link given as the path would get the time itself, not its target.
void set_time(const std::string& path, std::int64_t seconds) {
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// The service walks under the same scope as the watched listings, so both answer for the same
// grants. watched_ holds references to scope_ and changes_, so it is declared after them and
// destroyed before them.
class WatchedListingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scope_.grant_folder(tmp_ / "v").ok());
    tmp_.write("v/notes/a.md", "a");
    tmp_.write("v/notes/b.md", "bb");
    tmp_.write("v/notes/c.txt", "not listed");
    // A fixed time far in the past lets a later set_time change the listing for certain, without
    // depending on how fast the test runs.
    set_time(notes("a.md"), 1'000'000'000);
    changes_.accept_watches(true);
  }
  // Without a name this gives the folder with no trailing slash, the spelling that the tests
  // compare with the watched paths.
  std::string notes(const std::string& name = "") const { return tmp_ / ("v/notes" + (name.empty() ? "" : "/" + name)); }
  // Asks for a listing, so it takes in queued notices like any other call. The result is
  // dereferenced unchecked, so use it only where the folder can be listed.
  std::string digest() { return (*watched_.listing(notes(), ".md"))->digest; }
  void expect_walked(const std::string& what) { expect_as_walked(watched_, service_, notes(), ".md", what); }

  TempDir tmp_;
  FileScope scope_;
  FileService service_{scope_};
  fake::ScriptedFolderChanges changes_;
  WatchedListings watched_{scope_, changes_};
};

TEST_F(WatchedListingsTest, WhatIsKeptAnswersUntilANoticeNamesAChange) {
  expect_walked("first walk");
  EXPECT_EQ(changes_.watched(), std::multiset<std::string>{notes()});
  const auto first = *watched_.listing(notes(), ".md");
  // Both sides are shared pointers, so this compares identity and not just equal contents.
  EXPECT_EQ(*watched_.listing(notes(), ".md"), first) << "nothing changed: the very same listing";

  // One file changed, one added and one removed, all without a notice. The kept digest must stay
  // stale until the names are reported.
  set_time(notes("a.md"), 1'100'000'000);
  tmp_.write("v/notes/new.md", "n");
  std::filesystem::remove(notes("b.md"));
  EXPECT_EQ(digest(), first->digest) << "no notice yet, so nothing is looked at again";
  // b.md is named twice and c.txt lacks the suffix; neither may upset the count. Of a.md and b.md,
  // b.md goes and new.md comes, which leaves two files.
  changes_.report_names(notes(), {"a.md", "new.md", "b.md", "b.md", "c.txt"});
  expect_walked("after the notices");
  EXPECT_EQ((*watched_.listing(notes(), ".md"))->files.size(), 2u);
  EXPECT_EQ(watched_.file_count(), 2u);
}

TEST_F(WatchedListingsTest, AChangeNoticedWhileTheFolderIsWalkedIsLookedAtAfterTheWalk) {
  // The first call drains once before it watches and walks, and once after the walk: the change lands between.
  int drains = 0;
  // The hook acts on the second drain only, when the folder is already watched and so a notice for
  // it can be queued.
  changes_.before_each_drain([&] {
    if (++drains != 2) return;
    tmp_.write("v/notes/during.md", "written while the folder was walked");
    changes_.report_names(notes(), {"during.md"});
  });
  expect_walked("first walk");
  // The hook holds a reference to the local drains, so it is cleared before that goes out of
  // scope.
  changes_.before_each_drain({});
  EXPECT_EQ((*watched_.listing(notes(), ".md"))->files.size(), 3u);
}

TEST_F(WatchedListingsTest, LinksAreLookedAtEveryTimeForTheirTargetsChangeElsewhere) {
  tmp_.write("v/elsewhere/target.md", "t");
  set_time(tmp_ / "v/elsewhere/target.md", 1'000'000'000);
  std::filesystem::create_directories(tmp_ / "v/elsewhere/folder");
  std::filesystem::create_symlink(tmp_ / "v/elsewhere/target.md", notes("link.md"));
  std::filesystem::create_symlink(tmp_ / "v/elsewhere/missing.md", notes("dangling.md"));
  std::filesystem::create_symlink(tmp_ / "v/elsewhere/folder", notes("to-folder.md"));
  // b.md now has a second name outside the folder, so its time can be changed through that name
  // without a notice in notes.
  std::filesystem::create_hard_link(notes("b.md"), tmp_ / "v/elsewhere/b-too.md");
  expect_walked("first walk");
  const std::string before = digest();

  // Each link keeps its own name and text while what it leads to changes: a new time, a missing
  // target that appears, a folder that becomes a file. The last step changes b.md through its
  // other hard link.
  set_time(tmp_ / "v/elsewhere/target.md", 1'200'000'000);
  tmp_.write("v/elsewhere/missing.md", "here now");
  std::filesystem::remove(tmp_ / "v/elsewhere/folder");
  tmp_.write("v/elsewhere/folder", "a file now");
  set_time(tmp_ / "v/elsewhere/b-too.md", 1'300'000'000);
  expect_walked("changed with no notice in the folder");
  EXPECT_NE(digest(), before);
}

TEST_F(WatchedListingsTest, AnythingThatMayHaveBeenMissedLeadsToAFreshWalk) {
  struct Case {
    const char* what;
    std::function<void(fake::ScriptedFolderChanges&, const std::string&)> notice;
  };
  // The cases run on one fixture, so each starts from the state the one before left behind and its
  // first comparison shows that the folder has recovered.
  const Case cases[] = {
      {"an overflow", [](auto& changes, const std::string&) { changes.report_overflow(); }},
      {"a lost watch", [](auto& changes, const std::string& folder) { changes.report_lost(folder); }},
      {"more names than are worth looking at", [](auto& changes, const std::string& folder) {
         std::vector<std::string> names;
         // The bound is inclusive, so 4,097 distinct names are made, one more than the 4,096
         // allowed. None of them exists, so looking at just these names would miss the unnamed
         // file.
         for (std::size_t i = 0; i <= kMaxNoticedNames; ++i) names.push_back("gone-" + std::to_string(i) + ".md");
         changes.report_names(folder, names);
       }},
  };
  int step = 0;
  for (const Case& c : cases) {
    expect_walked(std::string("before ") + c.what);
    // The step number gives each case a file of its own, so the folder really differs from what
    // was kept.
    tmp_.write("v/notes/unnamed-" + std::to_string(++step) + ".md", "not named by any notice");
    c.notice(changes_, notes());
    expect_walked(std::string("after ") + c.what);
    EXPECT_EQ(changes_.watched().size(), 1u) << c.what << ": one watch, the lost one replaced";
  }
}

TEST_F(WatchedListingsTest, AFolderThatCannotBeWatchedIsWalkedEveryTime) {
  changes_.accept_watches(false);
  expect_walked("first walk");
  tmp_.write("v/notes/new.md", "n");
  expect_walked("a change with no notice");
  EXPECT_EQ(watched_.folder_count(), 0u);
  EXPECT_TRUE(changes_.watched().empty());
  // On failure the helper compares the error texts, so these two lines check the message and not
  // just that listing fails.
  expect_as_walked(watched_, service_, tmp_ / "v/missing", ".md", "a missing folder fails as a walk does");
  expect_as_walked(watched_, service_, notes("a.md"), ".md", "a file is no folder");
}

TEST_F(WatchedListingsTest, APathIsCheckedAgainstTheScopeEveryTime) {
  tmp_.write("outside/secret.md", "s");
  std::filesystem::create_symlink(notes(), tmp_ / "v/through");
  expect_as_walked(watched_, service_, tmp_ / "v/through", ".md", "through a link inside the scope");
  EXPECT_EQ(changes_.watched(), std::multiset<std::string>{notes()}) << "kept under its canonical path";
  std::filesystem::remove(tmp_ / "v/through");
  // The path now leads out of the granted folder, although the listing it gave a moment ago is
  // still kept under the notes folder's own path. The refusal shows that the kept state is not
  // consulted before the scope.
  std::filesystem::create_symlink(tmp_ / "outside", tmp_ / "v/through");
  const auto refused = watched_.listing(tmp_ / "v/through", ".md");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, service_.list_files(tmp_ / "v/through", ".md").error().message);
  EXPECT_FALSE(watched_.stamp(tmp_ / "v/through", ".md").ok());
}

TEST_F(WatchedListingsTest, AFolderSwappedForALinkOutOfTheVaultIsNeverListed) {
  // The notes folder keeps changing places, in one step each, with a link to a folder outside the vault while it is
  // listed (walked afresh each time, for what is kept of a folder is forgotten when another stands under its path):
  // no answer ever names what only the outside folder holds.
  tmp_.write("outside/only-outside.md", "OUTSIDE");
  std::filesystem::create_directory_symlink(tmp_ / "outside", tmp_ / "v/notes-link");
  ExchangeLoop swaps(notes(), tmp_ / "v/notes-link");
  int told_outside = 0;
  for (int i = 0; i < 1000; ++i) {
    const auto listed = watched_.listing(notes(), ".md");
    // A refusal is a valid answer while the link stands under the path, so it is skipped rather
    // than counted as a failure.
    if (!listed.ok()) continue;
    for (const ListedFile& file : (*listed)->files) told_outside += file.name == "only-outside.md";
  }
  swaps.stop();
  // Without a single swap the zero below would prove nothing.
  EXPECT_GT(swaps.swaps(), 0);
  EXPECT_EQ(told_outside, 0);
}

TEST_F(WatchedListingsTest, AFolderReplacedUnderItsPathIsWalkedAfresh) {
  expect_walked("first walk");
  // The old folder lives on under another name and no notice is scripted, so the kept state has to
  // be dropped because a different folder now stands under the path.
  std::filesystem::rename(tmp_ / "v/notes", tmp_ / "v/notes-before");
  tmp_.write("v/notes/other.md", "another folder");
  expect_walked("another folder under the path, with no notice");
}

TEST_F(WatchedListingsTest, NamesThatReadAlikeOnceMadeValidUtf8AreAnsweredByAWalk) {
  expect_walked("first walk");
  // The byte 0xff is not valid UTF-8 and becomes U+FFFD, spelled ef bf bd. Alone, this name
  // collides with nothing; the second file's name already contains those three bytes, so both then
  // read the same.
  tmp_.write("v/notes/x\xff.md", "invalid byte");
  changes_.report_names(notes(), {"x\xff.md"});
  expect_walked("one such name");
  tmp_.write("v/notes/x\xef\xbf\xbd.md", "the replacement character itself");
  changes_.report_names(notes(), {"x\xef\xbf\xbd.md"});
  expect_walked("two names that read alike");
  EXPECT_EQ(watched_.folder_count(), 0u) << "such a folder is not kept";
  std::filesystem::remove(notes("x\xff.md"));
  expect_walked("one of them gone");
}

TEST_F(WatchedListingsTest, KeepsAtMostItsBoundOfFoldersForgettingTheLeastRecentlyUsed) {
  // The inclusive bound lists kMaxWatchedFolders + 1 numbered folders, and the notes folder is
  // listed right after number 0. That is two more than fit, so number 0 and then notes are
  // forgotten, which is why the last comparison walks notes again.
  for (std::size_t i = 0; i <= kMaxWatchedFolders; ++i) {
    tmp_.write("v/many/" + std::to_string(i) + "/x.md", "x");
    ASSERT_TRUE(watched_.listing(tmp_ / ("v/many/" + std::to_string(i)), ".md").ok());
    if (i == 0) {
      ASSERT_TRUE(watched_.listing(notes(), ".md").ok());
    }
  }
  EXPECT_EQ(watched_.folder_count(), kMaxWatchedFolders);
  EXPECT_EQ(changes_.watched().size(), kMaxWatchedFolders) << "a folder forgotten is no longer watched";
  EXPECT_EQ(changes_.watched().count(tmp_ / "v/many/0"), 0u) << "the least recently used went";
  EXPECT_EQ(changes_.watched().count(tmp_ / ("v/many/" + std::to_string(kMaxWatchedFolders))), 1u);
  expect_walked("a forgotten folder is walked again");
}

TEST_F(WatchedListingsTest, AFolderNestedFarPastThePathLimitAnswersAsAWalkDoes) {
  // Listings of the folders of a chain 2,100 levels deep, at depths the system takes whole and past them: each
  // answers what a walk answers (the files, or the reason it cannot be listed), and the notes folder beside it is
  // listed as before.
  vault_sync::testing::make_nested_folders(tmp_ / "v", 2100, "bottom.md", "b");
  // At depth 2100 the path takes at least 4,200 bytes, a slash and one character per level, which
  // is past Linux's limit of 4,096.
  for (const int depth : {1, 200, 1000, 2100}) {
    expect_as_walked(watched_, service_, nested_folder_path(tmp_ / "v", depth), ".md", "depth " + std::to_string(depth));
  }
  // Makes sure that the deepest comparison above matched two failures and not two listings.
  EXPECT_FALSE(watched_.listing(nested_folder_path(tmp_ / "v", 2100), ".md").ok());
  expect_walked("the notes beside the chain");
}

}  // namespace
}  // namespace velmora::files
