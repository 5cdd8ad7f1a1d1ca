#pragma once
// The vault as a whole: create one, tell whether a folder is one, open one to the interface's file service, and
// measure one. Each takes the vault folder's absolute path as the interface holds it. None keeps state of its own;
// the scope is the caller's. Safe to call from any thread.

#include <cstdint>
#include <string>
#include <string_view>

#include "files/file_scope.h"
#include "records/result.h"

namespace velmora::vault {

struct VaultSize {
  std::uint64_t bytes = 0;
  std::uint64_t files = 0;
};

// Grants the folder to `scope`, creates the vault's folders (with missing parents; existing ones are fine) and
// writes each default file where no file of that name exists yet, so an existing vault keeps its state. Fails with
// the grant's refusal (nothing created; e.g. for an empty or relative path) or with the system's message of the
// first folder or file that fails; what was created before stays.
vault_sync::Result<void, std::string> init_vault(files::FileScope& scope, std::string_view path);

// Whether `<path>/.velmora/workspace.json` exists (links followed; a folder of that name counts). False for an
// empty or relative path.
bool check_vault(std::string_view path);

// Grants an existing folder to `scope`. False, granting nothing, when the path is empty, relative or missing, or
// the grant is refused.
bool open_vault_scope(files::FileScope& scope, std::string_view path);

// The number and total size of the files below `path`, links followed. A folder reached twice (through a link,
// or a link cycle) is walked once, and no folder deeper than a vault path may go (vault_sync::kMaxVaultPathDepth)
// is entered, so no tree, however deep or looped, can stop the walk. Unreadable folders and entries count nothing; a dangling
// link counts as one file of 0 bytes. Zero for an empty, relative or missing path.
VaultSize vault_size(std::string_view path);

}  // namespace velmora::vault
