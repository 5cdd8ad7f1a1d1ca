/*
 * Drains the session queue into the vault, erasing each entry only once its write has succeeded,
 * so what remains in the map was refused, failed or not reached.
 */
#include "sync/session_queue.h"

#include <cstdio>

#include "paths/vault_paths.h"
#include "sync/vault_writer.h"

namespace vault_sync {

Result<std::vector<std::string>> apply_session_queue(SessionQueue& queue, const std::filesystem::path& vault) {
  std::vector<std::string> written;
  if (queue.entries.empty()) return written;
  auto writer = VaultWriter::open(vault);
  if (!writer) return std::move(writer).error();
  // The keys are copied because erasing from the map inside the loop would invalidate an iterator
  // standing on the erased entry.
  std::vector<std::string> keys;
  for (const auto& item : queue.entries) keys.push_back(item.first);
  for (const auto& key : keys) {
    const QueueEntry& entry = queue.entries.at(key);
    if (!is_safe_relative_path(entry.path)) continue;
    auto linked = writer->runs_through_link(entry.path);
    if (!linked) return std::move(linked).error();
    if (*linked) {
      std::fprintf(stderr, "[sync] not writing a queued file through a symbolic link: %s\n", entry.path.c_str());
      continue;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(entry.content.data());
    if (auto w = writer->write(entry.path, std::span(bytes, entry.content.size())); !w) return std::move(w).error();
    // The path is copied out before the erase, which leaves `entry` dangling.
    written.push_back(entry.path);
    queue.entries.erase(key);
  }
  return written;
}

}  // namespace vault_sync
