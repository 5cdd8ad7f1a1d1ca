// Once a pairing offer has ended (its payload fetched by another process, or the offer cancelled) and the host has
// answered more commands, nothing of what the offer handed out is left in the host's memory: no piece of its QR
// text, not the master key in hexadecimal, not the bucket's secret. The process's whole readable memory is searched
// (every heap and every thread's stack), so a copy left anywhere by the command, its answer, the offer's server or
// the threads they ran on is found, wherever it lies.
//
// The offer goes through the real dispatcher, and its answer through the bridge's own reply text, as in the program
// (WebKit's copies of that text are beyond the host, and there is no web view here). The test keeps the texts it
// searches for masked in a mapping of their own, and leaves that mapping and its working buffers out of the search.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "commands/command_test_fixture.h"
#include "commands/dispatcher.h"
#include "crypto/random.h"
#include "crypto/secret_bytes.h"
#include "files/temp_dir_for_test.h"
#include "pairing/lan_address.h"
#include "runtime/managed_states.h"
#include "webview/bridge_protocol.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

constexpr unsigned char kMask = 0x5A;

// An anonymous mapping of its own, so that the search can pass it over by its address.
class Mapping {
 public:
  explicit Mapping(std::size_t size)
      : size_(size), data_(static_cast<char*>(::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0))) {
    if (data_ == MAP_FAILED) throw std::runtime_error("mmap failed");
  }
  ~Mapping() {
    vault_sync::secure_zero(data_, size_);
    ::munmap(data_, size_);
  }
  Mapping(const Mapping&) = delete;
  Mapping& operator=(const Mapping&) = delete;

  char* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool holds(std::uintptr_t address) const {
    const auto start = reinterpret_cast<std::uintptr_t>(data_);
    return address >= start && address < start + size_;
  }

 private:
  std::size_t size_;
  char* data_;
};

// Texts to look for, kept masked; each is unmasked into a working buffer only while it is searched for.
class Needles {
 public:
  struct Found {
    std::string what;
    std::vector<std::string> where;  // the mappings that hold a copy, as /proc/self/maps names them
  };

  // Adds every 16 bytes of `bytes` that begin at a multiple of 8, each under the name `what` and where it begins
  // (never the bytes themselves in any report): any copy of 23 bytes or more holds one of them whole, also what is
  // left of a copy in freed memory whose first bytes the allocator has reused.
  void add_pieces(const std::string& what, std::string_view bytes) {
    for (std::size_t at = 0; at + kPiece <= bytes.size(); at += kPiece / 2) {
      add(what + " from " + std::to_string(at), bytes.substr(at, kPiece));
    }
  }
  std::size_t count() const { return needles_.size(); }

  // Every needle found anywhere in this process's readable memory outside the test's own mappings.
  std::vector<Found> search() const {
    std::vector<Found> found;
    for (const Needle& needle : needles_) found.push_back({needle.what, {}});
    std::ifstream maps("/proc/self/maps");
    const int memory = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    if (memory < 0) throw std::runtime_error("cannot open /proc/self/mem");
    std::size_t longest = 0;
    for (const Needle& needle : needles_) longest = std::max(longest, needle.size);
    std::string line;
    while (std::getline(maps, line)) {
      std::uintptr_t start = 0, end = 0;
      char permissions[5] = {};
      if (std::sscanf(line.c_str(), "%lx-%lx %4s", &start, &end, permissions) != 3 || permissions[0] != 'r') continue;
      if (store_.holds(start) || work_.holds(start) || chunk_.holds(start)) continue;
      if (line.find("[vvar]") != std::string::npos || line.find("[vsyscall]") != std::string::npos) continue;
      // Chunks overlap by one byte less than the longest needle, so a copy that straddles two is found whole in one.
      for (std::uintptr_t at = start; at < end;) {
        const std::size_t want = std::min<std::uintptr_t>(chunk_.size(), end - at);
        const ssize_t got = ::pread(memory, chunk_.data(), want, static_cast<off_t>(at));
        if (got <= 0) break;
        for (std::size_t n = 0; n < needles_.size(); ++n) {
          const Needle& needle = needles_[n];
          for (std::size_t i = 0; i < needle.size; ++i) work_.data()[i] = static_cast<char>(store_.data()[needle.at + i] ^ kMask);
          if (::memmem(chunk_.data(), static_cast<std::size_t>(got), work_.data(), needle.size) != nullptr &&
              (found[n].where.empty() || found[n].where.back() != line)) {
            found[n].where.push_back(line);
          }
          vault_sync::secure_zero(work_.data(), needle.size);
        }
        if (static_cast<std::size_t>(got) < want || at + want >= end) break;
        at += want - std::min(want - 1, longest - 1);
      }
    }
    ::close(memory);
    std::erase_if(found, [](const Found& f) { return f.where.empty(); });
    return found;
  }

 private:
  static constexpr std::size_t kPiece = 16;

  struct Needle {
    std::string what;
    std::size_t at;
    std::size_t size;
  };

  void add(std::string what, std::string_view bytes) {
    if (used_ + bytes.size() > store_.size()) throw std::runtime_error("too many needles");
    for (std::size_t i = 0; i < bytes.size(); ++i) store_.data()[used_ + i] = static_cast<char>(bytes[i] ^ kMask);
    needles_.push_back({std::move(what), used_, bytes.size()});
    used_ += bytes.size();
  }

  Mapping store_{1 << 16};
  Mapping work_{1 << 16};
  Mapping chunk_{1 << 20};
  std::size_t used_ = 0;
  std::vector<Needle> needles_;
};

// `count` random characters of the base64url alphabet, written straight into `out`.
void random_text(char* out, std::size_t count) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::uint8_t bytes[256];
  vault_sync::fill_random(std::span(bytes, count));
  for (std::size_t i = 0; i < count; ++i) out[i] = kAlphabet[bytes[i] % 64];
  vault_sync::secure_zero(bytes, sizeof bytes);
}

// The value of the text member `key` in the compact JSON `text`, or empty.
std::string_view text_member(std::string_view text, std::string_view key) {
  const std::string opening = "\"" + std::string(key) + "\":\"";
  const std::size_t start = text.find(opening);
  if (start == std::string_view::npos) return {};
  const std::size_t from = start + opening.size();
  return text.substr(from, text.find('"', from) - from);
}

// GET /pair?token=<token> on 127.0.0.1:<port> from a child process, so that the payload lands in that process's
// memory, never in this one's. The answer's status, or -1.
int fetch_from_another_process(std::uint16_t port, const std::string& token) {
  const std::string request = "GET /pair?token=" + token + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  const pid_t child = ::fork();
  if (child == 0) {
    // Only system calls from here on: the other threads' locks are not this process's.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) ::_exit(1);
    if (::send(fd, request.data(), request.size(), 0) != static_cast<ssize_t>(request.size())) ::_exit(1);
    char answer[16 * 1024];
    std::size_t got = 0;
    for (ssize_t n; (n = ::recv(fd, answer + got, sizeof answer - got, 0)) > 0;) got += static_cast<std::size_t>(n);
    ::_exit(got > 12 && std::memcmp(answer, "HTTP/1.1 200", 12) == 0 ? 0 : 2);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status) == 0 ? 200 : -1;
}

// Whether something still accepts connections on 127.0.0.1:<port>.
bool listening(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
  ::close(fd);
  return connected;
}

class PairingOfferMemory : public CommandTestFixture {
 protected:
  PairingOfferMemory() { setenv(vault_sync::kTestPairingLoopbackVariable, "1", 1); }
  ~PairingOfferMemory() override { unsetenv(vault_sync::kTestPairingLoopbackVariable); }

  // A vault whose settings hold a bucket secret made for this test alone, written from a buffer the search passes
  // over, and a master key put straight into the key state: nothing but the offer ever reads either.
  void SetUp() override {
    std::filesystem::create_directories(dir_ / "vault/.velmora");
    dir_.write("vault/notes/a.md", "a");
    Mapping text(4096);
    char secret[40];
    random_text(secret, sizeof secret);
    needles_.add_pieces("the bucket's secret", std::string_view(secret, sizeof secret));
    const int written = std::snprintf(text.data(), text.size(),
                                      R"({"bucket":"memory-bucket","account_id":"acct","access_key_id":"AKID",)"
                                      R"("secret_key":"%.*s","poll_interval_secs":5,"watch_debounce_secs":2})",
                                      static_cast<int>(sizeof secret), secret);
    vault_sync::secure_zero(secret, sizeof secret);
    const std::string config = dir_ / "vault/.velmora/sync-config.json";
    const int fd = ::open(config.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, text.data(), static_cast<std::size_t>(written)), written);
    ::close(fd);

    MasterKey key;
    vault_sync::fill_random(key.span());
    char hex[65];
    static constexpr char kHex[] = "0123456789abcdef";
    for (std::size_t i = 0; i < key.size(); ++i) {
      hex[2 * i] = kHex[key.data()[i] >> 4];
      hex[2 * i + 1] = kHex[key.data()[i] & 15];
    }
    needles_.add_pieces("the master key in hexadecimal", std::string_view(hex, 64));
    vault_sync::secure_zero(hex, sizeof hex);
    app_.states.get<SyncKeyState>().set_master_key(key);
    // What this thread itself left of the secrets it wrote (the search would find the test, not the program).
    vault_sync::wipe_thread_traces();
    ASSERT_EQ(call("open_vault_scope", {{"path", dir_ / "vault"}}).value(), Json(true));
  }

  // Opens an offer through the dispatcher and the bridge's reply text; adds every piece of its QR text to the
  // needles and answers its port and code.
  std::pair<std::uint16_t, std::string> open_offer() {
    auto reply = std::make_shared<std::promise<std::string>>();
    auto replied = reply->get_future();
    CommandCall call{kMainWindowLabel, "generate_pairing_payload", Json{{"vaultPath", dir_ / "vault"}},
                     Responder([reply](CommandResult result, bool secret) {
                       EXPECT_TRUE(secret);
                       reply->set_value(secret_bridge_reply(result));
                     })};
    EXPECT_TRUE(dispatch_command(host_, app_.handle, call));
    EXPECT_EQ(replied.wait_for(30s), std::future_status::ready);
    std::string text = replied.get();
    const std::string_view qr = text_member(text, "qr_data");
    EXPECT_GT(qr.size(), 100u) << "no offer: " << (text.find("\"ok\":false") != std::string::npos ? text : "");
    // The QR text past the opening that every offer shares ({"v":1,"masterKey":", 27 characters).
    needles_.add_pieces("the QR text past its opening", qr.substr(28));
    const std::string token(text_member(text, "token"));
    const std::size_t port_at = text.find("\"port\":");
    const auto port = static_cast<std::uint16_t>(std::stoi(text.substr(port_at + 7)));
    vault_sync::secure_zero(text);
    vault_sync::wipe_thread_traces();
    return {port, token};
  }

  // Answers `count` more commands, some on the main thread and some as tasks on the worker threads.
  void more_commands(int count) {
    for (int i = 0; i < count; ++i) {
      const std::string vault = dir_ / "vault";
      const auto answered = i % 2 == 0 ? call("check_vault", {{"path", vault}})
                                       : call("fs.read_text_file", {{"path", vault + "/notes/a.md"}});
      ASSERT_TRUE(answered.ok()) << answered.error();
    }
  }

  void expect_nothing_left(const char* after) {
    for (const Needles::Found& found : needles_.search()) {
      std::string where;
      for (const std::string& line : found.where) where += "\n  " + line;
      ADD_FAILURE() << after << ": " << found.what << " is still in memory, in" << where;
    }
  }

  Needles needles_;
  files::TempDir dir_;
};

TEST_F(PairingOfferMemory, NothingOfAFetchedOfferIsLeftOnceItEnds) {
  const auto [port, token] = open_offer();
  ASSERT_GT(needles_.count(), 10u);
  ASSERT_EQ(fetch_from_another_process(port, token), 200);
  ASSERT_TRUE(call("cancel_pairing", nullptr).ok());
  for (int i = 0; i < 3000 && listening(port); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(listening(port));
  more_commands(50);
  expect_nothing_left("after the offer was fetched and cancelled");
}

TEST_F(PairingOfferMemory, NothingOfACancelledOfferIsLeftOnceItEnds) {
  const auto [port, token] = open_offer();
  ASSERT_GT(needles_.count(), 10u);
  ASSERT_TRUE(call("cancel_pairing", nullptr).ok());
  for (int i = 0; i < 3000 && listening(port); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(listening(port));
  more_commands(50);
  expect_nothing_left("after the offer was cancelled");
}

}  // namespace
}  // namespace velmora
