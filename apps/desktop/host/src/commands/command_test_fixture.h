#pragma once
// Routes calls through both command tables of a fake application, as the shell does, and waits for the answer
// while playing the main thread's part (dialogs answer there). Header-only: test support stays out of the program.

#include <chrono>
#include <future>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "commands/command_router.h"
#include "commands/host_commands.h"
#include "commands/platform_commands.h"
#include "platform/fake/fake_app.h"

namespace velmora {

// Routes one call from `window` and waits up to 30 seconds for its answer, running what is posted to the main
// thread meanwhile.
inline CommandResult call_and_wait(const CommandRouter& router, fake::ManualMainThread& main_thread,
                                   const std::string& name, Json args,
                                   const std::string& window = kMainWindowLabel) {
  auto promise = std::make_shared<std::promise<CommandResult>>();
  auto answer = promise->get_future();
  router.route(CommandCall{window, name, std::move(args),
                           Responder([promise](CommandResult r) { promise->set_value(std::move(r)); })});
  for (int i = 0; i < 3000; ++i) {
    if (answer.wait_for(std::chrono::milliseconds(10)) == std::future_status::ready) return answer.get();
    main_thread.run_pending();
  }
  ADD_FAILURE() << name << " was not answered";
  return command_error("no answer");
}

// One fake application with its command tables: a test may hold several, each standing for a device.
struct RoutedFakeApp {
  CommandResult call(const std::string& name, Json args, const std::string& window = kMainWindowLabel) {
    return call_and_wait(router, app.main_thread, name, std::move(args), window);
  }

  fake::FakeApp app;
  const CommandTable platform = platform_command_table(app.handle);
  const CommandTable host = host_command_table();
  const CommandRouter router{app.handle, platform, host};
};

class CommandTestFixture : public ::testing::Test {
 protected:
  CommandResult call(const std::string& name, Json args, const std::string& window = kMainWindowLabel) {
    return routed_.call(name, std::move(args), window);
  }

  RoutedFakeApp routed_;
  fake::FakeApp& app_ = routed_.app;
  const CommandTable& platform_ = routed_.platform;
  const CommandTable& host_ = routed_.host;
  const CommandRouter& router_ = routed_.router;
};

}  // namespace velmora
