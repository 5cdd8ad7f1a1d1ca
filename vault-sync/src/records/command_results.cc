/*
 * Turns the results of commands into JSON in two ways. The serialize functions write text directly
 * through a small builder, which keeps members in the order of the calls. The poll status
 * functions build nlohmann values instead, whose objects sort their keys. Both forms of a sync
 * result add "held" under the same condition and with the same cap, so a change to one needs the
 * same change in the other.
 */
#include "records/command_results.h"

#include "records/json_writer.h"

namespace vault_sync {
namespace {

// Builds one compact object member by member.
class CompactObject {
 public:
  CompactObject& u64(std::string_view key, std::uint64_t value) {
    begin(key);
    json::append_u64(out_, value);
    return *this;
  }
  CompactObject& text(std::string_view key, std::string_view value) {
    begin(key);
    json::append_string(out_, value);
    return *this;
  }
  // The text goes in without escaping, so it must already be complete JSON, such as the arrays
  // built below.
  CompactObject& raw(std::string_view key, std::string_view json_text) {
    begin(key);
    out_ += json_text;
    return *this;
  }
  // Moves the buffer out, so this must be the last call on the object.
  std::string finish() { return std::move(out_) + "}"; }

 private:
  void begin(std::string_view key) {
    // The buffer starts as "{", so a size above 1 means a member is already there and a comma is
    // due.
    if (out_.size() > 1) out_ += ',';
    json::append_key(out_, key);
  }
  std::string out_ = "{";
};

}  // namespace

std::string serialize_conflict_record(const ConflictRecord& r) {
  return CompactObject().text("original", r.original).text("copy", r.copy).finish();
}

std::string serialize_sync_result(const SyncResult& r) {
  std::string conflicts = "[";
  for (std::size_t i = 0; i < r.conflicts.size(); ++i) {
    if (i) conflicts += ',';
    conflicts += serialize_conflict_record(r.conflicts[i]);
  }
  conflicts += ']';
  // The builder is a named object here, unlike in the other functions, because "held" may still be
  // added after the chain.
  CompactObject out;
  out.u64("uploaded", r.uploaded)
      .u64("downloaded", r.downloaded)
      .raw("conflicts", conflicts)
      .u64("deleted_local", r.deleted_local)
      .u64("deleted_remote", r.deleted_remote);
  if (!r.held.empty()) {
    std::string held = "[";
    // With 250 held paths the first 100 are written, and nothing in the JSON tells that the list
    // was cut.
    for (std::size_t i = 0; i < r.held.size() && i < kMaxListedHeldPaths; ++i) {
      if (i) held += ',';
      held += CompactObject().text("path", r.held[i].path).text("error", r.held[i].error).finish();
    }
    out.raw("held", held + "]");
  }
  return out.finish();
}

std::string serialize_gc_result(const GcResult& r) {
  return CompactObject().u64("blobs_removed", r.blobs_removed).u64("bytes_freed", r.bytes_freed).finish();
}

std::string serialize_reset_result(const ResetResult& r) {
  return CompactObject().u64("objects_removed", r.objects_removed).u64("uploaded", r.uploaded).finish();
}

std::string serialize_pairing_offer(const PairingOffer& o) {
  return CompactObject().text("qr_data", o.qr_data).text("token", o.token).text("ip", o.ip).u64("port", o.port).finish();
}

std::string serialize_vault_size(const VaultSize& s) {
  return CompactObject().u64("bytes", s.bytes).u64("files", s.files).finish();
}

nlohmann::json conflict_to_value(const ConflictRecord& r) {
  return nlohmann::json{{"original", r.original}, {"copy", r.copy}};
}

nlohmann::json sync_poll_status_success(const SyncResult& r) {
  // A default-constructed value would be null; starting from array() makes a pass without
  // conflicts report [].
  nlohmann::json conflicts = nlohmann::json::array();
  for (const auto& c : r.conflicts) conflicts.push_back(conflict_to_value(c));
  nlohmann::json result = {{"uploaded", r.uploaded},
                           {"downloaded", r.downloaded},
                           {"conflicts", std::move(conflicts)},
                           {"deleted_local", r.deleted_local},
                           {"deleted_remote", r.deleted_remote}};
  // The key is left out entirely when nothing was held, so a reader must accept its absence.
  if (!r.held.empty()) {
    nlohmann::json held = nlohmann::json::array();
    for (std::size_t i = 0; i < r.held.size() && i < kMaxListedHeldPaths; ++i)
      held.push_back({{"path", r.held[i].path}, {"error", r.held[i].error}});
    result["held"] = std::move(held);
  }
  // nlohmann reads a braced list of pairs that each begin with a string as an object, which is
  // what makes this {"result":…,"status":…} and not an array.
  return {{"result", std::move(result)}, {"status", "success"}};
}

nlohmann::json sync_poll_status_error(const SyncError& error) {
  // An error payload has no "result" member, so a reader has to look at "status" first.
  return {{"error", error.display()}, {"status", "error"}};
}

}  // namespace vault_sync
