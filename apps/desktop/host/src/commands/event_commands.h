#pragma once
// The events service's platform command for the pages: "event.emit" {event, payload?, target?} sends an event to
// every window (or only to the window labelled `target`) through the shell; listening is done in the page.

#include "commands/command_table.h"

namespace velmora {

void add_event_commands(CommandTable& table);

}  // namespace velmora
