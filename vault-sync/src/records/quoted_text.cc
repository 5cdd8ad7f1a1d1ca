#include "records/quoted_text.h"

namespace vault_sync {

std::size_t cut_point(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return text.size();
  std::size_t end = max_bytes;
  // Back to the start of a UTF-8 sequence: a continuation byte is 10xxxxxx.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return end;
}

std::string cut_note(std::size_t size) { return "\u2026 (" + std::to_string(size) + " bytes)"; }

std::string cut_text(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return std::string(text);
  return std::string(text.substr(0, cut_point(text, max_bytes))) + cut_note(text.size());
}

}  // namespace vault_sync
