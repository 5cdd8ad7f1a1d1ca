#pragma once
// The application's constant configuration: identity, the two windows, the content policy and the embedded
// interface files. Built once at start-up on the configuration thread, then only read (from any thread).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "config/embedded_file_table.h"
#include "records/result.h"

namespace velmora {

struct SemanticVersion {
  std::uint64_t major = 0, minor = 0, patch = 0;
};

struct WindowSize {
  int width = 0, height = 0;
};

struct WindowConfig {
  std::string label;
  std::string document;  // the embedded document it loads, e.g. "index.html"
  std::string title;
  WindowSize size;
  std::optional<WindowSize> min_size;
  bool decorations = true;  // system frame and title bar
  bool resizable = true;
  bool transparent = false;
  bool always_on_top = false;
  bool skip_taskbar = false;
  bool visible = true;
  bool shadow = true;
  bool focus = true;
};

struct AppContext {
  std::string product_name;
  SemanticVersion version;
  std::string version_text;
  std::string identifier;  // names the per-user data and cache folders of the web views
  std::string description;
  std::string package_name;
  std::string author;
  std::vector<std::string> bundle_icons;
  std::string dev_url;  // a development build would load the interface from here; this build embeds it
  std::string content_security_policy;
  std::vector<WindowConfig> windows;
  EmbeddedFileTable files;

  // The window labelled `label`, or nullptr.
  const WindowConfig* window(const std::string& label) const;
};

// Parses "major.minor.patch" (digits only, no leading "+"/"-"); the error names the text.
vault_sync::Result<SemanticVersion, std::string> parse_semantic_version(const std::string& text);

// Assembles the configuration around `files`. Fails only if its own constants are malformed.
vault_sync::Result<AppContext, std::string> build_app_context(EmbeddedFileTable files);

}  // namespace velmora
