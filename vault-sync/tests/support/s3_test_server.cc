#include "support/s3_test_server.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>

#include "store/signed_request.h"

#ifndef VELMORA_TEST_SERVER_DIR
#error "VELMORA_TEST_SERVER_DIR must name the folder where CTest starts the test servers"
#endif

namespace vault_sync::testing {

Result<S3TestServer> started_server(std::string_view name) {
  const std::string path = std::string(VELMORA_TEST_SERVER_DIR) + "/" + std::string(name) + "/server.conf";
  std::ifstream file(path);
  if (!file)
    return SyncError::store("the " + std::string(name) + " test server is not running (" + path +
                            " is missing): run the tests with ctest, which starts it");
  std::map<std::string, std::string> values;
  for (std::string line; std::getline(file, line);) {
    if (const auto eq = line.find('='); eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return S3TestServer{values["name"], values["endpoint"], values["access_key"], values["secret_key"]};
}

R2Store store_at(std::string_view endpoint, std::string bucket, StoreOptions options) {
  // The override is read while the store is built; do not leave it behind for other stores of this process.
  setenv(kTestEndpointVariable, std::string(endpoint).c_str(), 1);
  R2Store store("velmora-test", std::move(bucket), "test", "test", std::move(options));
  unsetenv(kTestEndpointVariable);
  return store;
}

R2Store store_on(const S3TestServer& server, std::string bucket, StoreOptions options) {
  setenv(kTestEndpointVariable, server.endpoint.c_str(), 1);
  R2Store store("velmora-test", std::move(bucket), server.access_key, server.secret_key, std::move(options));
  unsetenv(kTestEndpointVariable);
  return store;
}

R2Store store_on(const S3TestServer& server, std::string bucket, std::string secret_key) {
  setenv(kTestEndpointVariable, server.endpoint.c_str(), 1);
  R2Store store("velmora-test", std::move(bucket), server.access_key, std::move(secret_key));
  unsetenv(kTestEndpointVariable);
  return store;
}

Result<std::string> create_bucket(const S3TestServer& server, std::string_view prefix) {
  // The servers keep every bucket for the whole test run, in which process ids come round again: a name made from
  // the process id alone met a bucket an earlier test process had made ("HTTP 409"). Each process takes a random
  // token of its own instead, and counts its buckets after it.
  static const std::string process_token = [] {
    std::random_device random;
    char token[13];
    std::snprintf(token, sizeof token, "%06x%06x", random() & 0xFFFFFFu, random() & 0xFFFFFFu);
    return std::string(token);
  }();
  static std::atomic<int> counter{0};
  // At most 32 + 1 + 12 + 1 + a few digits: well under the 63 a bucket name may have, with room for a test to add
  // a word of its own (a "-missing" bucket).
  std::string name = std::string(prefix.substr(0, 32)) + "-" + process_token + "-" + std::to_string(counter.fetch_add(1));
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) c = '-';
  }
  const R2Store store = store_on(server, name);
  const std::string uri = "/" + name;
  // moto takes the region from the signature's scope ("auto") and then wants it named as the location too.
  const std::string configuration =
      server.name == "moto"
          ? "<CreateBucketConfiguration><LocationConstraint>auto</LocationConstraint></CreateBucketConfiguration>"
          : "";
  auto response = send_signed(
      store, {.method = "PUT",
              .canonical_uri = uri,
              .query = "",
              .body = std::span(reinterpret_cast<const std::uint8_t*>(configuration.data()), configuration.size()),
              .unsigned_headers = {}});
  if (!response) return std::move(response).error();
  if (response->status < 200 || response->status > 299)
    return SyncError::store("creating bucket " + name + " on " + server.name + ": HTTP " +
                            std::to_string(response->status));
  return name;
}

}  // namespace vault_sync::testing
