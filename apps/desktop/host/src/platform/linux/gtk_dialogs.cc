/*
 * Shows GTK dialogs without blocking and answers through callbacks. Each opening call puts the
 * caller's callback into a heap request, hands it to the response signal, and returns; the
 * response handler takes the request back, closes the dialog and then answers. Page alert() and
 * confirm() boxes take the same message path, with extra state because their answer may come
 * either during WebKit's signal or long after it.
 */
#include "platform/linux/gtk_dialogs.h"

#include <memory>

namespace velmora::gtk {
namespace {

struct PathRequest {
  platform::Dialogs::PathAnswer done;
};

// Takes ownership of the request made in choose, so it must run once per dialog. Any response but
// ACCEPT answers with no path.
void on_chooser_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<PathRequest> request(static_cast<PathRequest*>(data));
  std::optional<std::string> path;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      path = name;
      g_free(name);
    }
  }
  // Releases the reference choose got on creation. The path is already copied, so the callback may
  // open another dialog.
  g_object_unref(dialog);
  request->done(std::move(path));
}

struct ChoiceRequest {
  platform::Dialogs::ChoiceAnswer done;
  bool ok_cancel;
};

void on_message_response(GtkDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<ChoiceRequest> request(static_cast<ChoiceRequest*>(data));
  // A box with only OK answers true however it is closed; with Cancel, closing it by the window
  // button counts as a refusal.
  const bool ok = !request->ok_cancel || response == GTK_RESPONSE_OK;
  gtk_widget_destroy(GTK_WIDGET(dialog));
  request->done(ok);
}

// Warning and Error keep their icon whichever buttons are shown; only Info turns into a question
// when there is a choice to make.
GtkMessageType message_type(platform::MessageKind kind, bool ok_cancel) {
  switch (kind) {
    case platform::MessageKind::Warning: return GTK_MESSAGE_WARNING;
    case platform::MessageKind::Error: return GTK_MESSAGE_ERROR;
    case platform::MessageKind::Info: break;
  }
  return ok_cancel ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO;
}

// One alert() or confirm() of a page while its answer is outstanding.
struct ScriptDialog {
  WebKitScriptDialog* dialog;
  bool confirm;
  bool in_signal = true;        // still inside the script-dialog handler
  std::optional<bool> early;  // an answer that arrived before the handler returned
};

// An alert has no result to store, so only a confirm is written to.
void answer_script_dialog(WebKitScriptDialog* dialog, bool confirm, bool ok) {
  if (confirm) webkit_script_dialog_confirm_set_confirmed(dialog, ok);
}

// Returning TRUE tells WebKit the dialog is handled here, and the extra reference keeps it open
// and the page waiting until the answer. Other dialog types return FALSE and get WebKit's default.
gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
  const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
  if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
  auto& dialogs = *static_cast<platform::Dialogs*>(data);
  // Shared between this handler and the callback, as either may be the last to need it.
  auto pending = std::make_shared<ScriptDialog>(ScriptDialog{dialog, type == WEBKIT_SCRIPT_DIALOG_CONFIRM, true, std::nullopt});
  platform::MessageRequest request;
  request.message = webkit_script_dialog_get_message(dialog);
  request.kind = pending->confirm ? platform::MessageKind::Warning : platform::MessageKind::Info;
  request.ok_cancel = pending->confirm;
  // Taken before show_message, which may answer before it returns. Exactly one of the two paths
  // below drops it: the late callback or the early branch.
  webkit_script_dialog_ref(dialog);
  dialogs.show_message(request, [pending](bool ok) {
    if (pending->in_signal) {
      pending->early = ok;
      return;
    }
    // Answered later, from the message box's response: the page has waited, and closing lets it go on.
    answer_script_dialog(pending->dialog, pending->confirm, ok);
    webkit_script_dialog_close(pending->dialog);
    webkit_script_dialog_unref(pending->dialog);
  });
  // From here on a callback answers and closes the dialog itself instead of leaving its answer in
  // `early`.
  pending->in_signal = false;
  if (pending->early) {
    // Answered at once (a test answer): handled within the signal, which must not close the dialog itself.
    answer_script_dialog(dialog, pending->confirm, *pending->early);
    webkit_script_dialog_unref(dialog);
  }
  return TRUE;
}

}  // namespace

// A supplied `parent_` decides alone, even when it answers null. Otherwise the active toplevel is
// taken, popups such as menus being skipped, or null when no window of the program has the focus.
GtkWindow* GtkDialogs::parent() const {
  if (parent_) return parent_();
  GtkWindow* active = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next) {
    GtkWindow* window = GTK_WINDOW(w->data);
    if (gtk_window_get_window_type(window) == GTK_WINDOW_TOPLEVEL && gtk_window_is_active(window)) active = window;
  }
  // Frees only the list; the windows in it are not owned.
  g_list_free(windows);
  return active;
}

void GtkDialogs::choose(GtkFileChooserAction action, PathAnswer done) {
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(nullptr, parent(), action, nullptr, nullptr);
  // Start in the home folder rather than "Recent", where typing a path and pressing Return does nothing.
  if (const gchar* home = g_get_home_dir()) gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), home);
  // Modal only when there is a window to be modal to.
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), parent() != nullptr);
  // Freed by on_chooser_response, the only place that takes it back.
  auto* pending = new PathRequest{std::move(done)};
  g_signal_connect(dialog, "response", G_CALLBACK(on_chooser_response), pending);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

void GtkDialogs::choose_folder(PathAnswer done) { choose(GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, std::move(done)); }
void GtkDialogs::choose_file(PathAnswer done) { choose(GTK_FILE_CHOOSER_ACTION_OPEN, std::move(done)); }

void GtkDialogs::show_message(const platform::MessageRequest& request, ChoiceAnswer done) {
  // The message is passed as an argument to "%s", never as the format, so a percent sign in a
  // page's text is shown as it is.
  GtkWidget* dialog = gtk_message_dialog_new(
      parent(), static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      message_type(request.kind, request.ok_cancel), request.ok_cancel ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK, "%s",
      request.message.c_str());
  if (!request.title.empty()) gtk_window_set_title(GTK_WINDOW(dialog), request.title.c_str());
  // A destructive action is confirmed only by choosing OK: Return alone cancels.
  if (request.ok_cancel) gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  auto* pending = new ChoiceRequest{std::move(done), request.ok_cancel};
  g_signal_connect(dialog, "response", G_CALLBACK(on_message_response), pending);
  gtk_widget_show(dialog);
}

void route_script_dialogs(WebKitWebView* view, platform::Dialogs& dialogs) {
  g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), &dialogs);
}

}  // namespace velmora::gtk
