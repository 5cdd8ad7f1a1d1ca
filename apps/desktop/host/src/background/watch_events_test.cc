/*
 * Checks which watcher reports end in a signal. The extension rule is tested alone over a table;
 * the fixture then sends reports through on_watch_event into a ChangeChannel and reads its other
 * end. Counting the signals also takes them out, so a later check in the same test sees only what
 * was reported since.
 */
#include "background/watch_events.h"

#include <gtest/gtest.h>

#include "platform/fake/manual_task_clock.h"

namespace velmora {
namespace {

using Outcome = ChangeChannel::Receiver::Outcome;

TEST(WatchEvents, OnlyTheExtensionMdInLowerCaseCounts) {
  const struct {
    const char* path;
    bool markdown;
  } cases[] = {
      {"/v/notes/a.md", true},       {"/v/a.b.md", true},        {"/v/..md", true},
      {"/v/notes/.md", false},       {"/v/a.MD", false},         {"/v/a.markdown", false},
      {"/v/a.json", false},          {"/v/md", false},           {"/v/a.md.tmp", false},
      {"/v/folder.md/", false},      {"/v/folder.md/file", false}, {"a.md", true},
      {"/v/a.md~", false},           {"/v/a.\xff" "md", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_markdown_path(c.path), c.markdown) << c.path;
}

class WatchEventSignals : public ::testing::Test {
 protected:
  // How many signals the debounce task would see now (0 or 1: the channel holds one).
  int pending() {
    // The deadline is the clock's current time, so the count covers only what is already there;
    // the loop ends at the first outcome other than a message.
    int seen = 0;
    while (receiver_.receive(token_, clock_, clock_.now()) == Outcome::Message) ++seen;
    return seen;
  }
  void report(platform::WatchReport r) { on_watch_event(sender_, r); }

  fake::ManualTaskClock clock_;
  CancelToken token_;
  std::pair<ChangeChannel::Sender, ChangeChannel::Receiver> channel_ = ChangeChannel::open();
  // The references bind to members of channel_, which must therefore stay declared before them.
  ChangeChannel::Sender& sender_ = channel_.first;
  ChangeChannel::Receiver& receiver_ = channel_.second;
};

TEST_F(WatchEventSignals, AnEventSignalsAtItsFirstNoteWhateverItsKind) {
  // The JSON path comes first so that the loop has to pass over it before it reaches a note.
  report(platform::WatchEvent{{"/v/.velmora/today.json", "/v/notes/a.md", "/v/notes/b.md"}, false});
  EXPECT_EQ(pending(), 1);
  report(platform::WatchEvent{{"/v/.velmora/today.json", "/v/notes/A.MD", "/v/n.markdown"}, false});
  EXPECT_EQ(pending(), 0);
  report(platform::WatchEvent{{}, false});
  EXPECT_EQ(pending(), 0);
}

TEST_F(WatchEventSignals, TwoQuickSavesSignalOnceAndUnlistedChangesSignalToo) {
  report(platform::WatchEvent{{"/v/a.md"}, false});
  // Nothing is received between the two reports, so this offer finds the first signal still
  // pending.
  report(platform::WatchEvent{{"/v/b.md"}, false});
  EXPECT_EQ(pending(), 1);
  report(platform::WatchEvent{{}, true});  // an overflowed queue, or a folder that left the tree
  EXPECT_EQ(pending(), 1);
}

TEST_F(WatchEventSignals, AnErrorIsOneLineOnStandardErrorAndNoSignal) {
  ::testing::internal::CaptureStderr();
  report(platform::WatchError{"No space left on device (os error 28): /v/deep"});
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[file-watcher] notify error: No space left on device (os error 28): /v/deep\n");
  EXPECT_EQ(pending(), 0);
}

}  // namespace
}  // namespace velmora
