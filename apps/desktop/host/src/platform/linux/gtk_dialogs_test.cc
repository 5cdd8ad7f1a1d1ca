/*
 * Drives real GTK dialogs on the test display and answers them from code. Each test opens a
 * dialog, finds its widget among the program's windows, sends a response as a button would, and
 * runs the pending events before looking at the answer. Everything happens on one thread, so the
 * tests must pump the GTK loop themselves for a dialog to appear or an answer to arrive.
 */
#include "platform/linux/gtk_dialogs.h"

#include <optional>

#include <gtest/gtest.h>

#include "files/temp_dir_for_test.h"
#include "platform/linux/display_for_test.h"

namespace velmora::gtk {
namespace {

// Finds the open dialog of type `type` among the toplevel windows, after letting GTK show it.
GtkWidget* open_dialog(GType type) {
  // A busy machine may take seconds to show it; the limit only ends the wait for one that never comes.
  for (int i = 0; i < 4000; ++i) {
    while (gtk_events_pending()) gtk_main_iteration();
    GList* windows = gtk_window_list_toplevels();
    GtkWidget* found = nullptr;
    for (GList* w = windows; w; w = w->next) {
      // Visibility matters, as a toplevel can exist before it is shown or after it is hidden.
      if (G_TYPE_CHECK_INSTANCE_TYPE(w->data, type) && gtk_widget_get_visible(GTK_WIDGET(w->data))) {
        found = GTK_WIDGET(w->data);
      }
    }
    g_list_free(windows);
    if (found) return found;
    // 4000 rounds of 5 ms make the wait about 20 seconds at the least before giving up.
    g_usleep(5000);
  }
  return nullptr;
}

// Runs what is already queued and returns; it does not wait for events still to come.
void settle() {
  while (gtk_events_pending()) gtk_main_iteration();
}

class GtkDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(display_opened());
  }
  GtkDialogs dialogs;
};

TEST_F(GtkDialogsTest, AnOkCancelBoxAnswersTrueOnlyForOk) {
  struct Case {
    int response;
    bool ok;
  };
  // DELETE_EVENT is what closing the box by its window button sends, and it must count as a
  // refusal.
  for (const Case c : {Case{GTK_RESPONSE_OK, true}, Case{GTK_RESPONSE_CANCEL, false},
                       Case{GTK_RESPONSE_DELETE_EVENT, false}}) {
    // Optional, so that "not answered yet" differs from an answer of false.
    std::optional<bool> answer;
    dialogs.show_message({"Title", "Delete it?", platform::MessageKind::Warning, true},
                         [&](bool ok) { answer = ok; });
    GtkWidget* box = open_dialog(GTK_TYPE_MESSAGE_DIALOG);
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(box)), "Title");
    EXPECT_FALSE(answer.has_value()) << "answered only from the response";
    gtk_dialog_response(GTK_DIALOG(box), c.response);
    settle();
    EXPECT_EQ(answer, c.ok) << c.response;
  }
}

TEST_F(GtkDialogsTest, AnOkBoxAnswersTrueHoweverItCloses) {
  std::optional<bool> answer;
  dialogs.show_message({"", "Saved.", platform::MessageKind::Info, false}, [&](bool ok) { answer = ok; });
  GtkWidget* box = open_dialog(GTK_TYPE_MESSAGE_DIALOG);
  ASSERT_NE(box, nullptr);
  gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_DELETE_EVENT);
  settle();
  EXPECT_EQ(answer, true);
}

TEST_F(GtkDialogsTest, TheFolderChooserAnswersTheChosenFolderOrNothing) {
  files::TempDir tmp;
  tmp.write("My Vault/a.md", "");
  // The outer optional tells whether the callback ran, the inner one whether a path was chosen; a
  // cancelled chooser gives a set outer value holding nothing.
  std::optional<std::optional<std::string>> answer;
  dialogs.choose_folder([&](std::optional<std::string> path) { answer = std::move(path); });
  // Relies on the chooser being GTK's own dialog in this process; one drawn by a desktop portal
  // would not be among its windows.
  GtkWidget* chooser = open_dialog(GTK_TYPE_FILE_CHOOSER_DIALOG);
  ASSERT_NE(chooser, nullptr);
  // As a user does: open the folder, then press Select.
  ASSERT_TRUE(gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), (tmp / "My Vault").c_str()));
  // Waits up to 400 rounds of 5 ms, about 2 seconds. Accepting earlier could answer with the
  // folder the chooser started in.
  for (int i = 0; i < 400; ++i) {  // the chooser changes folder asynchronously
    settle();
    gchar* current = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(chooser));
    const bool there = current && tmp / "My Vault" == current;
    g_free(current);
    if (there) break;
    g_usleep(5000);
  }
  gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
  settle();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(*answer, tmp / "My Vault");

  // Cleared so that the check below proves the second callback ran, rather than seeing the first
  // answer again.
  answer.reset();
  dialogs.choose_file([&](std::optional<std::string> path) { answer = std::move(path); });
  chooser = open_dialog(GTK_TYPE_FILE_CHOOSER_DIALOG);
  ASSERT_NE(chooser, nullptr);
  gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
  settle();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(*answer, std::nullopt);
}

}  // namespace
}  // namespace velmora::gtk
