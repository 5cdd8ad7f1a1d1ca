#pragma once
// Builds the content-security policy sent with a document: the configured policy with every script hash added to
// its script-src directive.

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Parses `configured` into directives ("name value value; …"), adds "'self'" to script-src when it lacks it (a
// script-src directive is added when there is none), then appends `global_script_hashes` and `document_hashes` in
// order, skipping any source already present. Other directives are kept as they are. Directives are joined with
// "; " and sources with one blank.
std::string build_content_policy(std::string_view configured, const std::vector<std::string>& global_script_hashes,
                                 const std::vector<std::string>& document_hashes);

}  // namespace velmora
