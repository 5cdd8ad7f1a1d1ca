/*
 * Fills a command table with handlers for message boxes, the global shortcut, opening addresses
 * and windows, and one that queues dialog answers for automated tests. A handler reads and checks
 * its arguments, calls the platform service through the app in its context, and turns the result
 * into JSON or a command error. Apart from the test command, entries go through one helper that
 * takes the allowed windows from the permission table. Only the message box runs as a task,
 * because it waits for the user.
 */
#include "commands/service_commands.h"

#include "commands/main_thread_wait.h"
#include "services/accelerator.h"
#include "services/host_services.h"
#include "services/permission_table.h"
#include "services/url_policy.h"

namespace velmora {
namespace {

// Looks the windows up by command name, so a command added here also needs its row in the
// permission table; the entry holds its own copy of the list.
void add(CommandTable& table, const char* name, RunMode mode, CommandHandler handler) {
  const auto& windows = services::windows_allowed(name);
  table.add(CommandEntry{name, mode, {windows.begin(), windows.end()}, std::move(handler)});
}

// An absent or null kind means Info. The last line has no return after it, so this relies on fail
// not returning.
platform::MessageKind message_kind(const Arguments& args) {
  if (!args.has("kind") || args.value("kind").is_null()) return platform::MessageKind::Info;
  const std::string kind = args.text("kind");
  if (kind == "info") return platform::MessageKind::Info;
  if (kind == "warning") return platform::MessageKind::Warning;
  if (kind == "error") return platform::MessageKind::Error;
  args.fail("kind", "unknown variant `" + kind + "`, expected one of `info`, `warning`, `error`");
}

// True only for "ok_cancel"; absent, null and "ok" give a box with OK alone.
bool ok_cancel(const Arguments& args) {
  if (!args.has("buttons") || args.value("buttons").is_null()) return false;
  const std::string buttons = args.text("buttons");
  if (buttons == "ok") return false;
  if (buttons == "ok_cancel") return true;
  args.fail("buttons", "unknown variant `" + buttons + "`, expected one of `ok`, `ok_cancel`");
}

// Turns the page's shortcut text into GTK's form, such as "CommandOrControl+Shift+C" into
// "<Control><Shift>c". The dereference relies on fail having left the function when there is no
// accelerator.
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
    // The box is opened on the main thread while this task waits for `done`. The request is
    // captured by copy, so the closure does not depend on this frame for it.
    const auto ok = wait_on_main_thread<bool>(c.app.main_thread(), c.cancel, [&dialogs, request](auto done) {
      dialogs.show_message(request, std::move(done));
    });
    // A wait that ends without an answer counts as not confirmed.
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
        // The callback runs at a later press, when the arguments and context of this call may be
        // gone, so it owns copies of both texts. The event sink is held by reference and must
        // outlive the binding. The event carries the shortcut as the page wrote it, not the GTK
        // form.
        auto bound = c.app.services().shortcuts().bind(accelerator, [&events, shortcut, window] {
          events.emit("global-shortcut", Json{{"shortcut", shortcut}, {"state", "Pressed"}}, window);
        });
        if (!bound.ok()) return command_error(bound.error());
        return Json(nullptr);
      });
  add(table, "global_shortcut.unregister", RunMode::Synchronous,
      [](const CommandContext& c, const Arguments& a) -> CommandResult {
        // Goes through the same conversion as registering, so the same shortcut text leads to the
        // same accelerator.
        c.app.services().shortcuts().unbind(accelerator_of(a));
        return Json(nullptr);
      });
}

void add_opener_commands(CommandTable& table) {
  add(table, "opener.open_url", RunMode::Synchronous, [](const CommandContext& c, const Arguments& a) -> CommandResult {
    const std::string url = a.text("url");
    const auto allowed = services::allowed_open_url(url);
    if (!allowed) return command_error("URL not allowed by the opener scope: " + url);
    // Opens the address the policy returned, not the raw argument.
    auto opened = c.app.services().opener().open_uri(*allowed);
    if (!opened.ok()) return command_error(opened.error());
    return Json(nullptr);
  });
}

void add_window_commands(CommandTable& table) {
  using Operation = platform::Windows::Done (platform::Windows::*)(const std::string&);
  // The window a command acts on: the one named in its arguments, else the calling one.
  const auto target = [](const CommandContext& c, const Arguments& a) {
    return a.has("label") && !a.value("label").is_null() ? a.text("label") : std::string(c.window_label);
  };
  const auto done = [](const platform::Windows::Done& result) -> CommandResult {
    if (!result.ok()) return command_error(result.error());
    return Json(nullptr);
  };
  add(table, "window.list", RunMode::Synchronous, [](const CommandContext& c, const Arguments&) -> CommandResult {
    return Json(c.app.services().windows().labels());
  });
  add(table, "window.is_visible", RunMode::Synchronous,
      [target](const CommandContext& c, const Arguments& a) -> CommandResult {
        const auto visible = c.app.services().windows().is_visible(target(c, a));
        if (!visible.ok()) return command_error(visible.error());
        return Json(*visible);
      });
  // These two may act on another window through `label`; the commands in the next list ignore
  // their arguments and use the caller's label.
  const std::pair<const char*, Operation> on_named[] = {
      {"window.show", &platform::Windows::show},
      {"window.hide", &platform::Windows::hide},
  };
  for (const auto& [name, operation] : on_named) {
    // The member pointer is copied into the handler, since the array ends with this function.
    add(table, name, RunMode::Synchronous,
        [target, done, operation](const CommandContext& c, const Arguments& a) -> CommandResult {
          return done((c.app.services().windows().*operation)(target(c, a)));
        });
  }
  const std::pair<const char*, Operation> on_caller[] = {
      {"window.start_dragging", &platform::Windows::start_dragging},
      {"window.close", &platform::Windows::close},
      {"window.minimize", &platform::Windows::minimize},
      {"window.maximize", &platform::Windows::maximize},
      {"window.toggle_maximize", &platform::Windows::toggle_maximize},
  };
  for (const auto& [name, operation] : on_caller) {
    add(table, name, RunMode::Synchronous, [done, operation](const CommandContext& c, const Arguments&) {
      return done((c.app.services().windows().*operation)(std::string(c.window_label)));
    });
  }
  add(table, "window.set_size", RunMode::Synchronous,
      [done](const CommandContext& c, const Arguments& a) -> CommandResult {
        constexpr std::uint64_t kLargest = 16384;
        const std::uint64_t width = a.u64("width");
        const std::uint64_t height = a.u64("height");
        // Checked while still 64 bits wide, so the later casts to int cannot cut a value: 0 and
        // 16385 are refused, 1 and 16384 pass.
        if (width == 0 || width > kLargest) a.fail("width", "expected a size from 1 to 16384");
        if (height == 0 || height > kLargest) a.fail("height", "expected a size from 1 to 16384");
        return done(c.app.services().windows().set_size(std::string(c.window_label), static_cast<int>(width),
                                                        static_cast<int>(height)));
      });
}

void add_test_commands(CommandTable& table, const AppHandle& app) {
  // Without test answers the command is not in the table at all, so calling it is an unknown
  // command rather than a refused one.
  if (!app.services().test_answers()) return;
  table.add(CommandEntry{
      kTestAnswerDialogCommand,
      RunMode::Synchronous,
      {"main", "floating-capture"},
      [](const CommandContext& c, const Arguments& a) -> CommandResult {
        // The pointer was tested when the table was built, so the handler must run with that same
        // app.
        services::TestDialogAnswers& answers = *c.app.services().test_answers();
        // "ok" is looked at first: a call that gives both "ok" and "path" queues only the choice.
        if (a.has("ok")) {
          answers.queue_choice(a.boolean("ok"));
        } else if (a.value("path").is_null()) {
          // A null path queues the answer of a user who cancelled the chooser.
          answers.queue_path(std::nullopt);
        } else {
          answers.queue_path(a.text("path"));
        }
        return Json(nullptr);
      }});
}

}  // namespace velmora
