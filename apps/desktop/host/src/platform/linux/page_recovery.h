#pragma once
// A window whose page stops (its web process crashed or ran out of memory) would stay blank until the program is
// started again. Its page is loaded again instead, a few times (PageRestarts); a page that keeps stopping is left,
// and a shown window tells the user. Everything the notes hold is on disk already: saves are written as they
// happen, so a page loaded again reopens the vault as it is.

#include <string>

#include "platform/linux/shell_state.h"

namespace velmora::gtk {

// Watches `window`'s view; `uri` is the page it loads again.
void attach_page_recovery(ShellRuntime& runtime, ShellWindow& window, std::string uri);

}  // namespace velmora::gtk
