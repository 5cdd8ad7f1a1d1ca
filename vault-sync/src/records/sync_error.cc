/*
 * Puts the kind's fixed prefix before the detail, which follows unchanged; a lost race has one
 * fixed text and leaves the detail out.
 */
#include "records/sync_error.h"

namespace vault_sync {

std::string SyncError::display() const {
  switch (kind_) {
    case Store: return "store: " + detail_;
    case NotFound: return "not found: " + detail_;
    case Crypto: return "crypto: " + detail_;
    case Manifest: return "manifest: " + detail_;
    case Io: return "io: " + detail_;
    case Json: return "json: " + detail_;
    case ConcurrentModification: return "concurrent modification \u2014 sync retried automatically";
  }
  return detail_;
}

}  // namespace vault_sync
