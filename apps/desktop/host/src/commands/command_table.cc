/*
 * Keeps commands in a map ordered by name, so names() lists them sorted, and builds the two texts
 * that answer a call no command runs for.
 */
#include "commands/command_table.h"

#include <cassert>

namespace velmora {

void CommandTable::add(CommandEntry entry) {
  // emplace takes both arguments by reference and the pair copies the key before it moves the
  // entry, so entry.name is still whole when read.
  const bool inserted = commands_.emplace(entry.name, std::move(entry)).second;
  assert(inserted && "command registered twice");
  (void)inserted;
}

const CommandEntry* CommandTable::find(std::string_view name) const {
  const auto it = commands_.find(name);
  return it == commands_.end() ? nullptr : &it->second;
}

std::vector<std::string> CommandTable::names() const {
  std::vector<std::string> names;
  for (const auto& [name, entry] : commands_) names.push_back(name);
  return names;
}

std::string command_not_found(std::string_view name) { return "Command " + std::string(name) + " not found"; }

std::string command_not_allowed(std::string_view name, std::string_view window_label) {
  return "Command " + std::string(name) + " not allowed in window " + std::string(window_label);
}

}  // namespace velmora
