/*
 * Turns a request path into the decompressed contents of an embedded file. The path is normalised
 * once, then up to four keys are tried in order, and the first hit is decompressed and copied into
 * a result that owns its data. Documents also get a policy built from the table's script hashes.
 * asset_key applies the same normalisation but gives just the first key, without consulting the
 * table.
 */
#include "config/asset_lookup.h"

#include "config/content_policy.h"

namespace velmora {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The request path in the form the fallback chain works on: no trailing "/", decoded, no leading "/".
std::string lookup_path(std::string_view request_path) {
  // The slash is cut before decoding, so an encoded one survives: "/docs%2F" becomes "docs/",
  // while "/docs/" becomes "docs".
  if (!request_path.empty() && request_path.back() == '/') request_path.remove_suffix(1);
  std::string path = percent_decode(request_path);
  if (path.empty()) return "index.html";
  if (path.front() == '/') path.erase(0, 1);
  return path;
}

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Two more characters must follow the percent sign; in "/100%" none do, so it is copied as it
    // stands.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hex_value(text[i + 1]);
      const int low = hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        // For "%2F" this is 2 * 16 + 15 = 47, the code of "/". Output is not decoded again, so
        // "%252F" ends as "%2F".
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

std::string asset_key(std::string_view request_path) { return "/" + lookup_path(request_path); }

vault_sync::Result<ServedAsset, std::string> serve_asset(const EmbeddedFileTable& table,
                                                        std::string_view configured_policy,
                                                        std::string_view request_path) {
  const std::string path = lookup_path(request_path);
  // For "/docs" the keys are "/docs", "/docs.html", "/docs/index.html" and "/index.html". The
  // order matters, because the last one matches whatever was asked.
  const std::string candidates[] = {"/" + path, "/" + path + ".html", "/" + path + "/index.html", "/index.html"};
  const EmbeddedFile* file = nullptr;
  for (const auto& key : candidates) {
    if ((file = table.find(key))) break;
  }
  if (!file) return std::string("asset not found: ") + path;

  auto bytes = decompress(*file);
  if (!bytes) return "embedded file is damaged: " + std::string(file->path);
  ServedAsset asset{std::string(file->path), std::move(*bytes), std::string(file->content_type), {}};
  // The test is on the key that was found, not the one requested, so "/about" served from
  // "/about.html" still gets a policy.
  if (ends_with(asset.key, ".html")) {
    asset.content_security_policy =
        build_content_policy(configured_policy, table.global_script_hashes(), table.document_hashes(asset.key));
  }
  return asset;
}

}  // namespace velmora
