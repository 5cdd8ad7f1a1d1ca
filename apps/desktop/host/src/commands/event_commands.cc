/*
 * Registers one command that passes a page's event to the app's event service; the main and
 * floating windows may both call it, and it answers null.
 */
#include "commands/event_commands.h"

#include "config/window_labels.h"

namespace velmora {

void add_event_commands(CommandTable& table) {
  table.add(CommandEntry{
      "event.emit",
      RunMode::Synchronous,
      {kMainWindowLabel, kFloatingWindowLabel},
      [](const CommandContext& context, const Arguments& args) -> CommandResult {
        const auto event = args.text("event");
        // An absent payload is sent as null.
        const Json payload = args.has("payload") ? args.value("payload") : Json(nullptr);
        const auto target = args.has("target") ? args.text("target") : std::string();
        context.app.events().emit(event, payload, target);
        return Json(nullptr);
      }});
}

}  // namespace velmora
