#pragma once
// Serving the embedded interface to the web views: from a request path to the file's bytes, content type and,
// for documents, the content-security policy.

#include <optional>
#include <string>
#include <string_view>

#include "config/embedded_file_table.h"
#include "records/result.h"

namespace velmora {

struct ServedAsset {
  std::string key;           // the rooted path that was served (after the fallback chain)
  std::string bytes;         // decompressed contents
  std::string content_type;
  std::optional<std::string> content_security_policy;  // only for keys ending in ".html"
};

// The key a request path is looked up under: one trailing "/" removed, percent-decoded, empty → "index.html",
// the leading "/" dropped, then rooted again ("/" + path).
std::string asset_key(std::string_view request_path);

// Serves `request_path`: looks up its key, then in turn the path + ".html", the path + "/index.html" and
// "index.html"; the first found is decompressed. A document (".html") carries the policy built from
// `configured_policy` and the table's hashes. Errors: "asset not found: <path>" when nothing in the chain exists
// (the path as looked up, without its leading "/"), or "embedded file is damaged: <key>".
vault_sync::Result<ServedAsset, std::string> serve_asset(const EmbeddedFileTable& table,
                                                        std::string_view configured_policy,
                                                        std::string_view request_path);

// Percent-decodes `text` ("%2F" → "/"); malformed escapes are kept as they are.
std::string percent_decode(std::string_view text);

}  // namespace velmora
