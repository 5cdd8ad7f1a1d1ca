#pragma once
// The vault's wrapped master key in `.velmora/sync.key`: opening it with the passphrase, and creating it on the
// first unlock of a vault. Blocking file work plus one or two key derivations on the caller's thread. Callers
// serialise calls for one vault (the host runs them on one thread); different vaults are independent.

#include <filesystem>
#include <string>
#include <string_view>

#include "crypto/secret_bytes.h"
#include "records/result.h"
#include "records/wrapped_key.h"

namespace vault_sync {

// `<vault>/.velmora/sync.key`.
std::filesystem::path sync_key_path(const std::filesystem::path& vault);

// Creates `<vault>/.velmora` when missing and writes `wrapped` to `sync.key` in its five-line text, owner-only and
// through a temporary file and a rename, replacing any earlier key file. Failure: the operating system's text;
// an earlier key file is then unchanged. (Joining a vault by pairing writes its key this way.)
Result<void, std::string> write_vault_key_file(const std::filesystem::path& vault, const WrappedKey& wrapped);

// Creates `<vault>/.velmora` when missing, then:
// - when `sync.key` exists (as a file or anything else), reads it and opens it with `passphrase`;
// - when it does not exist, makes a new master key, writes its wrapping to `sync.key` (owner-only, through a
//   temporary file and a rename) and opens that.
// Returns the 32-byte master key. Failure texts, passed to the interface as they are:
// - a file failure (creating the folder, asking for the key file's metadata other than "does not exist",
//   reading or writing it): the operating system's text, without path or prefix; an existing key file is never
//   replaced;
// - a key file that does not read as a wrapped key: the reader's message with its line and column;
// - the key operations' SyncError display text, for instance "crypto: decryption failed — wrong passphrase?".
Result<MasterKey, std::string> open_vault_master_key(const std::filesystem::path& vault, std::string_view passphrase);

}  // namespace vault_sync
