#pragma once
// The records that host commands return to the interface, written as compact JSON with keys in field order.
// They are never read back. `SyncResult` also travels in the `sync-poll-status` event, built as a JSON value
// whose objects keep their keys sorted. Plain values; the functions are safe on any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "records/sync_error.h"

namespace vault_sync {

struct ConflictRecord {
  std::string original;  // the path that keeps the local version
  std::string copy;      // the conflict copy beside it, holding the remote version

  friend bool operator==(const ConflictRecord&, const ConflictRecord&) = default;
};

// A vault path where a pass could not bring the bucket's version, and why, as the user is told: `error` is the
// display text of a SyncError ("io: a folder stands where a synced file goes (path: notes/a.md)", "not found: …").
// The path keeps its last synced state, so later passes try again.
struct HeldPathRecord {
  std::string path;  // "/" form, relative to the vault
  std::string error;

  friend bool operator==(const HeldPathRecord&, const HeldPathRecord&) = default;
};

// The most held paths a result's JSON forms list (the pass names every one on standard error).
inline constexpr std::size_t kMaxListedHeldPaths = 100;

struct SyncResult {
  std::uint64_t uploaded = 0;
  std::uint64_t downloaded = 0;
  std::vector<ConflictRecord> conflicts;  // in the order the pass added them
  std::uint64_t deleted_local = 0;
  std::uint64_t deleted_remote = 0;
  // Vault files saved after the pass's scan, which its commit therefore left as they were instead of writing or
  // removing them: the next pass merges them with what this one committed, and should come soon. Not part of the
  // record's JSON forms.
  std::uint64_t saved_during_pass = 0;
  // Paths where the bucket's version could not be brought, in the order the pass met them. In the JSON forms as
  // "held" (the first kMaxListedHeldPaths), only when there is one.
  std::vector<HeldPathRecord> held;

  friend bool operator==(const SyncResult&, const SyncResult&) = default;
};

struct GcResult {
  std::uint64_t blobs_removed = 0;
  std::uint64_t bytes_freed = 0;
};

struct ResetResult {
  std::uint64_t objects_removed = 0;
  std::uint64_t uploaded = 0;
};

struct PairingOffer {
  std::string qr_data;
  std::string token;
  std::string ip;
  std::uint16_t port = 0;
};

struct VaultSize {
  std::uint64_t bytes = 0;
  std::uint64_t files = 0;
};

// {"original":…,"copy":…}
std::string serialize_conflict_record(const ConflictRecord& record);
// {"uploaded":…,"downloaded":…,"conflicts":[…],"deleted_local":…,"deleted_remote":…}, then
// "held":[{"path":…,"error":…},…] when a path was held
std::string serialize_sync_result(const SyncResult& result);
std::string serialize_gc_result(const GcResult& result);
std::string serialize_reset_result(const ResetResult& result);
std::string serialize_pairing_offer(const PairingOffer& offer);
std::string serialize_vault_size(const VaultSize& size);

// {"copy":…,"original":…} as a JSON value (keys sorted when written).
nlohmann::json conflict_to_value(const ConflictRecord& record);

// The `sync-poll-status` payloads: {"result":{…},"status":"success"} after a pass (the result with "held" as above,
// each record {"error":…,"path":…}) and
// {"error":"<display text>","status":"error"} after a failed one. Written with `.dump()` they are compact, keys
// sorted, texts escaped like the command results.
nlohmann::json sync_poll_status_success(const SyncResult& result);
nlohmann::json sync_poll_status_error(const SyncError& error);

}  // namespace vault_sync
