/*
 * Receives an encrypted object into a file and later decrypts it from there, or from memory.
 * FetchedObjectWriter borrows a descriptor and never closes it, while FetchedObject owns its file;
 * whether bytes_ has a value decides where it reads. File reads and writes pass explicit offsets,
 * so the descriptor's own position plays no part.
 */
#include "sync/fetched_object.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "crypto/blob.h"

namespace vault_sync {
namespace {

SyncError io_error(int err, const std::filesystem::path& path) {
  const std::error_code code(err, std::generic_category());
  return SyncError::io(code, code.message() + " (path: " + path.string() + ")");
}

}  // namespace

// The size comes from the member, since the parameter has been moved from by then. This relies on
// bytes_ being declared before size_.
FetchedObject::FetchedObject(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)), size_(bytes_->size()) {}

FetchedObject::FetchedObject(UniqueFd file, std::uint64_t size, std::filesystem::path shown)
    : file_(std::move(file)), size_(size), shown_(std::move(shown)) {}

// Fills all of `into` or fails; pread may return less than asked, so the loop continues after the
// part received.
Result<void> FetchedObject::read(std::uint64_t offset, std::span<std::uint8_t> into) const {
  while (!into.empty()) {
    const ssize_t n = ::pread(file_.get(), into.data(), into.size(), static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return io_error(errno, shown_);
    }
    if (n == 0) return io_error(EIO, shown_);  // shorter than what was written: someone cut it
    into = into.subspan(static_cast<std::size_t>(n));
    offset += static_cast<std::uint64_t>(n);
  }
  return {};
}

Result<void> FetchedObject::open_into(MasterKeyView key, const ByteSink& sink) const {
  if (bytes_) return decrypt_blob_into(key, *bytes_, sink);
  return decrypt_stored_object_into(
      key, size_, [this](std::uint64_t offset, std::span<std::uint8_t> into) { return read(offset, into); }, sink);
}

Result<std::vector<std::uint8_t>> FetchedObject::open_at_most(MasterKeyView key, std::size_t max_plaintext,
                                                              const SyncError& too_large) const {
  if (bytes_) return decrypt_blob_at_most(key, *bytes_, max_plaintext, too_large);
  std::vector<std::uint8_t> plaintext;
  // An error returned by this sink comes back through open_into, which is how `too_large` reaches
  // the caller.
  auto opened = open_into(key, [&](std::span<const std::uint8_t> piece) -> Result<void> {
    if (!append_within(plaintext, piece, max_plaintext)) return too_large;
    return {};
  });
  if (!opened) return std::move(opened).error();
  return plaintext;
}

Result<void> FetchedObjectWriter::restart() {
  if (::ftruncate(file_, 0) != 0) return io_error(errno, shown_);
  written_ = 0;
  return {};
}

Result<void> FetchedObjectWriter::take(std::span<const std::uint8_t> bytes) {
  const std::uint64_t end = written_ + bytes.size();
  // Asks only for growth past the longest length so far: after 100 claimed bytes and a restart, a
  // 120-byte piece claims 20. The claim precedes the write, so a refusal leaves file and counters
  // as they were.
  if (end > claimed_ && claim_) {
    if (auto claimed = claim_(end - claimed_); !claimed) return claimed;
    claimed_ = end;
  }
  while (!bytes.empty()) {
    const ssize_t n = ::pwrite(file_, bytes.data(), bytes.size(), static_cast<off_t>(written_));
    if (n < 0) {
      if (errno == EINTR) continue;
      return io_error(errno, shown_);
    }
    bytes = bytes.subspan(static_cast<std::size_t>(n));
    // Counts each partial write at once, because written_ is also the offset of the next one.
    written_ += static_cast<std::uint64_t>(n);
  }
  return {};
}

}  // namespace vault_sync
