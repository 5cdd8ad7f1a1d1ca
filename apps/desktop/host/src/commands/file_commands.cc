#include "commands/file_commands.h"

#include <algorithm>
#include <string>
#include <vector>

#include "services/host_services.h"
#include "services/permission_table.h"

namespace velmora {
namespace {

const files::FileService& file_service(const CommandContext& context) { return context.app.services().files(); }

CommandResult answer(const files::FileResult<void>& result) {
  if (!result.ok()) return command_error(result.error().message);
  return Json(nullptr);
}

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
  out.reserve(std::min(paths.size(), kMaxFilesPerRead));
  for (const Json& path : paths) {
    if (!path.is_string()) a.fail("paths", invalid_type(path, "a string"));
    if (out.size() < kMaxFilesPerRead) out.push_back(path.get<std::string>());
  }
  return out;
}

CommandResult read_text_files(const CommandContext& c, const Arguments& a) {
  const std::vector<std::string> paths = paths_of(a);
  const std::uint64_t whole_limit = std::min<std::uint64_t>(a.u64("wholeLimit"), kMaxReadAnswerBytes);
  const std::uint64_t head_limit = std::min(a.u64("headLimit"), whole_limit);
  Json answer = Json::array();
  std::size_t answered_bytes = 0;
  for (const std::string& path : paths) {
    if (c.cancel && c.cancel->cancelled()) break;
    auto read = file_service(c).read_text_bounded(path, whole_limit, head_limit);
    if (!read.ok()) {
      answered_bytes += read.error().message.size();
      answer.push_back({{"path", path}, {"error", std::move(read.error().message)}});
      continue;
    }
    const std::size_t bytes = read->text.size();
    if (!answer.empty() && answered_bytes + bytes > kMaxReadAnswerBytes) break;
    answered_bytes += bytes;
    answer.push_back({{"path", path},
                      {"text", std::move(read->text)},
                      {"size", read->size},
                      {"mtime", time_of(read->mtime_ms)},
                      {"whole", read->whole}});
  }
  return answer;
}

}  // namespace

void add_file_commands(CommandTable& table) {
  add(table, "fs.exists", [](const CommandContext& c, const Arguments& a) -> CommandResult {
    const auto result = file_service(c).exists(a.text("path"));
    return result.ok() ? CommandResult(Json(*result)) : command_error(result.error().message);
  });
  add(table, "fs.mkdir", [](const CommandContext& c, const Arguments& a) -> CommandResult {
    const std::string path = a.text("path");
    const bool recursive = a.has("recursive") && a.boolean("recursive");
    return answer(file_service(c).create_dir(path, recursive));
  });
  add(table, "fs.read_text_file", [](const CommandContext& c, const Arguments& a) -> CommandResult {
    auto result = file_service(c).read_text(a.text("path"));
    if (!result.ok()) return command_error(result.error().message);
    return Json(std::move(result).value());
  });
  add(table, "fs.read_text_files", read_text_files, RunMode::Task);
  add(table, "fs.write_text_file", [](const CommandContext& c, const Arguments& a) -> CommandResult {
    const std::string path = a.text("path");
    return answer(file_service(c).write_text(path, a.text("contents")));
  });
  add(table, "fs.read_dir", [](const CommandContext& c, const Arguments& a) -> CommandResult {
    const auto result = file_service(c).read_dir(a.text("path"));
    if (!result.ok()) return command_error(result.error().message);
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
  add(table, "fs.copy_file", [](const CommandContext& c, const Arguments& a) -> CommandResult {
    const std::string from = a.text("from");
    return answer(file_service(c).copy_file(from, a.text("to")));
  });
  add(table, "fs.remove", [](const CommandContext& c, const Arguments& a) -> CommandResult {
    return answer(file_service(c).remove(a.text("path")));
  });
  add(table, "fs.stat", [](const CommandContext& c, const Arguments& a) -> CommandResult {
    const auto result = file_service(c).stat(a.text("path"));
    if (!result.ok()) return command_error(result.error().message);
    const files::FileInfo& info = *result;
    return Json{{"isDirectory", info.is_directory},
                {"isFile", info.is_file},
                {"size", info.size},
                {"mtime", time_of(info.mtime_ms)}};
  });
}

}  // namespace velmora
