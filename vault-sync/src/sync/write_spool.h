#pragma once
// Holds the content of a pass's staged vault writes on disk instead of in memory, so a pass that downloads a whole
// vault needs memory for one file at a time. Spool files lie in the vault's own ".velmora" folder (the same file
// system as the vault, so placing one is a rename) under the program's own temporary names (`own_temporary_name`
// of "sync-staged"), which the scan never lists. Files not placed by the commit are removed when the spool goes;
// one left by a crash (or in an earlier version's form, ".sync-staged.tmp-<8 lower-case hex digits>") is removed by
// the next spool of the vault, which only a pass holding the vault's pass lock makes: any spool file it finds belongs
// to a pass that no longer runs. A name there that merely looks alike is a vault file, never removed. `put` and `put_from` may run on several threads at once (a pass's downloads); `place`
// and the spool's end belong to the pass's own thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <sys/types.h>
#include <span>
#include <string>

#include "local/unique_fd.h"
#include "records/byte_sink.h"
#include "records/result.h"
#include "state/sync_files.h"
#include "sync/sync_engine.h"
#include "sync/vault_pass_lock.h"
#include "sync/vault_writer.h"

namespace vault_sync {

// How much growth of the spool one look at the free space covers.
inline constexpr std::uint64_t kRoomRecheckBytes = 16 * 1024 * 1024;
// The start of the error text of a spool that would take the disk below its reserve.
inline constexpr const char* kSpoolFullText = "the vault's disk is nearly full: sync stops before it leaves less than";

class WriteSpool {
 public:
  // `held` is the pass lock of `vault`, which the spool's owner keeps for as long as the spool lives; `reserve`: the
  // free space the spool never takes from the vault's file system.
  WriteSpool(std::filesystem::path vault, const VaultPassLock& held, std::uint64_t reserve = kSpoolReserveBytes);
  ~WriteSpool();
  WriteSpool(const WriteSpool&) = delete;
  WriteSpool& operator=(const WriteSpool&) = delete;

  // Writes `bytes` to a new spool file and returns its name; none when the vault has no ".velmora" folder of its
  // own (absent, or a link), in which case the caller keeps the bytes in memory. Spool files are readable by
  // their owner alone until placed, unless `mode` is given: the file then gets that mode and is flushed to disk
  // before its name is returned, so that placing it where that mode is due takes only the rename (the flush then
  // happens where the pass can overlap it with other work, not one file after another at its commit).
  // Failure: SyncError::Io.
  Result<std::optional<std::string>> put(std::span<const std::uint8_t> bytes,
                                         std::optional<mode_t> mode = std::nullopt);

  // The same for content that `produce` hands to the sink it is given piece by piece, so that it is never held
  // whole in memory. An error of `produce` (its own, or the spool's write error that the sink returned to it)
  // removes the spool file and is returned unchanged. None, without calling `produce`, when there is no folder.
  Result<std::optional<std::string>> put_from(const std::function<Result<void>(const ByteSink&)>& produce,
                                              std::optional<mode_t> mode = std::nullopt);

  // A new file without a name in the spool folder, readable and writable through the descriptor alone and gone
  // once it is closed (a fetched object waits there while it is opened); none when the vault has no ".velmora"
  // folder of its own. Failure: SyncError::Io. Safe to call from several threads at once.
  Result<std::optional<UniqueFd>> scratch_file();
  // The folder's path, for error texts about such a file.
  std::filesystem::path folder_path() const { return vault_ / kAppFolder; }

  // Before the spool grows by `bytes` (every write to a spool file or a scratch file asks first): an error when the
  // vault's file system would then keep less than the reserve free, SyncError::Io (ENOSPC) with
  // kSpoolFullText, the reserve and the folder. The free space is looked up again at least every
  // kRoomRecheckBytes of growth. Safe to call from several threads at once.
  Result<void> claim(std::uint64_t bytes);
  // How many more bytes the spool may take now: the free space less the reserve (0 when there is less).
  // Failure: SyncError::Io when the free space cannot be learnt.
  Result<std::uint64_t> room() const;

  // Gives spool file `name` the mode of `target`, flushes it and renames it to `target`'s name in `target`'s
  // folder; with `expected`, only while the file there is as it says (`rename_if_as_expected`). A file that `put`
  // already gave `target`'s mode and flushed (`flushed_with`) is only renamed. True when placed; false when the
  // file there changed (the spool file then stays the spool's). Failure: SyncError::Io naming `shown`.
  Result<bool> place(const std::string& name, const VaultFileTarget& target, const std::filesystem::path& shown,
                     const ExpectedFile* expected = nullptr, std::optional<mode_t> flushed_with = std::nullopt);

 private:
  int open_folder() const;
  // Removes every file in the folder under a spool file's name (`is_spool_file_name`).
  void remove_spool_files() const;

  std::filesystem::path vault_;
  std::uint64_t reserve_;
  int folder_ = -1;
  std::mutex room_mutex_;
  std::uint64_t allowance_ = 0;  // what may still be written before the free space is looked up again
};

}  // namespace vault_sync
