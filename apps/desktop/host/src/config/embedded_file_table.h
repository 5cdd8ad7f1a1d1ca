#pragma once
// The interface's files compiled into the program: one brotli stream per distinct content, found by rooted path
// ("/index.html", "/assets/…", "/fonts/…"), plus the content-policy hashes of the scripts. Read-only after
// construction and safe to read from any thread.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>


namespace velmora {

struct EmbeddedFile {
  std::string_view path;                  // rooted, "/" separators
  std::span<const std::uint8_t> brotli;   // one brotli stream holding the file; may be shared by several paths
  std::size_t raw_size = 0;               // size of the decompressed file
  std::string_view content_type;          // e.g. "text/javascript"
};

class EmbeddedFileTable {
 public:
  EmbeddedFileTable() = default;
  // `files` must refer to storage that outlives the table (the generated table points into the program image).
  // `global_script_hashes`: "'sha256-<base64>'" of every script file; `document_hashes`: the inline-script hashes
  // of each document, by rooted path.
  EmbeddedFileTable(std::vector<EmbeddedFile> files, std::vector<std::string> global_script_hashes,
                    std::map<std::string, std::vector<std::string>, std::less<>> document_hashes);

  // The file stored under exactly `key`, or nullptr.
  const EmbeddedFile* find(std::string_view key) const;
  const std::vector<EmbeddedFile>& files() const { return files_; }
  const std::vector<std::string>& global_script_hashes() const { return global_script_hashes_; }
  // The inline-script hashes of the document `key` (empty when it has none).
  const std::vector<std::string>& document_hashes(std::string_view key) const;

 private:
  std::vector<EmbeddedFile> files_;
  std::unordered_map<std::string_view, std::size_t> index_;
  std::vector<std::string> global_script_hashes_;
  std::map<std::string, std::vector<std::string>, std::less<>> document_hashes_;
};

// Decompresses `file`'s stream. Nothing when the stream is damaged or its size differs from the recorded one.
std::optional<std::string> decompress(const EmbeddedFile& file);

// The table generated from the interface's build output (defined by the build, linked into the program only).
EmbeddedFileTable make_embedded_file_table();

}  // namespace velmora
