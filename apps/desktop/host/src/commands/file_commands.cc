#include "commands/file_commands.h"

#include "services/host_services.h"
#include "services/permission_table.h"

namespace velmora {
namespace {

const files::FileService& file_service(const CommandContext& context) { return context.app.services().files(); }

CommandResult answer(const files::FileResult<void>& result) {
  if (!result.ok()) return command_error(result.error().message);
  return Json(nullptr);
}

void add(CommandTable& table, const char* name, CommandHandler handler) {
  const auto& windows = services::windows_allowed(name);
  table.add(CommandEntry{name, RunMode::Synchronous, {windows.begin(), windows.end()}, std::move(handler)});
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
                         {"mtime", e.mtime_ms ? Json(*e.mtime_ms) : Json(nullptr)}});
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
                {"mtime", info.mtime_ms ? Json(*info.mtime_ms) : Json(nullptr)}};
  });
}

}  // namespace velmora
