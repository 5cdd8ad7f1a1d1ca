/*
 * Answers web view requests for the embedded interface from memory. Registration passes the
 * context's address to WebKit, which gives it back to on_request with each request. There the URI
 * is checked before the lookup, and the request ends exactly once, either through fail() or with a
 * full response.
 */
#include "platform/linux/asset_scheme.h"

#include <libsoup/soup.h>

#include "config/asset_lookup.h"
#include "webview/navigation_rule.h"

namespace velmora::gtk {
namespace {

void fail(WebKitURISchemeRequest* request, const std::string& message) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, message.c_str());
  webkit_uri_scheme_request_finish_error(request, error);
  // The request does not take the error over, so it is freed here.
  g_error_free(error);
}

void on_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto& context = *static_cast<const AppContext*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  const char* path = webkit_uri_scheme_request_get_path(request);
  // A null URI is refused like a foreign one, and the message then names nothing.
  if (!uri || !is_embedded_uri(uri)) {
    fail(request, std::string("asset not found: ") + (uri ? uri : ""));
    return;
  }
  auto served = serve_asset(context.files, context.content_security_policy, path ? path : "");
  if (!served) {
    fail(request, served.error());
    return;
  }
  auto& asset = served.value();
  const gsize size = asset.bytes.size();
  // Copies the bytes, because WebKit may still read the stream after this function has returned
  // and the looked-up asset is gone.
  GBytes* bytes = g_bytes_new(asset.bytes.data(), size);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, asset.content_type.c_str());
  // Without the header as well, fetch() sees no content type.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", asset.content_type.c_str());
  if (asset.content_security_policy) {
    soup_message_headers_append(headers, "Content-Security-Policy", asset.content_security_policy->c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership of the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  // The request and the response hold their own references by now; these calls drop only the local
  // ones.
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

}  // namespace

void register_asset_scheme(WebKitWebContext* web_context, const AppContext& context) {
  // The cast only fits the untyped data pointer, as on_request reads the context as const. With no
  // destroy callback, WebKit never frees it.
  webkit_web_context_register_uri_scheme(web_context, "velmora", on_request, const_cast<AppContext*>(&context),
                                         nullptr);
}

}  // namespace velmora::gtk
