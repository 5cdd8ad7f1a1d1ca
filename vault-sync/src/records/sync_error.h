#pragma once
// The one error type of the sync side. Its display text is a contract: commands return it to the interface
// unchanged and the interface searches it ("crypto: ", "concurrent modification"), so no layer rewords it.

#include <cstddef>
#include <string>
#include <system_error>

#include "records/quoted_text.h"

namespace vault_sync {

// The most of a detail text an error keeps (cut_text): above the texts of well-formed values, and a bound on what
// an outside value that no quoting cut (a path a file operation names in its error, say) can make of it.
inline constexpr std::size_t kMaxErrorDetailBytes = 1024;

class SyncError {
 public:
  // The kinds, numbered in this order.
  enum Kind { Store, NotFound, Crypto, Manifest, Io, Json, ConcurrentModification };

  SyncError() = default;

  static SyncError store(std::string text) { return {Store, std::move(text), {}}; }
  // A store's answer with a status that is a failure (`status`, the HTTP status number, is in `text` too).
  static SyncError store_answer(int status, std::string text) {
    SyncError error{Store, std::move(text), {}};
    error.http_status_ = status;
    return error;
  }
  // `key` is the object key the store does not have.
  static SyncError not_found(std::string key) { return {NotFound, std::move(key), {}}; }
  static SyncError crypto(std::string text) { return {Crypto, std::move(text), {}}; }
  static SyncError manifest(std::string text) { return {Manifest, std::move(text), {}}; }
  // An operating-system I/O error: keeps its kind (for callers that treat "not found" specially) and its text.
  static SyncError io(std::error_code code, std::string text) { return {Io, std::move(text), code}; }
  // The operating system's own text for `code`.
  static SyncError io(std::error_code code) { return {Io, code.message(), code}; }
  static SyncError json(std::string text) { return {Json, std::move(text), {}}; }
  static SyncError concurrent_modification() { return {ConcurrentModification, {}, {}}; }

  Kind kind() const { return kind_; }
  // The carried text without the kind's prefix (empty for ConcurrentModification).
  const std::string& detail() const { return detail_; }
  // For Io: the operating-system error it came from; empty for the other kinds.
  std::error_code io_code() const { return io_code_; }
  // For Store: the HTTP status of the store's answer that it reports; 0 when it is not an answer's.
  int http_status() const { return http_status_; }
  bool is_io_not_found() const {
    return kind_ == Io && io_code_ == std::errc::no_such_file_or_directory;
  }

  // "store: …", "not found: …", "crypto: …", "manifest: …", "io: …", "json: …" or the fixed text of a lost race.
  std::string display() const;

  // Errors are equal when they say the same: an answer's status is part of its text already.
  friend bool operator==(const SyncError& a, const SyncError& b) {
    return a.kind_ == b.kind_ && a.detail_ == b.detail_ && a.io_code_ == b.io_code_;
  }

 private:
  SyncError(Kind kind, std::string detail, std::error_code code)
      : kind_(kind),
        detail_(detail.size() > kMaxErrorDetailBytes ? cut_text(detail, kMaxErrorDetailBytes) : std::move(detail)),
        io_code_(code) {}

  Kind kind_ = Store;
  std::string detail_;
  std::error_code io_code_;
  int http_status_ = 0;
};

}  // namespace vault_sync
