// The program's entry point: builds the Linux platform and runs the host on it.

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>
#include <system_error>

#include "app/run.h"
#include "config/embedded_file_table.h"
#include "platform/linux/drawing_acceleration.h"
#include "platform/linux/gio_opener.h"
#include "platform/linux/gtk_dialogs.h"
#include "platform/linux/gtk_shell.h"
#include "platform/linux/inotify_file_watcher.h"
#include "platform/linux/inotify_folder_changes.h"
#include "platform/linux/keybinder_shortcuts.h"
#include "services/host_services.h"
#include "services/test_dialog_answers.h"
#include "platform/linux/libsecret_credential_store.h"

namespace {

// "--clock=<milliseconds since 1970 UTC>": a whole number, nothing else.
std::optional<std::int64_t> clock_argument(std::string_view arg) {
  constexpr std::string_view kPrefix = "--clock=";
  if (arg.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  const std::string_view digits = arg.substr(kPrefix.size());
  std::int64_t ms = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), ms);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || ms < 0) return std::nullopt;
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  velmora::gtk::paint_on_processor_without_gpu();
  velmora::gtk::ShellOptions options;
  std::optional<std::int64_t> clock;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // WebDriver automation exists for the end-to-end tests only and is never on unless asked for here.
    if (arg == "--automation") {
      options.automation = true;
    } else if (const auto ms = clock_argument(arg)) {
      clock = ms;
    } else {
      std::fprintf(stderr, "velmora: ignoring unknown argument %s\n", argv[i]);
    }
  }
  // A pinned clock is for reproducible end-to-end runs only: a normal launch always shows the real time.
  if (clock && !options.automation) {
    std::fprintf(stderr, "velmora: ignoring --clock without --automation\n");
  } else {
    options.pinned_clock_ms = clock;
  }
  velmora::gtk::GtkDialogs native_dialogs;
  // Dialog answers given in advance by a test exist only in a launch for automated tests.
  velmora::services::TestDialogAnswers test_answers(native_dialogs);
  velmora::services::TestDialogAnswers* answers = options.automation ? &test_answers : nullptr;
  // The pages' alert() and confirm() boxes go through the same dialogs as the dialog commands.
  options.dialogs = answers ? static_cast<velmora::platform::Dialogs*>(answers) : &native_dialogs;
  velmora::gtk::GtkShell shell(options);
  velmora::gtk::KeybinderShortcuts shortcuts;
  velmora::gtk::GioOpener opener;
  velmora::platform::InotifyFolderChanges folder_changes;
  velmora::services::HostServices services(native_dialogs, shortcuts, opener, shell.windows(), folder_changes, answers);
  velmora::platform::LibsecretCredentialStore credentials;
  velmora::platform::InotifyFileWatcher file_watcher;
  velmora::Platform platform{shell, shell, shell, services, credentials, file_watcher};
  return velmora::run(platform, velmora::make_embedded_file_table());
}
