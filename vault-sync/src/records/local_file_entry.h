#pragma once
// One file found by the local scan: the local side of the three-way plan.

#include <cstdint>
#include <string>

#include "records/utc_time.h"

namespace vault_sync {

struct LocalFileEntry {
  // Relative to the vault root, in the system's spelling as the listing gave it (not normalised). A plain string:
  // a vault of many files holds one entry per file through the whole plan.
  std::string path;
  std::string hash;            // "sha256:" + 64 lower-case hex digits
  std::uint64_t size = 0;
  // The modification time the scan found (full precision): with the size, what tells a later save apart.
  UtcTime modified;

  friend bool operator==(const LocalFileEntry&, const LocalFileEntry&) = default;
};

}  // namespace vault_sync
