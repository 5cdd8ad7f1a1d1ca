/*
 * Builds the fixed application configuration in memory and returns it by value. The identity
 * fields come first; the version text is then run through the parser, and a parse error ends the
 * build before any window is described. The two windows are appended next, main before floating,
 * and the file table is moved in last. Window fields that are not set here keep the defaults of
 * their struct.
 */
#include "config/app_context.h"

#include <charconv>

#include "config/window_labels.h"

namespace velmora {

// The result points into `windows`, so it holds only while this context lives and that vector is
// left unchanged.
const WindowConfig* AppContext::window(const std::string& label) const {
  for (const auto& w : windows) {
    if (w.label == label) return &w;
  }
  return nullptr;
}

vault_sync::Result<SemanticVersion, std::string> parse_semantic_version(const std::string& text) {
  SemanticVersion version;
  std::uint64_t* parts[] = {&version.major, &version.minor, &version.patch};
  const char* at = text.data();
  const char* end = text.data() + text.size();
  for (std::size_t i = 0; i < 3; ++i) {
    // Requiring a digit at the start of each part refuses "1..2", "-1.0.0" and a text that ends
    // after a dot.
    if (at == end || *at < '0' || *at > '9') return "invalid version: " + text;
    const auto [next, ec] = std::from_chars(at, end, *parts[i]);
    // A digit is already assured here, so what can still fail is a number too large for 64 bits,
    // such as 18446744073709551616.
    if (ec != std::errc()) return "invalid version: " + text;
    at = next;
    if (i < 2) {
      if (at == end || *at != '.') return "invalid version: " + text;
      ++at;
    }
  }
  if (at != end) return "invalid version: " + text;
  return version;
}

vault_sync::Result<AppContext, std::string> build_app_context(EmbeddedFileTable files) {
  AppContext context;
  context.product_name = "Velmora";
  context.version_text = "0.1.0";
  auto version = parse_semantic_version(context.version_text);
  if (!version) return std::string(version.error());
  context.version = *version;
  context.identifier = "com.orvane.velmora-app";
  context.description = "Velmora — a local-first knowledge management and productivity app";
  context.package_name = "velmora-app";
  context.author = "Orvane";
  context.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                          "icons/icon.ico"};
  context.dev_url = "http://localhost:1420/";
  context.content_security_policy = "default-src 'self'; script-src 'self'";

  WindowConfig main;
  main.label = kMainWindowLabel;
  main.document = "index.html";
  main.title = "Velmora";
  main.size = {1100, 700};
  main.min_size = WindowSize{760, 500};
  main.decorations = false;  // the interface draws its own title bar
  context.windows.push_back(main);

  WindowConfig floating;
  floating.label = kFloatingWindowLabel;
  floating.document = "index.html";
  floating.title = "";
  floating.size = {56, 56};
  floating.decorations = false;
  floating.resizable = false;
  floating.transparent = true;
  floating.always_on_top = true;
  floating.skip_taskbar = true;
  floating.visible = false;
  floating.shadow = false;
  context.windows.push_back(floating);

  // The table's index holds views of path text stored outside the table, so they stay valid across
  // this move.
  context.files = std::move(files);
  return context;
}

}  // namespace velmora
