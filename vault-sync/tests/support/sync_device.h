#pragma once
// A vault folder acting as one device in multi-device sync tests: it edits its files the way a user would and
// runs real sync passes against a bucket on a test server, with real encryption.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "crypto/secret_bytes.h"
#include "records/command_results.h"
#include "records/result.h"
#include "records/sync_state.h"
#include "store/r2_store.h"

namespace vault_sync::testing {

class SyncDevice {
 public:
  // `make_store` builds the store each pass talks to (a pass owns its store, as the commands build one per call).
  SyncDevice(std::filesystem::path vault, std::function<R2Store()> make_store, const MasterKey& key);

  // One `sync_with_retry` call, or one single pass.
  Result<SyncResult> sync() const;
  Result<SyncResult> sync_once() const;

  // Writes `content` to the vault file `path` ("/" separators), creating folders. Each write gets a modification
  // second of its own, later than the file's previous one, as a user's saves would.
  void write(const std::string& path, std::string_view content);
  std::optional<std::string> read(const std::string& path) const;
  void remove(const std::string& path) const;
  void rename(const std::string& from, const std::string& to);

  // Every vault file ("/" path -> content) except this device's private sync files.
  std::map<std::string, std::string> files() const;
  SyncState sync_state() const;

  const std::filesystem::path& vault() const { return vault_; }

 private:
  std::filesystem::path vault_;
  std::function<R2Store()> make_store_;
  MasterKey key_;
  std::map<std::string, long long> last_second_;
};

// Is `path` a conflict copy made by a pass: its file name holds " (conflict, "?
bool is_conflict_copy(std::string_view path);

}  // namespace vault_sync::testing
