// Runs one sync pass of a vault against a bucket and reports its wall time and the process's peak memory, for the
// sync benchmark script (scripts/bench-sync.sh). Usage:
//   sync_pass_bench VAULT BUCKET KEY_HEX
// The store is pointed at the loopback test server named by VELMORA_TEST_S3_ENDPOINT, with the credentials in
// BENCH_ACCESS_KEY and BENCH_SECRET_KEY (default "test"). Prints one line:
//   seconds=<wall> cpu_seconds=<user + system> peak_rss_mb=<peak> uploaded=<n> downloaded=<n> in_flight_most=<n>
//   in_flight_last=<n>
// the last two being the most content requests that were out at once and the number the pass ended with.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sync/sync_engine.h"

int main(int argc, char** argv) {
  using namespace vault_sync;
  if (argc != 4 || std::string(argv[3]).size() != 64) {
    std::fprintf(stderr, "usage: %s VAULT BUCKET KEY_HEX(64)\n", argv[0]);
    return 2;
  }
  MasterKey key;
  for (int i = 0; i < 32; ++i) key.data()[i] = static_cast<std::uint8_t>(std::stoi(std::string(argv[3] + 2 * i, 2), nullptr, 16));
  const char* access = std::getenv("BENCH_ACCESS_KEY");
  const char* secret = std::getenv("BENCH_SECRET_KEY");
  const SyncEngine engine{R2Store("velmora-bench", argv[2], access ? access : "test", secret ? secret : "test"),
                          argv[1], std::nullopt, key};
  const auto start = std::chrono::steady_clock::now();
  auto result = sync_with_retry(engine);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!result) {
    std::fprintf(stderr, "pass failed: %s\n", result.error().display().c_str());
    return 1;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto cpu = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  std::printf("seconds=%.3f cpu_seconds=%.3f peak_rss_mb=%.1f uploaded=%llu downloaded=%llu in_flight_most=%zu "
              "in_flight_last=%zu\n",
              seconds, cpu(usage.ru_utime) + cpu(usage.ru_stime), usage.ru_maxrss / 1024.0,
              static_cast<unsigned long long>(result->uploaded), static_cast<unsigned long long>(result->downloaded),
              engine.store.request_slots().most_in_flight(), engine.store.request_slots().limit());
  return 0;
}
