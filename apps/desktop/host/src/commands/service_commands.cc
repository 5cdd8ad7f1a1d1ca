#include "commands/service_commands.h"

#include "commands/main_thread_wait.h"
#include "services/accelerator.h"
#include "services/host_services.h"
#include "services/permission_table.h"
#include "services/url_policy.h"

namespace velmora {
namespace {

void add(CommandTable& table, const char* name, RunMode mode, CommandHandler handler) {
  const auto& windows = services::windows_allowed(name);
  table.add(CommandSpec{name, mode, {windows.begin(), windows.end()}, std::move(handler)});
}

platform::MessageKind message_kind(const Arguments& args) {
  if (!args.has("kind") || args.value("kind").is_null()) return platform::MessageKind::Info;
  const std::string kind = args.text("kind");
  if (kind == "info") return platform::MessageKind::Info;
  if (kind == "warning") return platform::MessageKind::Warning;
  if (kind == "error") return platform::MessageKind::Error;
  args.fail("kind", "unknown variant `" + kind + "`, expected one of `info`, `warning`, `error`");
}

bool ok_cancel(const Arguments& args) {
  if (!args.has("buttons") || args.value("buttons").is_null()) return false;
  const std::string buttons = args.text("buttons");
  if (buttons == "ok") return false;
  if (buttons == "ok_cancel") return true;
  args.fail("buttons", "unknown variant `" + buttons + "`, expected one of `ok`, `ok_cancel`");
}

std::string accelerator_of(const Arguments& args) {
  const std::string shortcut = args.text("shortcut");
  const auto accelerator = services::gtk_accelerator(shortcut);
  if (!accelerator) args.fail("shortcut", "not a shortcut: " + shortcut);
  return *accelerator;
}

}  // namespace

void add_dialog_commands(CommandTable& table) {
  add(table, "dialog.message", RunMode::Task, [](const CommandContext& c, const Arguments& a) -> CommandResult {
    platform::MessageRequest request;
    request.message = a.text("message");
    if (a.has("title") && !a.value("title").is_null()) request.title = a.text("title");
    request.kind = message_kind(a);
    request.ok_cancel = ok_cancel(a);
    platform::Dialogs& dialogs = c.app.services().dialogs();
    const auto ok = wait_on_main_thread<bool>(c.app.main_thread(), c.cancel, [&dialogs, request](auto done) {
      dialogs.show_message(request, std::move(done));
    });
    return Json(ok.value_or(false));
  });
}

void add_shortcut_commands(CommandTable& table) {
  add(table, "global_shortcut.register", RunMode::Synchronous,
      [](const CommandContext& c, const Arguments& a) -> CommandResult {
        const std::string shortcut = a.text("shortcut");
        const std::string accelerator = accelerator_of(a);
        platform::EventSink& events = c.app.events();
        const std::string window(c.window_label);
        auto bound = c.app.services().shortcuts().bind(accelerator, [&events, shortcut, window] {
          events.emit("global-shortcut", Json{{"shortcut", shortcut}, {"state", "Pressed"}}, window);
        });
        if (!bound.ok()) return command_error(bound.error());
        return Json(nullptr);
      });
  add(table, "global_shortcut.unregister", RunMode::Synchronous,
      [](const CommandContext& c, const Arguments& a) -> CommandResult {
        c.app.services().shortcuts().unbind(accelerator_of(a));
        return Json(nullptr);
      });
}

void add_opener_commands(CommandTable& table) {
  add(table, "opener.open_url", RunMode::Synchronous, [](const CommandContext& c, const Arguments& a) -> CommandResult {
    const std::string url = a.text("url");
    const auto allowed = services::allowed_open_url(url);
    if (!allowed) return command_error("URL not allowed by the opener scope: " + url);
    auto opened = c.app.services().opener().open_uri(*allowed);
    if (!opened.ok()) return command_error(opened.error());
    return Json(nullptr);
  });
}

void add_test_commands(CommandTable& table, const AppHandle& app) {
  if (!app.services().test_answers()) return;
  table.add(CommandSpec{
      kTestAnswerDialogCommand,
      RunMode::Synchronous,
      {"main", "floating-capture"},
      [](const CommandContext& c, const Arguments& a) -> CommandResult {
        services::TestDialogAnswers& answers = *c.app.services().test_answers();
        if (a.has("ok")) {
          answers.queue_choice(a.boolean("ok"));
        } else if (a.value("path").is_null()) {
          answers.queue_path(std::nullopt);
        } else {
          answers.queue_path(a.text("path"));
        }
        return Json(nullptr);
      }});
}

}  // namespace velmora
