#pragma once
// One file found by the local scan: the local side of the three-way plan.

#include <cstdint>
#include <string>

#include "records/utc_time.h"

namespace vault_sync {

// What tells a file apart from one put in its place since, or written again in place: its device and inode
// numbers, and its status-change time, which every write, rename onto the name or change of attributes moves to the
// present and which no tool can set back (tools that keep times, `cp -p` or an archive's extraction, set only the
// modification time).
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  UtcTime changed;

  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

struct LocalFileEntry {
  // Relative to the vault root, in the system's spelling as the listing gave it (not normalised). A plain string:
  // a vault of many files holds one entry per file through the whole plan.
  std::string path;
  std::string hash;            // "sha256:" + 64 lower-case hex digits
  std::uint64_t size = 0;
  // The modification time the scan found (full precision): with the size, what tells a later save apart.
  UtcTime modified;
  FileIdentity identity;

  friend bool operator==(const LocalFileEntry&, const LocalFileEntry&) = default;
};

}  // namespace vault_sync
