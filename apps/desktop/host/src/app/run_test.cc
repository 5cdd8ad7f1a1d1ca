/*
 * Exercises the host's entry point against a scripted shell, whose script takes the place of the
 * event loop and receives the built configuration and the delegate. The run tests check the exit
 * code together with what the script saw or what reached standard error. The remaining tests cover
 * the large-stack thread and the parsing of version text.
 */
#include "app/run.h"

#include "app/config_thread.h"

#include <gtest/gtest.h>

#include "commands/host_commands.h"
#include "config/app_context.h"
#include "platform/fake/manual_main_thread.h"
#include "platform/fake/memory_credential_store.h"
#include "platform/fake/recording_event_sink.h"
#include "platform/fake/recording_global_shortcuts.h"
#include "platform/fake/recording_opener.h"
#include "platform/fake/recording_windows.h"
#include "platform/fake/scripted_dialogs.h"
#include "platform/fake/scripted_file_watcher.h"
#include "platform/fake/scripted_folder_changes.h"
#include "platform/fake/scripted_shell.h"

namespace velmora {
namespace {

// Wires fakes for the platform services around `script` and returns the exit code of a whole run.
// The fakes are locals of this function because Platform holds only references, and they have to
// outlive the call.
int run_with(fake::ScriptedShell::Script script) {
  fake::ScriptedShell shell(std::move(script));
  fake::RecordingEventSink events;
  fake::ManualMainThread main_thread;
  fake::ScriptedDialogs dialogs;
  fake::RecordingGlobalShortcuts shortcuts;
  fake::RecordingOpener opener;
  fake::RecordingWindows windows;
  fake::ScriptedFolderChanges folder_changes;
  services::HostServices services(dialogs, shortcuts, opener, windows, folder_changes);
  fake::MemoryCredentialStore credentials;
  fake::ScriptedFileWatcher file_watcher;
  Platform platform{shell, events, main_thread, services, credentials, file_watcher};
  return run(platform, EmbeddedFileTable());
}

TEST(Run, HandsTheBuiltConfigurationToTheShellAndEndsWithZero) {
  // Only compared with null after the run: the configuration lives inside `run` and is gone once
  // that returns.
  const AppContext* seen = nullptr;
  std::string answer;
  const int code = run_with([&](const AppContext& context, platform::ShellDelegate& delegate) {
    seen = &context;
    EXPECT_EQ(context.product_name, "Velmora");
    EXPECT_EQ(context.identifier, "com.orvane.velmora-app");
    EXPECT_EQ(context.content_security_policy, "default-src 'self'; script-src 'self'");
    const WindowConfig* main = context.window(kMainWindowLabel);
    const WindowConfig* floating = context.window(kFloatingWindowLabel);
    // The null check comes first in the condition, so a missing window fails the expectation
    // instead of being dereferenced.
    EXPECT_TRUE(main && main->size.width == 1100 && main->size.height == 700 && main->min_size &&
                main->min_size->width == 760 && main->min_size->height == 500 && !main->decorations &&
                main->visible);
    EXPECT_TRUE(floating && floating->size.width == 56 && floating->size.height == 56 && !floating->visible &&
                floating->transparent && floating->always_on_top && floating->skip_taskbar && !floating->resizable);
    // Calls from the pages reach the command router.
    delegate.on_command(CommandCall{kMainWindowLabel, "nope", Json::object(),
                                    Responder([&](CommandResult r) { answer = r.error(); })});
    // No background task is running here, so the close request has nothing to stop and the run
    // still ends with 0.
    delegate.on_close_requested(kFloatingWindowLabel);
    return vault_sync::Result<void, std::string>();
  });
  EXPECT_EQ(code, 0);
  EXPECT_NE(seen, nullptr);
  EXPECT_EQ(answer, "Command nope not found");
}

TEST(Run, AShellThatCannotStartEndsWithOneAndTheFatalLine) {
  testing::internal::CaptureStderr();
  const int code = run_with([](const AppContext&, platform::ShellDelegate&) {
    // An error returned by the script counts as the shell's failure; `run` adds the prefix and the
    // newline expected below.
    return vault_sync::Result<void, std::string>(std::string("cannot open a display"));
  });
  EXPECT_EQ(code, 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Fatal: failed to start application: cannot open a display\n");
}

TEST(ConfigThread, RunsTheWorkOnALargeStack) {
  std::size_t depth = 0;
  // A few MiB of stack would overflow a default thread stack on some systems, but fits in 8 MiB.
  const auto ran = run_on_thread_with_stack(8 * 1024 * 1024, [&] {
    // volatile keeps the compiler from dropping the writes, and touching both ends makes the block
    // really span the stack: 6291456 of the 8388608 bytes.
    volatile char block[6 * 1024 * 1024];
    block[0] = 1;
    block[sizeof(block) - 1] = 1;
    depth = sizeof(block);
  });
  EXPECT_TRUE(ran.ok());
  EXPECT_EQ(depth, 6u * 1024 * 1024);
}

TEST(AppContext, ParsesTheVersion) {
  const auto version = parse_semantic_version("0.1.0");
  ASSERT_TRUE(version.ok());
  EXPECT_EQ(version->minor, 1u);
  // Refused are empty text, too few or too many parts, a letter in place of a number, a sign and
  // an empty middle part.
  for (const char* bad : {"", "1", "1.2", "1.2.x", "1.2.3.4", "-1.2.3", "1..3"}) {
    EXPECT_FALSE(parse_semantic_version(bad).ok()) << bad;
  }
}

}  // namespace
}  // namespace velmora
