/*
 * Ties global shortcuts to callbacks through keybinder, and answers with a text where the display
 * is not X11 or the key is refused. Each callback lives on the heap, owned by bound_, while
 * keybinder gets only a raw pointer to it. A binding is therefore taken out of keybinder before
 * its map entry goes.
 */
#include "platform/linux/keybinder_shortcuts.h"

#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#include <keybinder.h>

namespace velmora::gtk {
namespace {

void on_key(const char*, void* data) { (*static_cast<std::function<void()>*>(data))(); }

bool display_is_x11() {
#ifdef GDK_WINDOWING_X11
  GdkDisplay* display = gdk_display_get_default();
  return display != nullptr && GDK_IS_X11_DISPLAY(display);
#else
  return false;
#endif
}

}  // namespace

KeybinderShortcuts::~KeybinderShortcuts() {
  for (const auto& [accelerator, callback] : bound_) keybinder_unbind(accelerator.c_str(), on_key);
}

vault_sync::Result<void, std::string> KeybinderShortcuts::bind(const std::string& accelerator,
                                                               std::function<void()> on_press) {
  // Comes before any keybinder call, since that library works through X11.
  if (!display_is_x11()) {
    return std::string("global shortcuts need an X11 display; this display server does not offer them");
  }
  if (!initialised_) {
    keybinder_init();
    // In the default ("cooked") mode Shift is taken as consumed by the key, so Ctrl+Shift+letter never matches
    // while one of our own windows has the focus.
    keybinder_set_use_cooked_accelerators(FALSE);
    initialised_ = true;
  }
  if (!keybinder_supported()) return std::string("global shortcuts are not supported on this display");
  // Replaces an earlier binding; if the new one is then refused, the accelerator stays unbound.
  unbind(accelerator);
  auto callback = std::make_unique<std::function<void()>>(std::move(on_press));
  if (!keybinder_bind(accelerator.c_str(), on_key, callback.get())) {
    return "cannot bind the global shortcut " + accelerator + ": the key may be held by another program";
  }
  // Moving the unique_ptr leaves the function at the same address, so keybinder's pointer stays
  // valid.
  bound_[accelerator] = std::move(callback);
  return {};
}

void KeybinderShortcuts::unbind(const std::string& accelerator) {
  const auto it = bound_.find(accelerator);
  if (it == bound_.end()) return;
  keybinder_unbind(accelerator.c_str(), on_key);
  bound_.erase(it);
}

}  // namespace velmora::gtk
