#pragma once
// The platform commands of the dialogs, the global shortcut and the URL opener, and the test-only command that
// answers dialogs in advance, each with the windows that may call it:
//   "dialog.message" {message, title?, kind? ("info" | "warning" | "error"), buttons? ("ok" | "ok_cancel")}
//       → true for OK (a box with only OK always answers true); a task that waits for the user.
//   "global_shortcut.register" {shortcut} → null; each press sends the event "global-shortcut"
//       {shortcut, state: "Pressed"} to the window that registered it. Fails with a clear text where the display
//       offers no global shortcuts.
//   "global_shortcut.unregister" {shortcut} → null.
//   "opener.open_url" {url} → null; only http, https, mailto and tel addresses leave the program.
//   "window.list" → the labels of the windows. "window.show", "window.hide" {label?} → null and
//       "window.is_visible" {label?} → boolean act on the window named `label`, the calling window when absent.
//       "window.start_dragging", "window.close", "window.minimize", "window.maximize", "window.toggle_maximize"
//       and "window.set_size" {width, height} act on the calling window.
//   "test.answer_dialog" {path: text | null} or {ok: boolean}: queues the answer of the next chooser or message
//       box. Added only when the program was started for automated tests.

#include "commands/command_table.h"

namespace velmora {

void add_dialog_commands(CommandTable& table);
void add_shortcut_commands(CommandTable& table);
void add_opener_commands(CommandTable& table);
void add_window_commands(CommandTable& table);
// Adds "test.answer_dialog" when `app` runs with test dialog answers; otherwise nothing.
void add_test_commands(CommandTable& table, const AppHandle& app);

// The test-only command's name (never in the permission table of a normal launch).
inline constexpr const char* kTestAnswerDialogCommand = "test.answer_dialog";

}  // namespace velmora
