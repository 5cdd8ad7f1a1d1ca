// A page's alert() and confirm() are shown through the program's dialogs, so that test answers and the native
// message boxes both reach them.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/fake/scripted_dialogs.h"
#include "platform/linux/display_for_test.h"
#include "platform/linux/gtk_dialogs.h"

namespace velmora::gtk {
namespace {

// Runs the main loop until the view's title is not empty (the page writes its answer there). The limit only ends a
// wait for a page that never answers: on a busy machine the view's first web process alone takes tens of seconds.
std::string wait_for_title(WebKitWebView* view) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (std::chrono::steady_clock::now() < deadline) {
    g_main_context_iteration(nullptr, FALSE);
    const char* title = webkit_web_view_get_title(view);
    if (title && *title) return title;
    g_usleep(2000);
  }
  return "";
}

// Answers every message box from the main loop a moment later, as a user would: OK for all but `cancel_at`.
class LaterDialogs : public platform::Dialogs {
 public:
  explicit LaterDialogs(int cancel_at) : cancel_at_(cancel_at) {}
  void choose_folder(PathAnswer done) override { done(std::nullopt); }
  void choose_file(PathAnswer done) override { done(std::nullopt); }
  void show_message(const platform::MessageRequest&, ChoiceAnswer done) override {
    const bool ok = count_++ != cancel_at_;
    g_timeout_add(
        20,
        [](gpointer data) -> gboolean {
          std::unique_ptr<std::function<void()>> answer(static_cast<std::function<void()>*>(data));
          (*answer)();
          return G_SOURCE_REMOVE;
        },
        new std::function<void()>([done = std::move(done), ok] { done(ok); }));
  }

 private:
  int cancel_at_;
  int count_ = 0;
};

const char* const kPage =
    "<script>alert('Saved.'); const a = confirm('Delete?'); const b = confirm('Really?');"
    "document.title = a + ',' + b;</script>";

// Loads the page in a fresh view whose alert() and confirm() go to `dialogs`; answers the title it ends with.
std::string run_page(platform::Dialogs& dialogs) {
  auto* view = WEBKIT_WEB_VIEW(g_object_ref_sink(webkit_web_view_new()));
  route_script_dialogs(view, dialogs);
  webkit_web_view_load_html(view, kPage, "about:blank");
  std::string title = wait_for_title(view);
  g_object_unref(view);
  return title;
}

TEST(ScriptDialogs, AnswersGivenAtOnceReachThePage) {
  ASSERT_TRUE(display_opened());
  fake::ScriptedDialogs dialogs;
  for (bool ok : {true, false, true}) dialogs.queue_choice(ok);
  EXPECT_EQ(run_page(dialogs), "false,true");
  EXPECT_EQ(dialogs.requests(), (std::vector<std::string>{"message: Saved.", "message: Delete?", "message: Really?"}));
}

TEST(ScriptDialogs, AnswersGivenLaterReachThePage) {
  ASSERT_TRUE(display_opened());
  LaterDialogs dialogs(/*cancel_at=*/2);
  EXPECT_EQ(run_page(dialogs), "true,false");
}

}  // namespace
}  // namespace velmora::gtk
