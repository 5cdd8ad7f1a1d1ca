/*
 * Launches the default handler for a URI and returns GIO's error text on failure, copied before
 * the GError is freed.
 */
#include "platform/linux/gio_opener.h"

#include <gio/gio.h>

namespace velmora::gtk {

vault_sync::Result<void, std::string> GioOpener::open_uri(const std::string& uri) {
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) return {};
  std::string message = error ? error->message : "cannot open " + uri;
  if (error) g_error_free(error);
  return message;
}

}  // namespace velmora::gtk
