#pragma once
// Opens an address or a path with the system's default handler.

#include <string>

#include "records/result.h"

namespace velmora::platform {

class Opener {
 public:
  virtual ~Opener() = default;
  // Hands `uri` (an absolute URI such as "https://…", "mailto:…" or "file:///…") to the system's default
  // application for its scheme or content. Success means a handler was started; the error is the system's text
  // (for example when no application is registered). Does not check what kind of address it is: callers decide
  // which addresses may leave the program. Call from the main thread.
  virtual vault_sync::Result<void, std::string> open_uri(const std::string& uri) = 0;
};

}  // namespace velmora::platform
