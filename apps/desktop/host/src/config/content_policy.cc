/*
 * Rewrites a content-security policy so that its script-src directive also lists script hashes.
 * The text is parsed into directives in their written order, script-src is found or appended, the
 * new sources go in without repeats, and the whole is joined again.
 */
#include "config/content_policy.h"

#include <algorithm>
#include <sstream>

namespace velmora {
namespace {

struct Directive {
  std::string name;
  std::vector<std::string> sources;
};

std::vector<Directive> parse(std::string_view policy) {
  std::vector<Directive> directives;
  std::size_t start = 0;
  // With "a;b" the pieces end at 1 and 3, and start then becomes 4, past the size of 3, which ends
  // the loop.
  while (start <= policy.size()) {
    const auto end = std::min(policy.find(';', start), policy.size());
    std::istringstream words{std::string(policy.substr(start, end - start))};
    Directive directive;
    // A piece with no word in it, as between the semicolons of ";;", yields no name and is
    // dropped.
    if (words >> directive.name) {
      for (std::string source; words >> source;) directive.sources.push_back(source);
      directives.push_back(std::move(directive));
    }
    start = end + 1;
  }
  return directives;
}

void add_source(Directive& directive, const std::string& source) {
  if (std::find(directive.sources.begin(), directive.sources.end(), source) == directive.sources.end()) {
    directive.sources.push_back(source);
  }
}

}  // namespace

std::string build_content_policy(std::string_view configured, const std::vector<std::string>& global_script_hashes,
                                 const std::vector<std::string>& document_hashes) {
  auto directives = parse(configured);
  auto script_src = std::find_if(directives.begin(), directives.end(),
                                 [](const Directive& d) { return d.name == "script-src"; });
  if (script_src == directives.end()) {
    directives.push_back(Directive{"script-src", {}});
    // Appending may move the vector's storage, so the iterator has to be taken afresh.
    script_src = directives.end() - 1;
  }
  add_source(*script_src, "'self'");
  for (const auto& hash : global_script_hashes) add_source(*script_src, hash);
  for (const auto& hash : document_hashes) add_source(*script_src, hash);

  std::string policy;
  for (const auto& directive : directives) {
    if (!policy.empty()) policy += "; ";
    policy += directive.name;
    for (const auto& source : directive.sources) policy += " " + source;
  }
  return policy;
}

}  // namespace velmora
