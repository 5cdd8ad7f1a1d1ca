/*
 * Plays one device: edits files in a vault folder and runs sync passes on it. Each pass gets a
 * newly built engine and store, so what carries over between passes is what lies in the folder.
 * The object itself remembers only the last modification second it gave each path, which `write`
 * uses to keep a file's times rising.
 */
#include "support/sync_device.h"

#include <chrono>
#include <fstream>
#include <iterator>

#include "state/sync_files.h"
#include "sync/sync_engine.h"

namespace vault_sync::testing {
namespace fs = std::filesystem;

SyncDevice::SyncDevice(fs::path vault, std::function<R2Store()> make_store, const MasterKey& key)
    : vault_(std::move(vault)), make_store_(std::move(make_store)), key_(key) {
  fs::create_directories(vault_);
}

Result<SyncResult> SyncDevice::sync() const {
  const SyncEngine engine{make_store_(), vault_, std::nullopt, key_};
  return sync_with_retry(engine);
}

Result<SyncResult> SyncDevice::sync_once() const {
  const SyncEngine engine{make_store_(), vault_, std::nullopt, key_};
  return run_sync_pass(engine);
}

void SyncDevice::write(const std::string& path, std::string_view content) {
  const fs::path file = vault_ / path;
  fs::create_directories(file.parent_path());
  {
    // The inner scope closes the stream before the time is set below; a later flush would
    // overwrite that time.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
  }
  using namespace std::chrono;
  const long long now = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
  long long& last = last_second_[path];
  const auto current = fs::last_write_time(file);
  const long long current_second =
      duration_cast<seconds>(fs::file_time_type::clock::to_sys(current).time_since_epoch()).count();
  // Keeps two quick saves apart at whole-second precision. If both happen in second 100, the first
  // gets max(100, 0 + 1, 100 + 1) = 101 and the second max(100, 101 + 1, 100 + 1) = 102, so a
  // file's time can run slightly ahead of the clock.
  last = std::max({now, last + 1, current_second + 1});
  fs::last_write_time(file, fs::file_time_type::clock::from_sys(system_clock::time_point(seconds(last))));
}

std::optional<std::string> SyncDevice::read(const std::string& path) const {
  std::ifstream in(vault_ / path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void SyncDevice::remove(const std::string& path) const { fs::remove(vault_ / path); }

// Done as a delete and a new write, so the target gets a fresh modification time; a missing source
// changes nothing.
void SyncDevice::rename(const std::string& from, const std::string& to) {
  const auto content = read(from);
  if (!content) return;
  remove(from);
  write(to, *content);
}

std::map<std::string, std::string> SyncDevice::files() const {
  std::map<std::string, std::string> found;
  if (!fs::exists(vault_)) return found;
  for (const auto& item : fs::recursive_directory_iterator(vault_)) {
    if (!item.is_regular_file()) continue;
    const std::string path = item.path().lexically_relative(vault_).generic_string();
    if (is_device_private_path(path)) continue;
    // A file that cannot be opened is listed with empty content.
    found[path] = read(path).value_or("");
  }
  return found;
}

// A missing or unparsable state file both give a default state, so a test cannot tell them apart
// here.
SyncState SyncDevice::sync_state() const {
  const auto text = read(".velmora/sync-state.json");
  if (!text) return SyncState{};
  auto state = sync_state_from_json(*text);
  return state ? std::move(*state) : SyncState{};
}

// Looks at the last path segment alone: "a/b (conflict, x).md" counts, while "a (conflict,
// x)/b.md" does not.
bool is_conflict_copy(std::string_view path) {
  const auto slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return name.find(" (conflict, ") != std::string_view::npos;
}

}  // namespace vault_sync::testing
