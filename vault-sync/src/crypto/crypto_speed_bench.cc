// Measures two speeds of the sync side's crypto for the sync benchmark (scripts/bench-sync.sh):
//   crypto_speed_bench hash FILE...   hashing as the scan does it (each file read whole, then its content hash);
//                                     prints "bytes=<n> seconds=<best of 5> gbps=<GB/s>"
//   crypto_speed_bench open MIB       opening a stored object of MIB MiB of random (incompressible) bytes against
//                                     opening its bare cipher payload; prints
//                                     "open_gbps=<GB/s> cipher_gbps=<GB/s> ratio=<open/cipher>"
// Each figure is the best of several runs, timed in processor time of this process, so that a machine busy with
// other work slows it as little as possible. Freed memory stays with the process between runs, so every run
// works in memory already mapped and the figures compare the work itself, not the cost of mapping fresh pages
// (which depends on the machine: under a hypervisor it can exceed the work).

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "crypto/blob.h"
#include "crypto/random.h"
#include "crypto/xchacha20poly1305.h"
#include "local/local_files.h"
#include "scan/content_hash.h"

namespace {

using namespace vault_sync;

double best_seconds(int runs, const std::function<void()>& work) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    const std::clock_t start = std::clock();
    work();
    best = std::min(best, static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC);
  }
  return best;
}

int hash_files(int count, char** files) {
  std::size_t bytes = 0;
  std::string last;
  const double seconds = best_seconds(5, [&] {
    bytes = 0;
    for (int i = 0; i < count; ++i) {
      auto read = read_local_file(files[i]);
      if (!read) {
        std::fprintf(stderr, "%s\n", read.error().display().c_str());
        std::exit(1);
      }
      bytes += read->size();
      last = content_hash(*read);
    }
  });
  std::printf("bytes=%zu seconds=%.4f gbps=%.3f\n", bytes, seconds, static_cast<double>(bytes) / seconds / 1e9);
  return 0;
}

int open_object(std::size_t mib) {
  MasterKey key;
  fill_random(key.span());
  std::vector<std::uint8_t> plaintext(mib << 20);
  fill_random(plaintext);
  auto object = encrypt_blob(key, plaintext);
  if (!object) return 1;
  const std::span<const std::uint8_t, kXChaChaNonceSize> nonce(object->data() + 1, kXChaChaNonceSize);
  // The raw cipher opens the same sealed payload without the format around it (it holds a gzip stream; opening
  // does not care).
  const std::span<const std::uint8_t> sealed = std::span<const std::uint8_t>(*object).subspan(1 + kXChaChaNonceSize);
  bool same = false;
  const double open_seconds = best_seconds(7, [&] {
    auto opened = decrypt_blob(key, *object);
    same = opened && *opened == plaintext;
  });
  if (!same) {
    std::fprintf(stderr, "opening did not give the plaintext back\n");
    return 1;
  }
  const double cipher_seconds = best_seconds(7, [&] {
    auto opened = xchacha20poly1305_open(key, nonce, sealed, {});
    if (!opened) std::exit(1);
  });
  const double size = static_cast<double>(plaintext.size());
  std::printf("open_gbps=%.3f cipher_gbps=%.3f ratio=%.3f\n", size / open_seconds / 1e9, size / cipher_seconds / 1e9,
              cipher_seconds / open_seconds);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "hash" && argc > 2) return hash_files(argc - 2, argv + 2);
  if (mode == "open" && argc == 3) return open_object(std::strtoul(argv[2], nullptr, 10));
  std::fprintf(stderr, "usage: %s hash FILE... | open MIB\n", argv[0]);
  return 2;
}
