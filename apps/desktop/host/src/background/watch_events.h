#pragma once
// The file watcher's callback for background sync: it turns the watcher's reports into change signals for the
// debounce task. Runs on the watcher's own thread and never waits.

#include <filesystem>

#include "platform/file_watcher.h"
#include "runtime/change_channel.h"

namespace velmora {

// Whether the last component of `path` has the extension "md", byte for byte: the text after its last dot, where a
// name without a dot, or whose only dot is its first character, has none ("a.md" and "..md" do; ".md", "a.MD" and
// "a.markdown" do not).
bool is_markdown_path(const std::filesystem::path& path);

// For an event: offers one signal to `changes` (dropped when one is pending) at its first markdown path, or when it
// stands for changes the watcher could not list (an overflowed queue, a folder that left the tree); the kind of
// change does not matter. For an error: one line "[file-watcher] notify error: <text>" on standard error.
void on_watch_event(const ChangeChannel::Sender& changes, const platform::WatchReport& report);

}  // namespace velmora
