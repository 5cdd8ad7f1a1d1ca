#pragma once
// The S3-compatible servers that CTest starts on loopback for the store tests (moto without authentication, Ceph
// radosgw checking every signature), and stores pointed at them. A server that was not started is a test failure,
// never a skip.

#include <string>
#include <string_view>

#include "records/result.h"
#include "store/r2_store.h"

namespace vault_sync::testing {

struct S3TestServer {
  std::string name;      // "moto" or "radosgw"
  std::string endpoint;  // "http://127.0.0.1:PORT"
  std::string access_key;
  std::string secret_key;
};

// The server CTest started under `name`, from the file its start script wrote. Failure text says how to start it.
Result<S3TestServer> started_server(std::string_view name);

// A store for `bucket` on `server`, signed with the server's credentials unless `secret_key` is given.
R2Store store_on(const S3TestServer& server, std::string bucket, StoreOptions options = {});
R2Store store_on(const S3TestServer& server, std::string bucket, std::string secret_key);
// A store whose requests go to `endpoint` (a loopback URL), for fake servers and proxies.
R2Store store_at(std::string_view endpoint, std::string bucket, StoreOptions options = {});

// Creates a new, empty bucket with a name unique to this process, beginning with `prefix`; returns the name.
Result<std::string> create_bucket(const S3TestServer& server, std::string_view prefix);

}  // namespace vault_sync::testing
