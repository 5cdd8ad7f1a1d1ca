/*
 * Sorts the watcher's reports: an error is printed, and an event offers at most one signal,
 * decided by its unlisted flag or, failing that, by the path check.
 */
#include "background/watch_events.h"

#include <cstdio>
#include <string>

namespace velmora {

bool is_markdown_path(const std::filesystem::path& path) {
  const std::string& text = path.native();
  const std::size_t name_start = text.find_last_of('/') == std::string::npos ? 0 : text.find_last_of('/') + 1;
  const std::size_t dot = text.find_last_of('.');
  // This rejects a dot in a folder name as well as a leading one: in "/v/folder.md/file" the dot
  // is at 9 and the name starts at 13.
  if (dot == std::string::npos || dot <= name_start) return false;
  return text.compare(dot + 1, std::string::npos, "md") == 0;
}

void on_watch_event(const ChangeChannel::Sender& changes, const platform::WatchReport& report) {
  if (const auto* error = std::get_if<platform::WatchError>(&report)) {
    std::fprintf(stderr, "[file-watcher] notify error: %s\n", error->text.c_str());
    return;
  }
  const auto& event = std::get<platform::WatchEvent>(report);
  if (event.unlisted_changes) {
    (void)changes.try_send();
    return;
  }
  for (const auto& path : event.paths) {
    if (is_markdown_path(path)) {
      (void)changes.try_send();
      return;
    }
  }
}

}  // namespace velmora
