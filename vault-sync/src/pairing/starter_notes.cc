#include "pairing/starter_notes.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "local/local_files.h"
#include "paths/vault_paths.h"
#include "records/json_reader.h"
#include "state/sync_files.h"
#include "sync/vault_writer.h"

namespace vault_sync {
namespace {

namespace fs = std::filesystem;

// The interface writes a few dozen kilobytes; anything far larger is not its record.
constexpr std::uint64_t kMaxRecordBytes = 4 * 1024 * 1024;

using StarterFiles = std::map<std::string, std::string>;

// The recorded files, none when the record is not of the documented form.
std::optional<StarterFiles> parse_record(std::string_view text) {
  auto parsed = json::read_whole_text<StarterFiles>(text, false, [](json::JsonReader& reader) {
    StarterFiles files;
    reader.begin_object("a starter notes record");
    while (auto key = reader.next_key()) {
      if (*key != "files") {
        reader.skip_value();
        continue;
      }
      reader.read_map([&files](std::string path, json::JsonReader& value) { files[std::move(path)] = value.read_string(); });
    }
    reader.end_object();
    return files;
  });
  if (!parsed) return std::nullopt;
  return std::move(parsed).value();
}

// Whether the vault file holds exactly `text`; a file that cannot be examined or read counts as changed.
bool holds_exactly(const VaultWriter& vault, const fs::path& root, const std::string& relative, const std::string& text) {
  auto through_link = vault.runs_through_link(relative);
  if (!through_link || *through_link) return false;
  const fs::path file = root / relative;
  auto metadata = local_file_metadata(file);
  // The size first: a changed note is passed over unread, and so is anything that is not a file of that size.
  if (!metadata || metadata->size != text.size()) return false;
  std::error_code error;
  if (!fs::is_regular_file(fs::symlink_status(file, error))) return false;
  auto bytes = read_local_file(file);
  return bytes && *bytes == text;
}

}  // namespace

fs::path starter_notes_record_path(const fs::path& vault) { return vault / kStarterNotesFile; }

std::size_t remove_unchanged_starter_notes(const fs::path& vault) {
  const fs::path record = starter_notes_record_path(vault);
  auto metadata = local_file_metadata(record);
  if (!metadata || metadata->size > kMaxRecordBytes) return 0;
  auto text = read_local_file(record);
  if (!text) return 0;
  auto writer = VaultWriter::open(vault);
  if (!writer) return 0;
  std::size_t removed = 0;
  if (const auto files = parse_record(*text)) {
    for (const auto& [relative, seeded] : *files) {
      if (!is_safe_relative_path(relative) || !holds_exactly(*writer, vault, relative, seeded)) continue;
      writer->remove(relative);
      auto still_there = local_path_exists(vault / relative);
      if (still_there && !*still_there) ++removed;
    }
  }
  writer->remove(kStarterNotesFile);
  return removed;
}

}  // namespace vault_sync
