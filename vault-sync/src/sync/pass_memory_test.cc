// The memory a pass takes over a few large files, uploaded and downloaded several at a time, over many notes when
// another device changed one of them, and when the bucket serves hostile objects: a content object that expands a
// thousandfold, a manifest shard that opens to more than any vault needs, an answer body without end. Each pass
// runs in a child process (the sync benchmark's pass runner), and the test asserts the child's peak resident
// memory as the kernel counts it. No timing is measured.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <zlib.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "crypto/blob.h"
#include "crypto/random.h"
#include "crypto/xchacha20poly1305.h"
#include "manifest/remote_manifest.h"
#include "store/object_requests.h"
#include "support/fault_proxy.h"
#include "support/raw_bucket.h"
#include "support/moto_bucket_test.h"
#include "support/temp_vault.h"

extern char** environ;

namespace vault_sync {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMiB = 1024 * 1024;

// A gzip member of `size` zero bytes, made piece by piece: a few hundred KiB that open to `size`.
std::vector<std::uint8_t> gzip_of_zeros(std::size_t size) {
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
  const std::vector<std::uint8_t> zeros(kMiB, 0);
  std::vector<std::uint8_t> out, buffer(64 * 1024);
  for (std::size_t fed = 0; fed < size;) {
    const std::size_t piece = std::min(zeros.size(), size - fed);
    fed += piece;
    const int flush = fed == size ? Z_FINISH : Z_NO_FLUSH;
    stream.next_in = const_cast<Bytef*>(zeros.data());
    stream.avail_in = static_cast<uInt>(piece);
    int code = Z_OK;
    do {
      stream.next_out = buffer.data();
      stream.avail_out = static_cast<uInt>(buffer.size());
      code = deflate(&stream, flush);
      out.insert(out.end(), buffer.data(), buffer.data() + (buffer.size() - stream.avail_out));
    } while (stream.avail_out == 0 || (flush == Z_FINISH && code != Z_STREAM_END));
  }
  deflateEnd(&stream);
  return out;
}

// A stored object of the compressed form whose payload is `gzip`, sealed under `key`.
std::vector<std::uint8_t> sealed_gzip(const MasterKey& key, const std::vector<std::uint8_t>& gzip) {
  std::array<std::uint8_t, kXChaChaNonceSize> nonce;
  fill_random(nonce);
  std::vector<std::uint8_t> object(1 + nonce.size() + gzip.size() + kXChaChaTagSize);
  object[0] = kBlobVersionGzip;
  std::copy(nonce.begin(), nonce.end(), object.begin() + 1);
  xchacha20poly1305_seal(key, nonce, gzip, {}, std::span(object).subspan(1 + nonce.size()));
  return object;
}

struct ChildPass {
  int exit_code = -1;
  std::string output;  // standard output and error
  double peak_mib = 0;
};

// Runs one pass of `vault` in a child process against `endpoint` and waits for it.
ChildPass run_child_pass(const fs::path& vault, const std::string& bucket, const MasterKey& key,
                         const std::string& endpoint, const fs::path& output_file) {
  std::string key_hex;
  for (const std::uint8_t b : key.span()) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", b);
    key_hex += pair;
  }
  std::vector<std::string> env_text{std::string(kTestEndpointVariable) + "=" + endpoint};
  for (char** e = environ; *e != nullptr; ++e)
    if (!std::string_view(*e).starts_with(kTestEndpointVariable)) env_text.emplace_back(*e);
  std::vector<char*> env;
  for (auto& text : env_text) env.push_back(text.data());
  env.push_back(nullptr);
  std::string program = VELMORA_SYNC_PASS_BENCH, vault_text = vault.string(), bucket_text = bucket;
  char* argv[] = {program.data(), vault_text.data(), bucket_text.data(), key_hex.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  ChildPass run;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, env.data());
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(spawned, 0) << program;
  if (spawned != 0) return run;
  int status = 0;
  rusage usage{};
  // Generous: a pass that has not ended by then waits for something that never comes.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  bool ended = false;
  while (!ended && std::chrono::steady_clock::now() < limit) {
    ended = wait4(pid, &status, WNOHANG, &usage) == pid;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!ended) {
    ADD_FAILURE() << "the pass did not end";
    kill(pid, SIGKILL);
    wait4(pid, &status, 0, &usage);
  }
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.peak_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;  // KiB on Linux
  std::ifstream in(output_file);
  run.output.assign(std::istreambuf_iterator<char>(in), {});
  return run;
}

class PassMemoryOnMoto : public testing::MotoBucketTest {
 protected:
  ChildPass pass(const std::string& endpoint) {
    ChildPass run = run_child_pass(root_.path("vault"), bucket_, key_, endpoint, root_.path("child-output.txt"));
    RecordProperty("peak_mib", std::to_string(run.peak_mib));
    std::printf("peak resident memory of the pass: %.1f MiB\n", run.peak_mib);
    return run;
  }

  testing::TempVault root_;
};

TEST_F(PassMemoryOnMoto, AFewLargeFilesGoUpAndComeDownWithinTheBound) {
  // Incompressible files, more of them than fit the bytes that transfers may hold at once.
  constexpr std::size_t kFileSize = 16 * kMiB;
  constexpr int kFileCount = 5;
  constexpr double kBoundMiB = 64.0 + 3.0 * kFileSize / kMiB;
  std::vector<std::uint8_t> bytes(kFileSize);
  for (int i = 0; i < kFileCount; ++i) {
    fill_random(bytes);
    root_.write("vault/attachments/large-" + std::to_string(i) + ".bin",
                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }

  const ChildPass up = pass(server_.endpoint);
  ASSERT_EQ(up.exit_code, 0) << up.output;
  EXPECT_NE(up.output.find("uploaded=" + std::to_string(kFileCount)), std::string::npos) << up.output;
  EXPECT_LT(up.peak_mib, kBoundMiB) << "peak resident memory of the first upload, MiB";

  fs::create_directories(root_.path("joining"));
  const ChildPass down =
      run_child_pass(root_.path("joining"), bucket_, key_, server_.endpoint, root_.path("child-output.txt"));
  std::printf("peak resident memory of the download: %.1f MiB\n", down.peak_mib);
  ASSERT_EQ(down.exit_code, 0) << down.output;
  EXPECT_NE(down.output.find("downloaded=" + std::to_string(kFileCount)), std::string::npos) << down.output;
  EXPECT_LT(down.peak_mib, kBoundMiB) << "peak resident memory of the first download, MiB";
  for (int i = 0; i < kFileCount; ++i)
    EXPECT_EQ(fs::file_size(root_.path("joining/attachments/large-" + std::to_string(i) + ".bin")), kFileSize);
}

TEST_F(PassMemoryOnMoto, TheReceivingDevicesPassHoldsOfTheBucketsManifestOnlyTheShardsThatChanged) {
  // Many notes of one content (stored once), so that the manifest is most of a pass's memory, on two devices that
  // both hold them; then one note edited on the first, and the second's pass that brings it.
  constexpr int kNotes = 50'000;
  const std::array<const char*, 4> folders{"notes", "sparks", "projects", "daily-logs"};
  for (const char* vault : {"vault", "receiving"})
    for (int i = 0; i < kNotes; ++i)
      root_.write(std::string(vault) + "/" + folders[i % 4] + "/note-" + std::to_string(i) + ".md",
                  "---\ntitle: a note\n---\nthe same words in every note\n");
  const auto receiving = [&] {
    const ChildPass run =
        run_child_pass(root_.path("receiving"), bucket_, key_, server_.endpoint, root_.path("child-output.txt"));
    std::printf("peak resident memory of the receiving device's pass: %.1f MiB\n", run.peak_mib);
    return run;
  };
  const ChildPass up = pass(server_.endpoint);
  ASSERT_EQ(up.exit_code, 0) << up.output;
  const ChildPass joined = receiving();
  ASSERT_EQ(joined.exit_code, 0) << joined.output;
  const ChildPass quiet = receiving();
  ASSERT_EQ(quiet.exit_code, 0) << quiet.output;

  root_.write("vault/notes/note-0.md", "---\ntitle: a note\n---\nedited on the first device\n");
  const ChildPass edited = pass(server_.endpoint);
  ASSERT_EQ(edited.exit_code, 0) << edited.output;
  // The pass prints its counts as "name=n" words, the last at the line's end.
  const auto counted = [](const std::string& output, const std::string& count) {
    return std::regex_search(output, std::regex("(^| )" + count + "($|\\s)"));
  };
  EXPECT_TRUE(counted(edited.output, "uploaded=1")) << edited.output;
  const ChildPass received = receiving();
  ASSERT_EQ(received.exit_code, 0) << received.output;
  EXPECT_TRUE(counted(received.output, "downloaded=1")) << received.output;
  std::ifstream note(root_.path("receiving/notes/note-0.md"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(note), {}),
            "---\ntitle: a note\n---\nedited on the first device\n");

  // Holding the bucket's whole manifest beside the base would take about as much again as the base (over 20 MiB
  // here); one shard of eight takes a few.
  EXPECT_LT(received.peak_mib, quiet.peak_mib + 8.0) << "peak resident memory of the receiving pass, MiB";
  EXPECT_LT(received.peak_mib, 64.0 + 3 * 1.0) << "peak resident memory of the receiving pass, MiB";
}

TEST_F(PassMemoryOnMoto, AContentObjectThatExpandsAThousandfoldIsWrittenInBoundedMemory) {
  constexpr std::size_t kPlaintext = 256 * kMiB;
  const std::string hash = "sha256:" + std::string(64, '0');
  const auto object = sealed_gzip(key_, gzip_of_zeros(kPlaintext));
  ASSERT_LT(object.size(), kMiB);
  Manifest manifest;
  manifest.files["bomb"] = ManifestEntry{"attachments/bomb.bin", Zone::Mutable, hash, UtcTime::now(), "peer", 1};
  ASSERT_TRUE(testing::put_raw_manifest(store(), manifest, key_));
  ASSERT_TRUE(put_object(store(), "content/" + hash, object));

  const ChildPass run = pass(server_.endpoint);
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find("downloaded=1"), std::string::npos) << run.output;
  EXPECT_EQ(fs::file_size(root_.path("vault/attachments/bomb.bin")), kPlaintext);
  EXPECT_LT(run.peak_mib, 48.0) << "peak resident memory of the pass, MiB";
}

TEST_F(PassMemoryOnMoto, AShardThatOpensTooLargeEndsThePassInBoundedMemory) {
  ASSERT_TRUE(put_object(store(), manifest_shard_key(0), sealed_gzip(key_, gzip_of_zeros(512 * kMiB))));
  const ChildPass run = pass(server_.endpoint);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.output, "pass failed: manifest: shard manifests/m0 opens to more than 64 MiB\n");
  EXPECT_LT(run.peak_mib, 100.0) << "peak resident memory of the pass, MiB";
}

TEST_F(PassMemoryOnMoto, AnAnswerBodyWithoutEndEndsThePassInBoundedMemory) {
  testing::FaultProxy proxy(server_.endpoint);
  proxy.script(testing::Fault::flood("/" + bucket_ + "/manifests/m0", 1024 * kMiB));
  const ChildPass run = pass(proxy.endpoint());
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.output, "pass failed: store: response body over 64 MiB: GET /manifests/m0\n");
  EXPECT_LT(run.peak_mib, 100.0) << "peak resident memory of the pass, MiB";
}

TEST_F(PassMemoryOnMoto, LargeShardBodiesEndThePassWithTheErrorOfReadingThemInTurn) {
  // Shard bodies that do not fit beside each other in the shards' budget, with and without a stated length: the
  // pass ends with the error that reading the shards one after another gives, never waiting for room.
  const std::string shards = "/" + bucket_ + "/manifests/m";
  // Each answers every read of its shard: a shard may be asked for again.
  const auto always = [](testing::Fault fault) {
    fault.times = 100;
    return fault;
  };
  const struct {
    const char* what;
    std::vector<testing::Fault> faults;
    std::string output;
  } cases[] = {
      {"two shards of 40 MiB",
       {always(testing::Fault::flood(shards + "3", 40 * kMiB)), always(testing::Fault::flood(shards + "4", 40 * kMiB))},
       "pass failed: crypto: decryption failed \u2014 data corrupted or wrong key\n"},
      {"a body without a length past the budget beside a large one",
       {always(testing::Fault::flood_without_length(shards + "4", 200 * kMiB)),
        always(testing::Fault::flood(shards + "5", 40 * kMiB))},
       "pass failed: store: response body over 64 MiB: GET /manifests/m4\n"},
  };
  for (const auto& c : cases) {
    testing::FaultProxy proxy(server_.endpoint);
    for (const auto& fault : c.faults) proxy.script(fault);
    const ChildPass run = pass(proxy.endpoint());
    EXPECT_EQ(run.exit_code, 1) << c.what;
    EXPECT_EQ(run.output, c.output) << c.what;
    EXPECT_LT(run.peak_mib, 150.0) << c.what << ": peak resident memory of the pass, MiB";
  }
}

TEST_F(PassMemoryOnMoto, AContentAnswerOfAGibibyteGoesThroughTheSpoolInBoundedMemory) {
  // The bucket answers a content object's read with a body of 1 GiB (of bytes that do not open): it is held in
  // the pass's spool folder, never in memory, and the pass fails on opening it, leaving no spool file behind.
  const std::string hash = "sha256:" + std::string(64, '1');
  Manifest manifest;
  manifest.files["big"] = ManifestEntry{"attachments/big.bin", Zone::Mutable, hash, UtcTime::now(), "peer", 1};
  ASSERT_TRUE(testing::put_raw_manifest(store(), manifest, key_));
  testing::FaultProxy proxy(server_.endpoint);
  proxy.script(testing::Fault::flood("/" + bucket_ + "/content/", 1024 * kMiB));

  const ChildPass run = pass(proxy.endpoint());
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.output, "pass failed: crypto: decryption failed \u2014 data corrupted or wrong key\n");
  EXPECT_LT(run.peak_mib, 100.0) << "peak resident memory of the pass, MiB";
  EXPECT_FALSE(fs::exists(root_.path("vault/attachments/big.bin")));
  for (const auto& entry : fs::directory_iterator(root_.path("vault/.velmora")))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".sync-staged")) << entry.path();
}

}  // namespace
}  // namespace vault_sync
