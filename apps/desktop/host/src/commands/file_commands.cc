/*
 * Registers the file commands and turns each page request into a file service call, then its
 * result into JSON or an error text. The small helpers read and check argument lists and shape
 * times, listings and stamps alike for several commands. Listings and stamps come from the shared
 * watched listings; listing a folder also reads and replaces the app's kept listing for it, which
 * is what lets a later call answer with changes only. Batched reads fill parallel lists under a
 * byte budget.
 */
#include "commands/file_commands.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/folder_stamp.h"
#include "files/kept_listings.h"
#include "files/watched_listings.h"
#include "runtime/app_handle.h"
#include "services/host_services.h"
#include "services/permission_table.h"

namespace velmora {
namespace {

const files::FileService& file_service(const CommandContext& context) { return context.app.services().files(); }

// For operations with nothing to return: success becomes null, and a failure passes on only its
// message.
CommandResult answer(const files::FileResult<void>& result) {
  if (!result.ok()) return command_error(result.error().message);
  return Json(nullptr);
}

// The allowed windows are looked up under the command's own name, so a name changed here must be
// changed in the permission table too.
void add(CommandTable& table, const char* name, CommandHandler handler, RunMode mode = RunMode::Synchronous) {
  const auto& windows = services::windows_allowed(name);
  table.add(CommandEntry{name, mode, {windows.begin(), windows.end()}, std::move(handler)});
}

Json time_of(const std::optional<std::int64_t>& mtime_ms) { return mtime_ms ? Json(*mtime_ms) : Json(nullptr); }

// The paths of a batched read, every one a text.
std::vector<std::string> paths_of(const Arguments& a) {
  const Json& paths = a.value("paths");
  if (!paths.is_array()) a.fail("paths", invalid_type(paths, "a sequence"));
  std::vector<std::string> out;
  // The reservation is capped as well, so an oversized list from a page does not reserve memory
  // for paths that will be dropped.
  out.reserve(std::min(paths.size(), kMaxFilesPerRead));
  for (const Json& path : paths) {
    // The type check comes before the cap: of 5000 paths the first 4096 are kept, yet a number at
    // position 4500 still fails the call.
    if (!path.is_string()) a.fail("paths", invalid_type(path, "a string"));
    if (out.size() < kMaxFilesPerRead) out.push_back(path.get<std::string>());
  }
  return out;
}

// A list of texts under `key`, at most `max` of them (an argument error beyond).
std::vector<std::string> texts_of(const Arguments& a, std::string_view key, std::size_t max) {
  const Json& list = a.value(key);
  if (!list.is_array()) a.fail(key, invalid_type(list, "a sequence"));
  // Unlike the batched read's paths, a list that is too long is refused, not cut: 65 items against
  // a limit of 64 fail before any is looked at.
  if (list.size() > max) a.fail(key, "invalid length " + std::to_string(list.size()) + ", expected at most " + std::to_string(max));
  std::vector<std::string> out;
  for (const Json& item : list) {
    if (!item.is_string()) a.fail(key, invalid_type(item, "a string"));
    out.push_back(item.get<std::string>());
  }
  return out;
}

// The stamp "fs.stamp_folders" gives a folder; one that cannot be listed counts as empty.
std::string folder_stamp(const CommandContext& c, const std::string& folder, std::string_view suffix) {
  auto stamp = c.app.services().watched_listings().stamp(folder, suffix);
  return stamp.ok() ? std::move(stamp).value() : files::stamp_of(std::vector<std::string>{});
}

// A listing's files as three plain lists of one length: a folder of many notes costs the host and the page far
// less than one record per entry.
Json file_lists(const std::vector<files::ListedFile>& files) {
  Json names = Json::array(), mtimes = Json::array(), sizes = Json::array();
  for (const files::ListedFile& file : files) {
    names.push_back(file.name);
    mtimes.push_back(time_of(file.mtime_ms));
    // An unknown size is pushed as null, not skipped, so one index means the same file in all
    // three lists.
    sizes.push_back(file.size ? Json(*file.size) : Json(nullptr));
  }
  return Json{{"names", std::move(names)}, {"mtimes", std::move(mtimes)}, {"sizes", std::move(sizes)}};
}

// Answers in one of three forms: unchanged, a delta, or the whole listing. Whichever it is, the
// current listing has by then become the kept one for the next call.
CommandResult list_files(const CommandContext& c, const Arguments& a) {
  const std::string path = a.text("path");
  files::KeptListings& kept = c.app.state<files::KeptListings>();
  auto listed = c.app.services().watched_listings().listing(path, a.text("suffix"));
  // Runs ahead of both error returns, so a refused folder leaves no old listing to compute a delta
  // from. The size is read only when the result is ok, since || stops at a true left side.
  if (!listed.ok() || (*listed)->files.size() > kMaxListedFiles) kept.keep(path, nullptr);  // a folder gone is forgotten
  if (!listed.ok()) return command_error(listed.error().message);
  if ((*listed)->files.size() > kMaxListedFiles) {
    return command_error("too many files to list: more than " + std::to_string(kMaxListedFiles) + " in " + path);
  }
  const std::shared_ptr<const files::FolderListing> now = std::move(listed).value();
  std::optional<std::string> since;
  // A `since` that is not a string, such as null, counts as absent and leads to a whole listing,
  // not an argument error.
  if (a.has("since") && a.value("since").is_string()) since = a.value("since").get<std::string>();
  // Must be fetched before the next line replaces it; afterwards it would be the current listing,
  // and no delta could ever be answered.
  const auto before = kept.find(path);
  kept.keep(path, now);
  // An empty optional never equals a string, so a caller without `since` falls through here.
  if (since == now->digest) return Json{{"digest", now->digest}, {"unchanged", true}};
  // The caller holds the listing last sent for this folder: only what changed since crosses to it.
  if (since && before && before->digest == *since && now->names_unique) {
    // Reached only when the caller's digest is that of the kept listing. If the caller holds A
    // while B is kept and C is current, a delta from B would be wrong for it, so it gets all of C.
    // Removed files are told by name alone, hence the demand for unique names.
    const files::ListingDelta delta = files::delta_between(*before, *now);
    Json removed = Json::array();
    for (const std::string& name : delta.removed) removed.push_back(name);
    return Json{{"digest", now->digest},
                {"since", *since},
                {"added", file_lists(delta.added)},
                {"changed", file_lists(delta.changed)},
                {"removed", std::move(removed)}};
  }
  Json whole{{"digest", now->digest}};
  Json lists = file_lists(now->files);
  for (const char* key : {"names", "mtimes", "sizes"}) whole[key] = std::move(lists[key]);
  return whole;
}

// Every folder and file adds one entry in request order, so the caller matches answers by index,
// and one that fails does not fail the rest. The limit applies to each list separately.
CommandResult stamp_folders(const CommandContext& c, const Arguments& a) {
  const std::vector<std::string> folders = texts_of(a, "folders", kMaxStampedPaths);
  const std::vector<std::string> paths = texts_of(a, "files", kMaxStampedPaths);
  const std::string suffix = a.text("suffix");
  Json stamps = Json::array(), times = Json::array();
  for (const std::string& folder : folders) stamps.push_back(folder_stamp(c, folder, suffix));
  for (const std::string& path : paths) {
    const auto info = file_service(c).stat(path);
    times.push_back(info.ok() ? time_of(info->mtime_ms) : Json(nullptr));
  }
  return Json{{"folders", std::move(stamps)}, {"files", std::move(times)}};
}

CommandResult read_text_files(const CommandContext& c, const Arguments& a) {
  const std::vector<std::string> paths = paths_of(a);
  const std::uint64_t whole_limit = std::min<std::uint64_t>(a.u64("wholeLimit"), kMaxReadAnswerBytes);
  // Uses the limit already capped above: with wholeLimit 1000 and headLimit 5000, the head is held
  // to 1000.
  const std::uint64_t head_limit = std::min(a.u64("headLimit"), whole_limit);
  // Column by column, without the paths the caller sent: tens of thousands of small records would cost more to
  // build, write and read back than the texts themselves.
  Json texts = Json::array(), sizes = Json::array(), mtimes = Json::array(), whole = Json::array();
  Json errors = Json::object(), not_utf8 = Json::object();
  std::size_t answered_bytes = 0;
  // Returning false ends the batch. Each path answered adds one entry to all four lists, and a
  // path refused adds none, so the lists stay equal in length.
  file_service(c).read_texts_bounded(paths, whole_limit, head_limit, [&](const std::string&, files::FileResult<files::BoundedText> read) {
    // A cancelled read still answers normally, with the entries gathered so far.
    if (c.cancel && c.cancel->cancelled()) return false;
    // Taken before the push, so it is this path's position in the request.
    const std::size_t index = texts.size();
    if (!read.ok()) {
      // Error texts use up the budget too, and must be measured before the message is moved out
      // below.
      answered_bytes += read.error().message.size();
      texts.push_back(nullptr);
      sizes.push_back(nullptr);
      mtimes.push_back(nullptr);
      whole.push_back(false);
      errors[std::to_string(index)] = std::move(read.error().message);
      return true;
    }
    const std::size_t bytes = read->text.size();
    // With 10 MiB answered, a 7 MiB text would make 17 and is left for the next call. There it
    // comes first and passes whatever its size, so a caller that repeats always advances.
    if (!texts.empty() && answered_bytes + bytes > kMaxReadAnswerBytes) return false;
    answered_bytes += bytes;
    texts.push_back(std::move(read->text));
    sizes.push_back(read->size);
    mtimes.push_back(time_of(read->mtime_ms));
    whole.push_back(read->whole);
    if (read->not_utf8) not_utf8[std::to_string(index)] = std::move(*read->not_utf8);
    return true;
  });
  return Json{{"texts", std::move(texts)}, {"sizes", std::move(sizes)},     {"mtimes", std::move(mtimes)},
              {"whole", std::move(whole)}, {"errors", std::move(errors)}, {"notUtf8", std::move(not_utf8)}};
}

}  // namespace

void add_file_commands(CommandTable& table) {
  add(table, "fs.exists", [](const CommandContext& c, const Arguments& a) -> CommandResult {
    const auto result = file_service(c).exists(a.text("path"));
    // "Does not exist" is an ordinary false; an error means the question itself could not be
    // answered.
    return result.ok() ? CommandResult(Json(*result)) : command_error(result.error().message);
  });
  add(table, "fs.mkdir", [](const CommandContext& c, const Arguments& a) -> CommandResult {
    const std::string path = a.text("path");
    // Absent means false; a value that is present still goes through the typed read.
    const bool recursive = a.has("recursive") && a.boolean("recursive");
    return answer(file_service(c).create_dir(path, recursive));
  });
  add(table, "fs.read_text_file", [](const CommandContext& c, const Arguments& a) -> CommandResult {
    auto result = file_service(c).read_text(a.text("path"));
    if (!result.ok()) return command_error(result.error().message);
    return Json(std::move(result).value());
  }, RunMode::Task);
  add(table, "fs.read_text_files", read_text_files, RunMode::Task);
  add(table, "fs.list_files", list_files, RunMode::Task);
  add(table, "fs.stamp_folders", stamp_folders, RunMode::Task);
  add(table, "fs.find_files", [](const CommandContext& c, const Arguments& a) -> CommandResult {
    const std::string path = a.text("path");
    auto found = file_service(c).find_files(path, a.text("part"), kMaxFoundFiles);
    if (!found.ok()) return command_error(found.error().message);
    return Json(std::move(found).value());
  }, RunMode::Task);
  add(table, "fs.write_text_file", [](const CommandContext& c, const Arguments& a) -> CommandResult {
    // Read in its own statement because C++ does not fix the order of call arguments; when both
    // keys are bad, the path is the one reported.
    const std::string path = a.text("path");
    return answer(file_service(c).write_text(path, a.text("contents")));
  });
  add(table, "fs.read_dir", [](const CommandContext& c, const Arguments& a) -> CommandResult {
    const auto result = file_service(c).read_dir(a.text("path"));
    if (!result.ok()) return command_error(result.error().message);
    // Starts as an array so that an empty folder answers [] and not null.
    Json entries = Json::array();
    for (const files::DirEntry& e : *result) {
      entries.push_back({{"name", e.name},
                         {"isDirectory", e.is_directory},
                         {"isFile", e.is_file},
                         {"isSymlink", e.is_symlink},
                         {"mtime", time_of(e.mtime_ms)},
                         {"size", e.size ? Json(*e.size) : Json(nullptr)}});
    }
    return entries;
  });
  // A task: the source may be of any size, and its copy must not hold up the windows.
  add(table, "fs.copy_file", [](const CommandContext& c, const Arguments& a) -> CommandResult {
    const std::string from = a.text("from");
    return answer(file_service(c).copy_file(from, a.text("to")));
  }, RunMode::Task);
  add(table, "fs.remove", [](const CommandContext& c, const Arguments& a) -> CommandResult {
    return answer(file_service(c).remove(a.text("path")));
  });
  add(table, "fs.stat", [](const CommandContext& c, const Arguments& a) -> CommandResult {
    const auto result = file_service(c).stat(a.text("path"));
    if (!result.ok()) return command_error(result.error().message);
    const files::FileInfo& info = *result;
    // The size is a plain number here, while fs.read_dir may give null for it; the time can be
    // null in both.
    return Json{{"isDirectory", info.is_directory},
                {"isFile", info.is_file},
                {"size", info.size},
                {"mtime", time_of(info.mtime_ms)}};
  });
}

}  // namespace velmora
