#pragma once
// The native dialogs of GTK 3: the file chooser (through GtkFileChooserNative, so a desktop portal is used where
// one runs) and GtkMessageDialog boxes. Also routes a web view's alert() and confirm() to the same message boxes.

#include <functional>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/dialogs.h"

namespace velmora::gtk {

class GtkDialogs : public platform::Dialogs {
 public:
  // `parent` gives the window dialogs stay above (may answer nullptr); asked each time a dialog opens. Without it,
  // the program's window that has the focus is taken.
  explicit GtkDialogs(std::function<GtkWindow*()> parent = {}) : parent_(std::move(parent)) {}

  // See platform::Dialogs. Main thread only; the answer comes from the dialog's response signal.
  void choose_folder(PathAnswer done) override;
  void choose_file(PathAnswer done) override;
  void show_message(const platform::MessageRequest& request, ChoiceAnswer done) override;

 private:
  void choose(GtkFileChooserAction action, PathAnswer done);
  GtkWindow* parent() const;
  std::function<GtkWindow*()> parent_;
};

// Shows the page's alert() and confirm() boxes of `view` through `dialogs` (so that test answers reach them too);
// prompt() and the leave-page question keep WebKit's own handling. `dialogs` must outlive the view.
void route_script_dialogs(WebKitWebView* view, platform::Dialogs& dialogs);

}  // namespace velmora::gtk
