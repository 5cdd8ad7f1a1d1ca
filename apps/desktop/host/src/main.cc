// The program's entry point: builds the Linux platform and runs the host on it.

#include <cstring>
#include <cstdio>

#include "app/run.h"
#include "config/embedded_file_table.h"
#include "platform/linux/gtk_shell.h"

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
  velmora::gtk::GtkShell shell(options);
  velmora::Platform platform{shell, shell, shell};
  return velmora::run(platform, velmora::make_embedded_file_table());
}
