/*
 * Runs the wrapper over scripted dialogs and checks both the answers and which calls get through.
 */
#include "services/test_dialog_answers.h"

#include <gtest/gtest.h>

#include "platform/fake/scripted_dialogs.h"

namespace velmora::services {
namespace {

TEST(TestDialogAnswers, QueuedAnswersComeFirstThenTheRealDialogIsShown) {
  fake::ScriptedDialogs real;
  real.queue_path("/real/choice");
  TestDialogAnswers dialogs(real);
  dialogs.queue_path("/tmp/new vault");
  // A queued cancellation uses up its turn: the file chooser below gets nullopt and real is not
  // asked.
  dialogs.queue_path(std::nullopt);
  dialogs.queue_choice(false);

  std::vector<std::optional<std::string>> paths;
  const auto record = [&](std::optional<std::string> p) { paths.push_back(std::move(p)); };
  dialogs.choose_folder(record);
  dialogs.choose_file(record);
  dialogs.choose_folder(record);
  EXPECT_EQ(paths, (std::vector<std::optional<std::string>>{"/tmp/new vault", std::nullopt, "/real/choice"}));

  std::vector<bool> choices;
  const platform::MessageRequest ask{"", "Delete?", platform::MessageKind::Warning, true};
  dialogs.show_message(ask, [&](bool ok) { choices.push_back(ok); });
  dialogs.show_message(ask, [&](bool ok) { choices.push_back(ok); });
  EXPECT_EQ(choices, (std::vector<bool>{false, false}));
  // Of five calls only the third chooser and the second message box reach real, each after its
  // queue has run empty.
  EXPECT_EQ(real.requests(), (std::vector<std::string>{"folder", "message: Delete?"}));
}

}  // namespace
}  // namespace velmora::services
