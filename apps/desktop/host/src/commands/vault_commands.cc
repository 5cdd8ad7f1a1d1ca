#include "commands/vault_commands.h"

#include <cstdio>

#include "commands/main_thread_wait.h"
#include "files/utf8_text.h"
#include "services/file_uri.h"
#include "services/host_services.h"
#include "vault/vault_operations.h"

namespace velmora {
namespace {

using PathChoice = std::optional<std::string>;

// Shows a chooser on the main thread, waits for it, grants the choice and answers its path (null when cancelled).
CommandResult pick(const CommandContext& context, bool folder) {
  services::HostServices& services = context.app.services();
  platform::Dialogs& dialogs = services.dialogs();
  const auto chosen = wait_on_main_thread<PathChoice>(context.app.main_thread(), context.cancel,
                                                      [&dialogs, folder](std::function<void(PathChoice)> done) {
                                                        if (folder) {
                                                          dialogs.choose_folder(std::move(done));
                                                        } else {
                                                          dialogs.choose_file(std::move(done));
                                                        }
                                                      });
  if (!chosen || !*chosen) return Json(nullptr);
  const std::string& path = **chosen;
  auto granted = folder ? services.scope().grant_folder(path) : services.scope().grant_file(path);
  if (!granted.ok()) {
    std::fprintf(stderr, "Warning: failed to grant FS scope for picked %s: %s\n", folder ? "folder" : "file",
                 granted.error().message.c_str());
  }
  // File names are bytes on this system; the answer must be text the bridge can carry.
  return Json(files::decode_utf8_lossy(path));
}

}  // namespace

CommandResult init_vault(const CommandContext& context, const std::string& path) {
  auto created = vault::init_vault(context.app.services().scope(), path);
  if (!created.ok()) return command_error(created.error());
  return Json(nullptr);
}

CommandResult check_vault(const CommandContext&, const std::string& path) { return Json(vault::check_vault(path)); }

CommandResult open_vault_scope(const CommandContext& context, const std::string& path) {
  return Json(vault::open_vault_scope(context.app.services().scope(), path));
}

CommandResult vault_size(const CommandContext&, const std::string& path) {
  const vault::VaultSize size = vault::vault_size(path);
  return Json{{"bytes", size.bytes}, {"files", size.files}};
}

CommandResult open_path(const CommandContext& context, const std::string& path) {
  // One file URI for the whole path: the system's default handler gets it as one argument and no shell reads it.
  const auto uri = services::file_uri_for_path(path);
  if (!uri) return command_error("cannot open a path that is not absolute: " + path);
  auto opened = context.app.services().opener().open_uri(*uri);
  if (!opened.ok()) return command_error(opened.error());
  return Json(nullptr);
}

CommandResult pick_folder(const CommandContext& context) { return pick(context, true); }
CommandResult pick_file(const CommandContext& context) { return pick(context, false); }

}  // namespace velmora
