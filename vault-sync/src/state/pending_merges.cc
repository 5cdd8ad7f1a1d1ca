/*
 * Keeps a list of merge records and moves it between memory and a JSON file. Saving builds the
 * text by appending to one string and replaces the file atomically. Loading parses the text and
 * passes each element through record, so the one-per-path rule holds for files as well as for
 * calls. A problem on loading ends as an empty list, while saving and clearing report theirs.
 */
#include "state/pending_merges.h"

#include <algorithm>

#include "local/local_files.h"
#include "records/json_reader.h"
#include "records/json_writer.h"

namespace vault_sync {
namespace {

PendingMerge read_pending_merge(json::JsonReader& reader) {
  PendingMerge merge;
  const json::FieldReader fields[] = {
      {"path", true, true, [&](json::JsonReader& r) { merge.path = r.read_string(); }},
      {"local_hash", true, true, [&](json::JsonReader& r) { merge.local_hash = r.read_string(); }},
      {"merged_hash", true, true, [&](json::JsonReader& r) { merge.merged_hash = r.read_string(); }},
  };
  json::read_struct(reader, "PendingMerge", fields);
  return merge;
}

PendingMerges read_pending_merges(json::JsonReader& reader) {
  PendingMerges pending;
  const json::FieldReader fields[] = {
      {"merges", true, true,
       [&](json::JsonReader& r) {
         pending.merges.clear();
         // Refilling through record means that a path repeated in the text keeps its first
         // position but takes the last values.
         r.read_sequence([&](json::JsonReader& e) { pending.record(read_pending_merge(e)); });
       }},
  };
  json::read_struct(reader, "PendingMerges", fields);
  return pending;
}

}  // namespace

void PendingMerges::record(PendingMerge merge) {
  // The search has to come before the moves below, while merge.path is still intact.
  const auto same_path = std::ranges::find(merges, merge.path, &PendingMerge::path);
  if (same_path != merges.end()) {
    *same_path = std::move(merge);
  } else {
    merges.push_back(std::move(merge));
  }
}

bool PendingMerges::is_own_merge(std::string_view path, std::string_view local_hash,
                                 std::string_view merged_hash) const {
  // All three values must match within one record; a path from one and a hash from another never
  // combine.
  return std::ranges::any_of(merges, [&](const PendingMerge& merge) {
    return merge.path == path && merge.local_hash == local_hash && merge.merged_hash == merged_hash;
  });
}

std::string serialize_pending_merges(const PendingMerges& pending) {
  std::string out = "{\"merges\":[";
  bool first = true;
  for (const PendingMerge& merge : pending.merges) {
    // The comma goes before each element but the first, so an empty list gives {"merges":[]} and
    // none trails.
    if (!first) out += ',';
    first = false;
    out += "{\"path\":";
    json::append_string(out, merge.path);
    out += ",\"local_hash\":";
    json::append_string(out, merge.local_hash);
    out += ",\"merged_hash\":";
    json::append_string(out, merge.merged_hash);
    out += '}';
  }
  out += "]}";
  return out;
}

Result<PendingMerges, std::string> pending_merges_from_json(std::string_view text) {
  return json::read_whole_text<PendingMerges>(text, false, read_pending_merges);
}

PendingMerges load_pending_merges(const std::filesystem::path& vault) {
  auto bytes = read_local_file(vault / kPendingMergesFile);
  if (!bytes || bytes->empty()) return PendingMerges{};
  auto pending = pending_merges_from_json(*bytes);
  return pending ? std::move(*pending) : PendingMerges{};
}

Result<void> save_pending_merges(const PendingMerges& pending, const std::filesystem::path& vault) {
  return write_file_below_atomic(vault, kPendingMergesFile, serialize_pending_merges(pending));
}

Result<void> clear_pending_merges(const std::filesystem::path& vault) {
  auto removed = remove_file_below(vault, kPendingMergesFile);
  // The removal is tried without asking first whether the file exists, so not-found is turned into
  // success here.
  if (!removed && removed.error().is_io_not_found()) return {};
  return removed;
}

}  // namespace vault_sync
