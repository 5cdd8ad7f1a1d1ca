// Measures what one page of a "content/" listing costs against a HEAD of one content object, the figure behind the
// pass's choice between the two (kHeadsPerListingPage). Usage:
//   listing_cost_bench BUCKET OBJECTS ROUNDS
// The store is pointed at the loopback test server named by VELMORA_TEST_S3_ENDPOINT (put a latency proxy in front
// of it to measure a distant bucket), with the credentials in BENCH_ACCESS_KEY and BENCH_SECRET_KEY (default
// "test"). The bucket gets OBJECTS small objects under "content/" (those missing are written first), then each
// round times the whole listing of "content/" and as many HEADs of keys that are not stored as a first upload
// would send, with the pass's requests in flight. Prints one line per round and one of the medians:
//   pages=<n> seconds_per_page=<s> seconds_per_head=<s> heads_per_page=<page time / HEAD time>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "store/concurrent_requests.h"
#include "store/listing.h"
#include "store/object_requests.h"

namespace {

using namespace vault_sync;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

[[noreturn]] void fail(const SyncError& error) {
  std::fprintf(stderr, "%s\n", error.display().c_str());
  std::exit(1);
}

std::string object_key(std::size_t i, const char* kind) {
  char text[64];
  std::snprintf(text, sizeof text, "content/sha256:%s-%08zu", kind, i);
  return text;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s BUCKET OBJECTS ROUNDS\n", argv[0]);
    return 2;
  }
  const std::size_t objects = std::stoul(argv[2]);
  const int rounds = std::stoi(argv[3]);
  const char* access = std::getenv("BENCH_ACCESS_KEY");
  const char* secret = std::getenv("BENCH_SECRET_KEY");
  const R2Store store("velmora-bench", argv[1], access ? access : "test", secret ? secret : "test");

  std::size_t listed = 0;
  if (auto complete = list_keys_under(store, "content/", [&](std::vector<std::string> keys) {
        listed += keys.size();
        return true;
      });
      !complete)
    fail(complete.error());
  if (listed < objects) {
    const std::vector<std::uint8_t> body(64, 'x');
    if (auto put = run_concurrently(objects - listed, store.requests_in_flight(),
                                    [&](std::size_t i) { return put_object(store, object_key(listed + i, "s"), body); });
        !put)
      fail(put.error());
  }

  std::vector<double> per_page, per_head;
  for (int round = 0; round < rounds; ++round) {
    std::size_t pages = 0;
    auto start = Clock::now();
    if (auto complete = list_keys_under(store, "content/", [&](std::vector<std::string>) {
          ++pages;
          return true;
        });
        !complete)
      fail(complete.error());
    per_page.push_back(seconds_since(start) / static_cast<double>(pages));

    const std::size_t heads = std::max<std::size_t>(objects, 200);
    start = Clock::now();
    if (auto asked = run_concurrently(heads, store.requests_in_flight(),
                                      [&](std::size_t i) -> Result<void> {
                                        auto head = head_object(store, object_key(i, "missing"));
                                        if (!head) return std::move(head).error();
                                        return {};
                                      });
        !asked)
      fail(asked.error());
    per_head.push_back(seconds_since(start) / static_cast<double>(heads));
    std::printf("round=%d pages=%zu seconds_per_page=%.4f seconds_per_head=%.5f heads_per_page=%.1f\n", round + 1,
                pages, per_page.back(), per_head.back(), per_page.back() / per_head.back());
  }
  std::printf("median seconds_per_page=%.4f seconds_per_head=%.5f heads_per_page=%.1f\n", median(per_page),
              median(per_head), median(per_page) / median(per_head));
  return 0;
}
