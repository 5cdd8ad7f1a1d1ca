/*
 * Turns a SignedRequest into an HTTP request with an Authorization header and passes it to the
 * store's client. Payload hash, timestamps and content type are worked out once and used both for
 * the signature and for the headers, because the server rebuilds the signature from what it
 * receives. A store with a settings error sends nothing.
 */
#include "store/signed_request.h"

#include "store/sigv4.h"

namespace vault_sync {

Result<HttpResponse> send_signed(const R2Store& store, const SignedRequest& request) {
  if (store.settings_error()) return *store.settings_error();

  const AmzTimestamps timestamps = amz_timestamps();
  const std::string payload_hash =
      request.body ? sha256_hex(*request.body) : std::string(kEmptyPayloadHash);
  // A body that is present but empty still counts as a body: it gets a Content-Type, and that
  // header is then signed.
  const std::optional<std::string_view> content_type =
      request.body ? std::optional<std::string_view>(kObjectContentType) : std::nullopt;
  const std::string authorization = sign_request({.host = store.endpoint_host(),
                                                  .access_key_id = store.access_key_id(),
                                                  .secret_key = store.secret_key(),
                                                  .method = request.method,
                                                  .canonical_uri = request.canonical_uri,
                                                  .canonical_query = request.query,
                                                  .payload_hash = payload_hash,
                                                  .amz_date = timestamps.amz_date,
                                                  .date_stamp = timestamps.date_stamp,
                                                  .content_type = content_type});

  HttpRequest http;
  http.method = std::string(request.method);
  http.url = store.url_base() + std::string(request.canonical_uri);
  // The query is appended exactly as signed; encoding it again here would break the signature.
  if (!request.query.empty()) http.url += "?" + std::string(request.query);
  http.headers = {{"Authorization", authorization},
                  {"x-amz-date", timestamps.amz_date},
                  {"x-amz-content-sha256", payload_hash}};
  if (content_type) http.headers.emplace_back("Content-Type", std::string(*content_type));
  // Added after signing, so the signature doesn't cover them.
  for (const auto& header : request.unsigned_headers) http.headers.push_back(header);
  http.body = request.body;
  http.max_success_body = request.max_success_body;
  http.grant_body = request.grant_body;
  http.take_body = request.take_body;
  http.admit_body = request.admit_body;
  http.send_once = request.send_once;
  return store.client().send(http, store.cancel_signal());
}

}  // namespace vault_sync
