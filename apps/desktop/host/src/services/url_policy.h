#pragma once
// Which addresses the URL opener may hand to the system: web pages and mail and telephone links only. Anything
// else (file:, javascript:, custom schemes that start programs) stays inside the program.

#include <optional>
#include <string>
#include <string_view>

namespace velmora::services {

// The address to open when `url` is an absolute "http://", "https://", "mailto:" or "tel:" address (the scheme
// compared without regard to case), with surrounding blanks and control characters trimmed as a URL parser
// does; nullopt otherwise, also for any control character or blank left inside it and for a web address
// without a host.
std::optional<std::string> allowed_open_url(std::string_view url);

}  // namespace velmora::services
