/*
 * Builds a WebKit context whose website data and cache live in folders named by the identifier,
 * and sets its scheme security and automation switch before any view can use it.
 */
#include "platform/linux/web_context.h"

namespace velmora::gtk {

WebKitWebContext* make_web_context(const std::string& identifier, bool automation) {
  gchar* data_dir = g_build_filename(g_get_user_data_dir(), identifier.c_str(), nullptr);
  gchar* cache_dir = g_build_filename(g_get_user_cache_dir(), identifier.c_str(), nullptr);
  WebKitWebsiteDataManager* data_manager = webkit_website_data_manager_new(
      "base-data-directory", data_dir, "base-cache-directory", cache_dir, nullptr);
  g_free(data_dir);
  g_free(cache_dir);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data_manager);
  // The context holds its own reference to the data manager, so the local one is dropped.
  g_object_unref(data_manager);

  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context),
                                                        "velmora");
  webkit_web_context_set_automation_allowed(context, automation ? TRUE : FALSE);
  return context;
}

}  // namespace velmora::gtk
