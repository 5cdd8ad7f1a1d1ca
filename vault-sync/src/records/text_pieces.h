#pragma once
// A record's text handed on piece by piece, so that a large record (the sync state of a vault of many files) is
// written out without its whole text ever being in memory.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace vault_sync {

// Receives the next piece of a text, in order.
using TextPieces = std::function<void(std::string_view)>;

// Gathers a text as it is written and hands it on in pieces of about 64 KiB: writers append to `text()`, call
// `flush_if_full()` between items and `finish()` at the end.
class PieceBuffer {
 public:
  explicit PieceBuffer(const TextPieces& emit) : emit_(emit) {}
  PieceBuffer(const PieceBuffer&) = delete;
  PieceBuffer& operator=(const PieceBuffer&) = delete;

  std::string& text() { return text_; }
  void flush_if_full() {
    if (text_.size() >= kPieceBytes) flush();
  }
  void finish() {
    if (!text_.empty()) flush();
  }

 private:
  static constexpr std::size_t kPieceBytes = 64 * 1024;
  void flush() {
    emit_(text_);
    text_.clear();
  }
  const TextPieces& emit_;
  std::string text_;
};

// The whole text that `write` hands on, as one string.
template <class Write>
std::string whole_text(const Write& write) {
  std::string out;
  write([&](std::string_view piece) { out += piece; });
  return out;
}

}  // namespace vault_sync
