#pragma once
// A stored object a pass fetched, still sealed. Its bytes lie in an unnamed file of the pass's spool folder,
// written as they arrive and read back piece by piece, so that an object of any size (a hostile answer of
// gigabytes included) takes no memory; only when the vault offers no spool folder are they held in memory. The
// file has no name and goes with the object. Move-only; used by one thread at a time.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "crypto/secret_bytes.h"
#include "local/unique_fd.h"
#include "records/byte_sink.h"
#include "records/result.h"

namespace vault_sync {

class FetchedObject {
 public:
  // The bytes, held in memory.
  explicit FetchedObject(std::vector<std::uint8_t> bytes);
  // The first `size` bytes of `file`; `shown` names the file's folder in read errors.
  FetchedObject(UniqueFd file, std::uint64_t size, std::filesystem::path shown);
  FetchedObject(FetchedObject&&) noexcept = default;
  FetchedObject& operator=(FetchedObject&&) noexcept = default;

  std::uint64_t size() const { return size_; }
  // Whether the bytes are held in memory (the vault offered no spool folder) rather than in a file.
  bool in_memory() const { return bytes_.has_value(); }

  // Opens the object under `key` and hands the plaintext to `sink` piece by piece, after the tag has verified
  // (decrypt_blob_into). Failures: the opening's SyncError::Crypto, a read's SyncError::Io, or the sink's error.
  Result<void> open_into(MasterKeyView key, const ByteSink& sink) const;
  // The plaintext in memory: `too_large` when it is longer than `max_plaintext` bytes, after holding no more than
  // that much of it. Otherwise the failures of `open_into`.
  Result<std::vector<std::uint8_t>> open_at_most(MasterKeyView key, std::size_t max_plaintext,
                                                 const SyncError& too_large) const;

 private:
  Result<void> read(std::uint64_t offset, std::span<std::uint8_t> into) const;

  std::optional<std::vector<std::uint8_t>> bytes_;
  UniqueFd file_;
  std::uint64_t size_ = 0;
  std::filesystem::path shown_;
};

// Receives an object's body into an unnamed spool file `file`, piece by piece, from its start again at every
// `restart`; errors are SyncError::Io naming `shown`. Before a piece makes the file longer than it has been, the
// growth is asked of `claim` (the spool's room), whose error ends the receiving unchanged. The file must stay open
// while the receiver is used.
class FetchedObjectWriter {
 public:
  using Claim = std::function<Result<void>(std::uint64_t bytes)>;
  FetchedObjectWriter(int file, std::filesystem::path shown, Claim claim = {})
      : file_(file), shown_(std::move(shown)), claim_(std::move(claim)) {}
  Result<void> restart();
  Result<void> take(std::span<const std::uint8_t> bytes);
  std::uint64_t written() const { return written_; }

 private:
  int file_;
  std::filesystem::path shown_;
  Claim claim_;
  std::uint64_t written_ = 0;
  std::uint64_t claimed_ = 0;  // the longest the file has been: a restart writes over what was claimed already
};

}  // namespace vault_sync
