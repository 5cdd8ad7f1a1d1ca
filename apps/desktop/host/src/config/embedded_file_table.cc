/*
 * Holds the embedded files with an index from path to position, and unpacks single files on
 * request. Lookups match keys exactly and return pointers or references into the table, so these
 * last no longer than it does.
 */
#include "config/embedded_file_table.h"

#include <brotli/decode.h>

namespace velmora {

EmbeddedFileTable::EmbeddedFileTable(std::vector<EmbeddedFile> files, std::vector<std::string> global_script_hashes,
                                     std::map<std::string, std::vector<std::string>, std::less<>> document_hashes)
    : files_(std::move(files)),
      global_script_hashes_(std::move(global_script_hashes)),
      document_hashes_(std::move(document_hashes)) {
  // Positions, unlike pointers, stay right when the table is copied or moved. If a path occurs
  // twice, emplace keeps the first.
  for (std::size_t i = 0; i < files_.size(); ++i) index_.emplace(files_[i].path, i);
}

const EmbeddedFile* EmbeddedFileTable::find(std::string_view key) const {
  const auto it = index_.find(key);
  return it == index_.end() ? nullptr : &files_[it->second];
}

const std::vector<std::string>& EmbeddedFileTable::document_hashes(std::string_view key) const {
  // Static, so that the reference returned for an unknown document stays valid.
  static const std::vector<std::string> none;
  const auto it = document_hashes_.find(key);
  return it == document_hashes_.end() ? none : it->second;
}

std::optional<std::string> decompress(const EmbeddedFile& file) {
  std::string out(file.raw_size, '\0');
  std::size_t out_size = out.size();
  const auto status = BrotliDecoderDecompress(file.brotli.size(), file.brotli.data(), &out_size,
                                              reinterpret_cast<std::uint8_t*>(out.data()));
  // Contents longer than the buffer make the decoder fail, and shorter ones leave out_size below
  // the recorded size.
  if (status != BROTLI_DECODER_RESULT_SUCCESS || out_size != file.raw_size) {
    return std::nullopt;
  }
  return out;
}

}  // namespace velmora
