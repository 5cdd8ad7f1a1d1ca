#pragma once
// Opens addresses and paths with the desktop's default handlers through GIO (no xdg-open needed).

#include "platform/opener.h"

namespace velmora::gtk {

class GioOpener : public platform::Opener {
 public:
  // Errors are GIO's own texts, e.g. "No application is registered as handling this file".
  vault_sync::Result<void, std::string> open_uri(const std::string& uri) override;
};

}  // namespace velmora::gtk
