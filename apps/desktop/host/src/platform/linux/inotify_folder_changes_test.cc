// The kept listings over the system's real change notices, on real temporary folders: after every kind of change
// a user, an editor or a sync pass makes, the kept answer is exactly what a fresh walk answers; folders removed,
// renamed or replaced, and notices past the drain's bound, lead to a fresh walk; folders that cannot be watched are
// refused.

#include "platform/linux/inotify_folder_changes.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

#include "files/temp_dir_for_test.h"
#include "files/watched_listings_for_test.h"

namespace velmora::platform {
namespace {

namespace fs = std::filesystem;

// Sets access and modification time to the same whole second. AT_SYMLINK_NOFOLLOW stamps a link
// itself and not its target. A failed ASSERT here leaves only this helper, and the caller runs on
// with the test marked as failed.
void set_time(const std::string& path, std::int64_t seconds) {
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Opens without O_CREAT or O_TRUNC, so the file must exist and keeps its size when the bytes are
// no longer than its text: "abcde" over "12345" stays at 5 bytes, and the size gives no hint of
// the change.
void write_at_start(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

// Members are built in the order declared and destroyed in reverse. The listings are made from the
// scope and the change source, so both stand above them and outlive them, and the temporary folder
// goes last.
class InotifyFolderChangesTest : public ::testing::Test {
 protected:
  explicit InotifyFolderChangesTest(std::size_t max_drained = kMaxDrainedNotices) : changes_(max_drained) {}
  void SetUp() override {
    // Only v is granted. The folder named outside stays beyond the scope, which the case of a link
    // leading out of it depends on.
    ASSERT_TRUE(scope_.grant_folder(tmp_ / "v").ok());
    fs::create_directories(notes());
    fs::create_directories(tmp_ / "v/other");
    fs::create_directories(tmp_ / "outside");
  }
  std::string notes(const std::string& name = "") const { return tmp_ / ("v/notes" + (name.empty() ? "" : "/" + name)); }
  std::string other(const std::string& name) const { return tmp_ / ("v/other/" + name); }
  // Equal answers alone would also come from a cache that keeps nothing and walks each time, so
  // the count must show one folder still kept.
  void expect_walked(const std::string& what) {
    files::expect_as_walked(watched_, service_, notes(), ".md", what);
    EXPECT_EQ(watched_.folder_count(), 1u) << what << ": answered from what is kept";
  }

  files::TempDir tmp_;
  files::FileScope scope_;
  files::FileService service_{scope_};
  InotifyFolderChanges changes_;
  files::WatchedListings watched_{scope_, changes_};
};

// The cases run in order on one folder and build on each other: several take no preparation
// because they act on a link, target or hard link that the case before them left behind.
TEST_F(InotifyFolderChangesTest, AfterEveryKindOfChangeTheKeptAnswerIsTheWalkedOne) {
  // Each case first prepares (old times, so that the change surely gives another time), then changes.
  struct Case {
    const char* what;
    std::function<void()> prepare;
    std::function<void()> change;
  };
  const auto none = [] {};
  // Gives back a closure that runs later, so path and text are captured by value; references to
  // these parameters would dangle by then. The time it sets lies in 2001, well before a change
  // made during the test.
  const auto file = [&](const std::string& path, const std::string& text) {
    return [this, path, text] {
      // The write takes a path relative to the temporary folder, while notes() and other() give
      // full ones.
      tmp_.write(fs::relative(path, tmp_.path()).string(), text);
      set_time(path, 1'000'000'000);
    };
  };
  const Case cases[] = {
      {"create", none, [&] { tmp_.write("v/notes/created.md", "new"); }},
      {"write in place keeping the size", file(notes("same-size.md"), "12345"),
       [&] { write_at_start(notes("same-size.md"), "abcde"); }},
      {"write changing the size", file(notes("grows.md"), "1"), [&] { tmp_.write("v/notes/grows.md", "1234"); }},
      {"touch to an old time", file(notes("touched.md"), "t"), [&] { set_time(notes("touched.md"), 900'000'000); }},
      {"rename in from another folder", file(other("moved-in.md"), "m"),
       [&] { fs::rename(other("moved-in.md"), notes("moved-in.md")); }},
      {"rename out", file(notes("moved-out.md"), "m"), [&] { fs::rename(notes("moved-out.md"), other("moved-out.md")); }},
      {"rename within the folder", file(notes("before.md"), "r"),
       [&] { fs::rename(notes("before.md"), notes("after.md")); }},
      {"replace by rename over", file(notes("replaced.md"), "old"),
       [&] {
         // The new text is written in the other folder first, so the listed folder sees just a
         // rename onto a name it already has.
         tmp_.write("v/other/replacement.md", "the new text");
         fs::rename(other("replacement.md"), notes("replaced.md"));
       }},
      {"saved by the file service", file(notes("saved.md"), "old"),
       [&] { ASSERT_TRUE(service_.write_text(notes("saved.md"), "saved again").ok()); }},
      {"delete", file(notes("deleted.md"), "d"), [&] { fs::remove(notes("deleted.md")); }},
      {"a folder named like a note", none, [&] { fs::create_directory(notes("folder.md")); }},
      {"a link to a file inside the scope", file(other("target.md"), "t"),
       [&] { fs::create_symlink(other("target.md"), notes("inside.md")); }},
      {"the link's target written elsewhere", none, [&] { tmp_.write("v/other/target.md", "written elsewhere"); }},
      {"a link to a file outside the scope", file(tmp_ / "outside/secret.md", "s"),
       [&] { fs::create_symlink(tmp_ / "outside/secret.md", notes("outside.md")); }},
      {"a dangling link", none, [&] { fs::create_symlink(other("not-yet.md"), notes("dangling.md")); }},
      {"the dangling link's target appears", none, [&] { tmp_.write("v/other/not-yet.md", "here"); }},
      {"a link to a folder", none, [&] {
         // The link has the listed suffix but leads to a folder. It stays in place for the next
         // case.
         fs::create_directories(other("folder"));
         fs::create_symlink(other("folder"), notes("to-folder.md"));
       }},
      {"that folder replaced by a file", none, [&] {
         // fs::remove takes the folder because it is empty. Nothing inside notes changes here, yet
         // its link now leads to a file, so the answer has to follow the link's target and not
         // only the folder's own notices.
         fs::remove(other("folder"));
         tmp_.write("v/other/folder", "a file now");
       }},
      {"chmod", file(notes("mode.md"), "m"), [&] { fs::permissions(notes("mode.md"), fs::perms::owner_read); }},
      {"a file with another hard link written through it", file(notes("linked.md"), "1"),
       [&] {
         // Both names share one inode. The next case writes through the name in v/other, and
         // inotify tells a folder's watch nothing about a write made through a name outside that
         // folder.
         fs::create_hard_link(notes("linked.md"), other("linked-too.md"));
         set_time(notes("linked.md"), 1'000'000'000);
       }},
      {"written through the other hard link", none, [&] { tmp_.write("v/other/linked-too.md", "through the other"); }},
      {"a file of another suffix", none, [&] { tmp_.write("v/notes/ignored.txt", "x"); }},
  };
  // This first answer makes the folder a kept one, so the cases below test updates and not a first
  // walk.
  expect_walked("empty folder");
  for (const Case& c : cases) {
    c.prepare();
    // Asking between the two steps puts the prepared file into the kept answer. Without it, the
    // file of the delete case would come and go unseen between two answers, and the case would
    // prove nothing.
    expect_walked(std::string(c.what) + " (prepared)");
    c.change();
    expect_walked(c.what);
  }
}

// Uses the plain comparison without the check on the folder count, since in one case no folder is
// left at the path.
TEST_F(InotifyFolderChangesTest, AFolderRemovedRenamedOrReplacedIsWalkedAfresh) {
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"removed and made again", [&] {
         // Both steps happen before the next question, so the path looks unbroken although it now
         // names a new folder that the old watch does not cover.
         fs::remove_all(notes());
         tmp_.write("v/notes/again.md", "a");
       }},
      {"renamed away", [&] { fs::rename(notes(), tmp_ / "v/notes-away"); }},
      {"made again after it was renamed away", [&] { tmp_.write("v/notes/back.md", "b"); }},
      {"the folder above renamed and made again", [&] {
         // The watched folder itself is not renamed here, only its parent, so inotify sends its
         // watch no move notice, while the path soon leads to a different folder.
         fs::rename(tmp_ / "v", tmp_ / "v-before");
         tmp_.write("v/notes/other-vault.md", "o");
       }},
  };
  tmp_.write("v/notes/a.md", "a");
  files::expect_as_walked(watched_, service_, notes(), ".md", "first walk");
  for (const Case& c : cases) {
    c.change();
    files::expect_as_walked(watched_, service_, notes(), ".md", c.what);
  }
}

TEST_F(InotifyFolderChangesTest, CallersOnSeveralThreadsWhileFilesChangeEndWithTheWalkedAnswer) {
  const std::vector<std::string> folders = {notes(), tmp_ / "v/second", tmp_ / "v/third"};
  for (const std::string& folder : folders) {
    fs::create_directories(folder);
    for (int i = 0; i < 300; ++i) tmp_.write(fs::relative(folder, tmp_.path()).string() + "/" + std::to_string(i) + ".md", "x");
  }
  std::atomic<bool> writing = true;
  std::vector<std::thread> callers;
  for (int t = 0; t < 4; ++t) {
    callers.emplace_back([&, t] {
      // At least three rounds run even if the writer ends early, so each caller visits all three
      // folders: caller 1 takes indexes 1, 2, 0. Even rounds ask for the listing, odd ones for the
      // stamp.
      for (int round = 0; writing || round < 3; ++round) {
        const std::string& folder = folders[(t + round) % folders.size()];
        EXPECT_TRUE(round % 2 ? watched_.stamp(folder, ".md").ok() : watched_.listing(folder, ".md").ok());
      }
    });
  }
  for (int i = 0; i < 600; ++i) {
    const std::string folder = fs::relative(folders[i % folders.size()], tmp_.path()).string();
    tmp_.write(folder + "/new-" + std::to_string(i) + ".md", "new");
    // When i divides by 3 the folder is the first one, so the removals take 0.md to 199.md of its
    // 300 files. The renames at every fifth i spread over all three folders.
    if (i % 3 == 0) fs::remove(tmp_ / (folder + "/" + std::to_string(i / 3) + ".md"));
    if (i % 5 == 0) fs::rename(tmp_ / (folder + "/new-" + std::to_string(i) + ".md"), tmp_ / (folder + "/renamed-" + std::to_string(i) + ".md"));
  }
  // Must come before the joins, because the callers loop for as long as it is true.
  writing = false;
  for (std::thread& caller : callers) caller.join();
  // The exact comparison waits until writer and callers have stopped; during the changes, a walk
  // and a kept answer could rightly differ.
  for (const std::string& folder : folders) files::expect_as_walked(watched_, service_, folder, ".md", folder);
}

class BoundedDrainTest : public InotifyFolderChangesTest {
 protected:
  // Lowers the bound from 16384 to 8 notices, so that a handful of files overflows a drain.
  BoundedDrainTest() : InotifyFolderChangesTest(8) {}
};

TEST_F(BoundedDrainTest, NoticesPastTheBoundAreAnOverflowAndLeadToAFreshWalk) {
  expect_walked("empty folder");
  // Twenty new files raise at least one notice each, well past the bound of 8.
  for (int i = 0; i < 20; ++i) tmp_.write("v/notes/" + std::to_string(i) + ".md", "x");
  expect_walked("past the bound");
  // The count shows that the fresh walk found all the files, including those whose notices were
  // dropped.
  EXPECT_EQ((*watched_.listing(notes(), ".md"))->files.size(), 20u);
}

TEST(InotifyFolderChanges, WatchesOnlyRealFoldersOnFileSystemsThatNoticeEveryChange) {
  files::TempDir tmp;
  tmp.write("folder/a.md", "a");
  fs::create_directory_symlink(tmp / "folder", tmp / "link");
  InotifyFolderChanges changes;
  // Needs the temporary folder to lie on a file system that the watch accepts; elsewhere the test
  // stops at the next line.
  const auto watched = changes.watch(tmp / "folder");
  ASSERT_TRUE(watched.ok()) << watched.error();
  struct stat info;
  ASSERT_EQ(::stat((tmp / "folder").c_str(), &info), 0);
  EXPECT_EQ(watched->inode, static_cast<std::uint64_t>(info.st_ino));
  EXPECT_FALSE(changes.watch(tmp / "folder/a.md").ok()) << "a file";
  EXPECT_FALSE(changes.watch(tmp / "link").ok()) << "a link to a folder";
  EXPECT_FALSE(changes.watch(tmp / "missing").ok());

  const std::pair<long, bool> types[] = {
      {0xEF53, true},       {0x58465342, true},  {0x9123683E, true},  {0x01021994, true}, {0x794C7630, true},
      {0x6969, false} /* NFS */, {0x65735546, false} /* FUSE */, {0xFF534D42, false} /* CIFS */,
      {0xFE534D42, false} /* SMB2 */, {0x01021997, false} /* 9p */, {0x12345678, false},
  };
  // The function takes the bare type number, so the rule is checked without mounting such file
  // systems. A failing type is printed in hexadecimal, as in the table.
  for (const auto& [type, local] : types) EXPECT_EQ(notices_every_change(type), local) << std::hex << type;
}

// Both watches are on one folder and so share a descriptor, but each has its own id, its own names
// and its own end.
TEST(InotifyFolderChanges, TellsEachWatchOfAFolderItsChangesAndWhenItIsLost) {
  files::TempDir tmp;
  fs::create_directories(tmp / "folder");
  InotifyFolderChanges changes;
  const auto one = changes.watch(tmp / "folder");
  const auto two = changes.watch(tmp / "folder");
  ASSERT_TRUE(one.ok() && two.ok());
  tmp.write("folder/a.md", "a");
  // No wait is needed: the kernel queues the notice during the write itself.
  FolderChangeBatch batch = changes.drain();
  EXPECT_FALSE(batch.overflowed);
  ASSERT_EQ(batch.names.count(one->id), 1u);
  // Only the first name is compared, since one write can raise several notices for the same file.
  EXPECT_EQ(batch.names[one->id].front(), "a.md");
  EXPECT_EQ(batch.names[two->id], batch.names[one->id]);

  // Ending one watch must leave the shared descriptor open while the other still uses it.
  changes.unwatch(one->id);
  tmp.write("folder/b.md", "b");
  batch = changes.drain();
  EXPECT_EQ(batch.names.count(one->id), 0u) << "an ended watch tells nothing";
  EXPECT_EQ(batch.names.count(two->id), 1u) << "the other watch of the folder goes on";

  fs::remove_all(tmp / "folder");
  batch = changes.drain();
  // Only the second watch is reported lost, as the first was ended before the folder went.
  EXPECT_EQ(batch.lost, std::vector<FolderWatchId>{two->id});
  // Ending a watch that is already lost is allowed, and the loss is not told a second time.
  changes.unwatch(two->id);
  EXPECT_TRUE(changes.drain().lost.empty());
}

}  // namespace
}  // namespace velmora::platform
