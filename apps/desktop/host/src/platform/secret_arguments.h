#pragma once
// Secret command arguments (a passphrase) must not outlive their use in the host's memory: the parsed argument
// payload that carried them is overwritten with zeros once the command has taken its own copy, and a payload that
// no command will ever read is overwritten whole.

#include <string>
#include <vector>

#include "platform/command_call.h"

namespace velmora {

// Overwrites with zeros, in place, every text anywhere in `value` (keys stay), and empties them.
void scrub_text_values(Json& value);

// Overwrites with zeros, in place, the texts under `keys` at the top level of `args`, when `args` is an object.
void scrub_secret_arguments(Json& args, const std::vector<std::string>& keys);

}  // namespace velmora
