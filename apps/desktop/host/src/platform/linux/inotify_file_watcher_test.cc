// The inotify watcher on real temporary folders: saves by rename deep in the tree, trees created and filled at
// once, folders moved in, renamed and moved out, an overflowing event queue, and folders that cannot be watched.

#include "platform/linux/inotify_file_watcher.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <functional>
#include <fstream>
#include <mutex>
#include <thread>

#include "files/nested_folders_for_test.h"
#include "support/temp_vault.h"

namespace velmora::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

void write_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// Collects the reports of one watch; the test waits for the one it expects.
class Reports {
 public:
  WatchCallback callback() {
    return [this](const WatchReport& report) {
      std::unique_lock lock(mutex_);
      held_ += paused_;
      changed_.notify_all();
      changed_.wait(lock, [this] { return !paused_; });
      reports_.push_back(report);
      changed_.notify_all();
    };
  }
  // Waits for a report that names `path`. The limits only end a wait for something that never comes: under load a
  // report may take seconds.
  bool wait_for_path(const fs::path& path, std::chrono::milliseconds limit = 20s) {
    return wait_for([&](const WatchReport& r) {
      const auto* event = std::get_if<WatchEvent>(&r);
      return event && std::find(event->paths.begin(), event->paths.end(), path) != event->paths.end();
    }, limit);
  }
  bool wait_for_unlisted(std::chrono::milliseconds limit = 20s) {
    return wait_for([](const WatchReport& r) {
      const auto* event = std::get_if<WatchEvent>(&r);
      return event && event->unlisted_changes;
    }, limit);
  }
  bool wait_for_error(const std::string& text, std::chrono::milliseconds limit = 20s) {
    return wait_for([&](const WatchReport& r) {
      const auto* error = std::get_if<WatchError>(&r);
      return error && error->text == text;
    }, limit);
  }
  // Holds the watch's thread in its next report until resumed.
  void pause() {
    std::lock_guard lock(mutex_);
    paused_ = true;
  }
  // Waits until the watch's thread is held in a report.
  bool wait_until_held(std::chrono::milliseconds limit = 20s) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [this] { return held_ > 0; });
  }
  void resume() {
    std::lock_guard lock(mutex_);
    paused_ = false;
    changed_.notify_all();
  }
  void clear() {
    std::lock_guard lock(mutex_);
    reports_.clear();
  }

 private:
  bool wait_for(const std::function<bool(const WatchReport&)>& wanted, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    std::size_t looked_at = 0;
    return changed_.wait_for(lock, limit, [&] {
      for (; looked_at < reports_.size(); ++looked_at)
        if (wanted(reports_[looked_at])) return true;
      return false;
    });
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<WatchReport> reports_;
  bool paused_ = false;
  int held_ = 0;
};

class InotifyWatcher : public ::testing::Test {
 protected:
  std::unique_ptr<FileWatch> watch(InotifyFileWatcher& watcher) {
    auto started = watcher.watch(root_.root(), reports_.callback());
    EXPECT_TRUE(started) << (started ? "" : started.error());
    return started ? std::move(*started) : nullptr;
  }
  fs::path at(const std::string& relative) const { return root_.path(relative); }

  vault_sync::testing::TempVault root_;
  vault_sync::testing::TempVault outside_;
  Reports reports_;
  InotifyFileWatcher watcher_;
};

TEST_F(InotifyWatcher, ReportsNestedSavesAndSavesByRename) {
  write_file(at("notes/deep/er/seed.md"), "seed");
  const auto running = watch(watcher_);
  write_file(at("notes/deep/er/plain.md"), "written in place");
  EXPECT_TRUE(reports_.wait_for_path(at("notes/deep/er/plain.md")));
  write_file(at("notes/deep/er/.note.md.tmp"), "saved by rename");
  fs::rename(at("notes/deep/er/.note.md.tmp"), at("notes/deep/er/note.md"));
  EXPECT_TRUE(reports_.wait_for_path(at("notes/deep/er/note.md")));
  fs::remove(at("notes/deep/er/seed.md"));
  EXPECT_TRUE(reports_.wait_for_path(at("notes/deep/er/seed.md")));
}

TEST_F(InotifyWatcher, ATreeCreatedAndFilledAtOnceIsReportedWholeAndWatchedOnwards) {
  const auto running = watch(watcher_);
  // Written before the watcher can have added a watch for the new folders: only the scan of the new tree finds it.
  write_file(at("new/x/y/fast.md"), "fast");
  EXPECT_TRUE(reports_.wait_for_path(at("new/x/y/fast.md")));
  write_file(at("new/x/y/later.md"), "later");
  EXPECT_TRUE(reports_.wait_for_path(at("new/x/y/later.md")));
}

TEST_F(InotifyWatcher, FoldersMovedInRenamedAndMovedOutAreFollowed) {
  const auto running = watch(watcher_);
  write_file(outside_.path("arriving/sub/file.md"), "from outside");
  fs::rename(outside_.path("arriving"), at("arrived"));
  EXPECT_TRUE(reports_.wait_for_path(at("arrived/sub/file.md"))) << "the files of a folder moved in";
  write_file(at("arrived/sub/edit.md"), "edited");
  EXPECT_TRUE(reports_.wait_for_path(at("arrived/sub/edit.md"))) << "a folder moved in is watched";

  fs::rename(at("arrived"), at("renamed"));
  EXPECT_TRUE(reports_.wait_for_path(at("renamed/sub/file.md"))) << "the files of a renamed folder";
  write_file(at("renamed/sub/after.md"), "after the rename");
  EXPECT_TRUE(reports_.wait_for_path(at("renamed/sub/after.md"))) << "a renamed folder is reported by its new name";

  reports_.clear();
  fs::rename(at("renamed"), outside_.path("left"));
  EXPECT_TRUE(reports_.wait_for_unlisted()) << "a folder that left the tree";
  write_file(outside_.path("left/sub/gone.md"), "no longer in the tree");
  EXPECT_FALSE(reports_.wait_for_path(at("renamed/sub/gone.md"), 300ms));
}

TEST_F(InotifyWatcher, AnOverflowingQueueIsReportedAsUnlistedChanges) {
  int queue_limit = 16384;
  std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> queue_limit;
  const auto running = watch(watcher_);
  fs::create_directories(at("burst"));
  reports_.pause();
  write_file(at("first.md"), "holds the watch's thread in its report");
  ASSERT_TRUE(reports_.wait_until_held());
  // Each file gives two events (created, written and closed): more than the queue holds while nobody reads it.
  for (int i = 0; i < queue_limit / 2 + 1000; ++i) std::ofstream(at("burst/f" + std::to_string(i)));
  reports_.resume();
  EXPECT_TRUE(reports_.wait_for_unlisted(20s));
}

TEST_F(InotifyWatcher, AFolderThatCannotBeWatchedFailsTheStartOrIsReportedLater) {
  // The seam refuses every folder whose name ends in "locked", as a kernel out of watches would.
  InotifyFileWatcher refusing([](int fd, const std::string& target, const fs::path& folder, std::uint32_t mask) {
    if (folder.string().ends_with("locked")) {
      errno = ENOSPC;
      return -1;
    }
    return ::inotify_add_watch(fd, target.c_str(), mask);
  });
  fs::create_directories(at("notes/locked"));
  auto refused = refusing.watch(root_.root(), reports_.callback());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "No space left on device (os error 28): " + at("notes/locked").string());

  fs::remove(at("notes/locked"));
  const auto running = watch(refusing);
  fs::create_directories(at("later-locked"));
  EXPECT_TRUE(reports_.wait_for_error("No space left on device (os error 28): " + at("later-locked").string()));
  write_file(at("notes/still.md"), "the watch goes on");
  EXPECT_TRUE(reports_.wait_for_path(at("notes/still.md")));

  auto missing = watcher_.watch(at("no-such-folder"), reports_.callback());
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "No such file or directory (os error 2): " + at("no-such-folder").string());
}

TEST_F(InotifyWatcher, ARootReachedThroughALinkIsWatchedButLinksBelowItAreNot) {
  write_file(outside_.path("kept/notes/seed.md"), "seed");
  write_file(outside_.path("elsewhere/seed.md"), "seed");
  fs::create_directory_symlink(outside_.path("kept"), at("vault"));
  fs::create_directory_symlink(outside_.path("elsewhere"), outside_.path("kept/notes/linked"));
  auto running = watcher_.watch(at("vault"), reports_.callback());
  ASSERT_TRUE(running) << running.error();
  write_file(outside_.path("elsewhere/beyond.md"), "behind a link below the root");
  write_file(outside_.path("kept/notes/a.md"), "in the vault");
  EXPECT_TRUE(reports_.wait_for_path(at("vault/notes/a.md")));
  EXPECT_FALSE(reports_.wait_for_path(at("vault/notes/linked/beyond.md"), 300ms));
}

TEST_F(InotifyWatcher, AFolderNestedFarPastThePathLimitIsReportedAndTheRestWatched) {
  const std::string root = root_.root().string();
  vault_sync::testing::make_nested_folders(root_.root(), 2100);
  const auto running = watch(watcher_);
  ASSERT_TRUE(running);
  EXPECT_TRUE(reports_.wait_for_error("not watched, more than 256 folders deep: " +
                                      files::nested_folder_path(root, kMaxWatchDepth + 1)));
  write_file(at("notes/a.md"), "beside the deep folder");
  EXPECT_TRUE(reports_.wait_for_path(at("notes/a.md")));
  const fs::path deepest_watched = files::nested_folder_path(root, kMaxWatchDepth) + "/n.md";
  write_file(deepest_watched, "as deep as the watch goes");
  EXPECT_TRUE(reports_.wait_for_path(deepest_watched));
}

TEST_F(InotifyWatcher, NothingIsReportedOnceTheWatchIsGone) {
  auto running = watch(watcher_);
  running.reset();
  write_file(at("after.md"), "after the end");
  EXPECT_FALSE(reports_.wait_for_path(at("after.md"), 300ms));
}

TEST_F(InotifyWatcher, AFolderSwappedForALinkWhileTheTreeIsWalkedIsNotFollowed) {
  for (int i = 0; i < 5; ++i) write_file(at("top/sub" + std::to_string(i) + "/seed.md"), "seed");
  for (int i = 0; i < 50; ++i) fs::create_directories(outside_.path("elsewhere/o" + std::to_string(i)));
  const fs::path vault = fs::canonical(root_.root());
  std::vector<fs::path> watched;  // where each watch really went
  // The seam swaps "top" for a link to the outside folders once its own watch is being added, before the walk
  // looks into it: what the walk finds from there on must not lead out of the vault.
  InotifyFileWatcher swapping([&](int fd, const std::string& target, const fs::path& folder, std::uint32_t mask) {
    if (folder == at("top")) {
      fs::rename(at("top"), at("top-moved"));
      fs::create_directory_symlink(outside_.path("elsewhere"), at("top"));
    }
    watched.push_back(fs::read_symlink(target));
    return ::inotify_add_watch(fd, target.c_str(), mask);
  });
  const auto running = watch(swapping);
  ASSERT_TRUE(running);
  for (const fs::path& folder : watched) {
    const auto [end, unused] = std::mismatch(vault.begin(), vault.end(), folder.begin(), folder.end());
    EXPECT_EQ(end, vault.end()) << folder << " lies outside the vault";
  }
  write_file(outside_.path("elsewhere/o7/beyond.md"), "behind the link");
  write_file(at("top-moved/sub1/inside.md"), "in the vault");
  EXPECT_TRUE(reports_.wait_for_path(at("top-moved/sub1/inside.md")));
  EXPECT_FALSE(reports_.wait_for_path(at("top/o7/beyond.md"), 300ms));
}

}  // namespace
}  // namespace velmora::platform
