/*
 * Cuts a text by walking from one "\n" to the next, storing for each line two views that differ
 * only in the terminator.
 */
#include "merge/text_lines.h"

namespace vault_sync {

std::vector<TextLine> split_lines(std::string_view text) {
  std::vector<TextLine> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t feed = text.find('\n', start);
    const std::size_t end = feed == std::string_view::npos ? text.size() : feed + 1;
    std::string_view whole = text.substr(start, end - start);
    std::string_view content = whole;
    if (feed != std::string_view::npos) {
      content.remove_suffix(1);
      // Takes off one "\r" at most: "a\r\r\n" has the content "a\r".
      if (!content.empty() && content.back() == '\r') content.remove_suffix(1);
    }
    lines.push_back({content, whole});
    start = end;
  }
  return lines;
}

}  // namespace vault_sync
