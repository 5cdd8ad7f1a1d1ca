#pragma once
// A second writer of a bucket that follows none of the pass's rules, for tests that need a remote state no
// well-behaved device would produce (a crafted manifest, a hostile object).

#include <map>
#include <string>
#include <vector>

#include "crypto/secret_bytes.h"
#include "records/manifest.h"
#include "records/result.h"
#include "store/listing.h"
#include "store/r2_store.h"

namespace vault_sync::testing {

// Writes `manifest` as the bucket's eight shards, sealed under `key`, and stores each of `contents` (content
// hash -> plaintext) as its content object. Failure: the first sealing or PUT error.
Result<void> put_raw_manifest(const R2Store& store, const Manifest& manifest, MasterKeyView key,
                              const std::map<std::string, std::string>& contents = {});

// Every object of the bucket as key -> etag, to tell whether anything was written or deleted.
std::map<std::string, std::string> bucket_objects(const R2Store& store);

}  // namespace vault_sync::testing
