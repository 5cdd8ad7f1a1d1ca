#include "files/utf8_text.h"

#include "records/utf8.h"

namespace velmora::files {

namespace {

std::string_view without_byte_order_mark(std::string_view bytes) {
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  return bytes;
}

}  // namespace

std::string decode_utf8_lossy(std::string_view bytes) {
  return vault_sync::to_valid_utf8(without_byte_order_mark(bytes));
}

DecodedText decode_utf8_text(std::string bytes) {
  if (vault_sync::is_valid_utf8(bytes)) {
    if (std::string_view(bytes).starts_with(kByteOrderMark)) bytes.erase(0, kByteOrderMark.size());
    return {std::move(bytes), std::nullopt};
  }
  return {decode_utf8_lossy(bytes), utf8_trouble(bytes)};
}

std::optional<std::string> utf8_trouble(std::string_view bytes) {
  return vault_sync::describe_utf8_error(without_byte_order_mark(bytes));
}

std::size_t without_cut_sequence(std::string_view bytes) {
  const std::size_t size = bytes.size();
  // A sequence is at most four bytes long, so its lead byte lies within the last four.
  for (std::size_t back = 1; back <= 4 && back <= size; ++back) {
    const auto byte = static_cast<std::uint8_t>(bytes[size - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t wanted = byte >= 0xF8 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return back < wanted ? size - back : size;
  }
  return size;
}

}  // namespace velmora::files
