// The program's entry point: builds the Linux platform and runs the host on it.

#include <cstring>
#include <cstdio>

#include "app/run.h"
#include "config/embedded_file_table.h"
#include "platform/linux/gio_opener.h"
#include "platform/linux/gtk_dialogs.h"
#include "platform/linux/gtk_shell.h"
#include "platform/linux/keybinder_shortcuts.h"
#include "services/host_services.h"
#include "services/test_dialog_answers.h"

int main(int argc, char** argv) {
  velmora::gtk::ShellOptions options;
  for (int i = 1; i < argc; ++i) {
    // WebDriver automation exists for the end-to-end tests only and is never on unless asked for here.
    if (std::strcmp(argv[i], "--automation") == 0) {
      options.automation = true;
    } else {
      std::fprintf(stderr, "velmora: ignoring unknown argument %s\n", argv[i]);
    }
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
  velmora::services::HostServices services(native_dialogs, shortcuts, opener, shell.windows(), answers);
  velmora::Platform platform{shell, shell, shell, services};
  return velmora::run(platform, velmora::make_embedded_file_table());
}
