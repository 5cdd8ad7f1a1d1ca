// What hostile peers on the network can make an offer's server hold, measured as the peak resident memory of a
// server in a child process, while the peers flood it with header lines, send a request line without end and drip
// bytes over many connections, and while it is told to stop: a real receiver is still served, the server stops
// while they go on, and its memory stays bounded. No timing is asserted beyond a generous limit for the stop.

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace vault_sync {
namespace {

using namespace std::chrono_literals;

int connect_to(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
    ::close(fd);
    return -1;
  }
  const timeval limit{2, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  return fd;
}

bool send_all(int fd, const std::string& bytes) {
  return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

// Peers that attack the server at `port` until `done`.
class Attack {
 public:
  explicit Attack(std::uint16_t port) : port_(port) {
    const std::string fill = "X-Fill: " + std::string(8000, 'x') + "\r\n";
    for (int i = 0; i < 4; ++i) {
      // Header lines of 8,000 bytes without end.
      threads_.emplace_back([this, fill] { repeat("GET /pair?token=QRS567 HTTP/1.1\r\n", fill); });
    }
    for (int i = 0; i < 2; ++i) {
      // A request line without end.
      threads_.emplace_back([this] { repeat("GET /", std::string(64 * 1024, 'a')); });
    }
    // A hundred connections that each send a byte now and then.
    threads_.emplace_back([this] {
      std::vector<int> drips(100, -1);
      while (!done_) {
        for (int& fd : drips) {
          if (fd < 0) fd = connect_to(port_);
          if (fd >= 0 && !send_all(fd, "G")) {
            ::close(fd);
            fd = -1;
          }
        }
        std::this_thread::sleep_for(500ms);
      }
      for (const int fd : drips)
        if (fd >= 0) ::close(fd);
    });
  }
  ~Attack() {
    done_ = true;
    for (auto& thread : threads_) thread.join();
  }

 private:
  void repeat(const std::string& opening, const std::string& more) {
    while (!done_) {
      const int fd = connect_to(port_);
      if (fd < 0) {
        std::this_thread::sleep_for(10ms);
        continue;
      }
      if (send_all(fd, opening))
        while (!done_ && send_all(fd, more)) {
        }
      ::close(fd);
    }
  }

  const std::uint16_t port_;
  std::atomic<bool> done_{false};
  std::vector<std::thread> threads_;
};

TEST(PairingServerMemory, FloodsAndDripsLeaveItBoundedAndItStopsWhileTheyGoOn) {
  int to_child[2], from_child[2];
  ASSERT_EQ(::pipe2(to_child, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(from_child, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
  posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
  std::string program = VELMORA_PAIRING_SERVER_CHILD;
  char* argv[] = {program.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ), 0) << program;
  posix_spawn_file_actions_destroy(&actions);
  ::close(to_child[0]);
  ::close(from_child[1]);

  std::string output;
  char buffer[256];
  while (output.find('\n') == std::string::npos) {
    const ssize_t n = ::read(from_child[0], buffer, sizeof buffer);
    if (n <= 0) break;
    output.append(buffer, static_cast<std::size_t>(n));
  }
  const int port = std::atoi(output.c_str());
  ASSERT_GT(port, 0) << output;

  int status = 0;
  rusage usage{};
  bool ended = false;
  {
    Attack attack(static_cast<std::uint16_t>(port));
    std::this_thread::sleep_for(2s);  // let the attack build up
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(10, 0);
    client.set_read_timeout(10, 0);
    const auto served = client.Get("/pair?token=QRS567");
    ASSERT_TRUE(served) << httplib::to_string(served.error());
    EXPECT_EQ(served->status, 200);

    ASSERT_EQ(::write(to_child[1], "s", 1), 1);
    const auto limit = std::chrono::steady_clock::now() + 60s;
    while (!ended && std::chrono::steady_clock::now() < limit) {
      const pid_t waited = ::wait4(pid, &status, WNOHANG, &usage);
      ended = waited == pid;
      if (!ended) std::this_thread::sleep_for(20ms);
    }
  }
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::wait4(pid, &status, 0, &usage);
  }
  ::close(to_child[1]);
  while (const ssize_t n = ::read(from_child[0], buffer, sizeof buffer)) {
    if (n < 0) break;
    output.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(from_child[0]);

  ASSERT_TRUE(ended) << "the server did not stop while peers kept at it";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_NE(output.find("stopped"), std::string::npos) << output;
  const double peak_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;
  RecordProperty("peak_mib", std::to_string(peak_mib));
  std::printf("peak resident memory of the server: %.1f MiB\n", peak_mib);
  EXPECT_LT(peak_mib, 48.0) << "peak resident memory of the offer's server, MiB";
}

}  // namespace
}  // namespace vault_sync
