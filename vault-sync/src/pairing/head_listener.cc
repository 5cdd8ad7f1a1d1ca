#include "pairing/head_listener.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <vector>

namespace vault_sync {
namespace {

using Clock = std::chrono::steady_clock;

// Sends what the socket takes at once, without waiting: a refusal is a courtesy, never a reason to stay.
void send_now(int connection, const std::string& text) {
  (void)::send(connection, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

void set_blocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

// Closes a connection after its answer: the answer's end is sent before the close.
void finish(UniqueFd connection) {
  ::shutdown(connection.get(), SHUT_WR);
  connection.reset();
}

}  // namespace

HeadListener::HeadListener(UniqueFd listener, HeadListenerOptions options, Answer answer,
                           std::function<void()> on_tick)
    : options_(options),
      answer_(std::move(answer)),
      on_tick_(std::move(on_tick)),
      wake_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      listener_(std::move(listener)) {
  const int flags = ::fcntl(listener_.get(), F_GETFL);
  if (flags >= 0) ::fcntl(listener_.get(), F_SETFL, flags | O_NONBLOCK);
}

HeadListener::~HeadListener() { stop(); }

void HeadListener::stop() {
  std::lock_guard lock(mutex_);
  if (stopping_) return;
  stopping_ = true;
  // The port refuses connections from now on, even while the serving thread is still busy.
  if (listener_.valid()) ::shutdown(listener_.get(), SHUT_RDWR);
  const std::uint64_t one = 1;
  if (wake_.valid()) (void)!::write(wake_.get(), &one, sizeof one);
  ready_changed_.notify_all();
}

bool HeadListener::accept_all(std::deque<Waiting>& waiting) {
  // A bounded number per round, so that a flood of connections cannot keep the heads already waiting unread.
  for (std::size_t taken = 0; taken < options_.max_waiting; ++taken) {
    UniqueFd connection(::accept4(listener_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!connection.valid()) {
      // Out of descriptors or memory: the connection stays queued, and looking again at once would only spin.
      return errno != EMFILE && errno != ENFILE && errno != ENOBUFS && errno != ENOMEM;
    }
    if (waiting.size() >= options_.max_waiting) waiting.pop_front();  // the oldest has had the longest
    waiting.push_back(Waiting{std::move(connection), RequestHeadReader(options_.limits),
                              Clock::now() + options_.head_time});
  }
  return true;
}

void HeadListener::hand_over(UniqueFd connection, std::string head) {
  std::lock_guard lock(mutex_);
  if (ready_.size() >= options_.max_waiting) {
    send_now(connection.get(), refusal_answer(503));
    return;
  }
  set_blocking(connection.get());
  ready_.push_back(Ready{std::move(connection), std::move(head)});
  ready_changed_.notify_one();
}

void HeadListener::answer_loop() {
  for (;;) {
    Ready next;
    {
      std::unique_lock lock(mutex_);
      ready_changed_.wait(lock, [this] { return stopping_ || !ready_.empty(); });
      if (stopping_) return;  // what still waits is dropped with the listener
      next = std::move(ready_.front());
      ready_.pop_front();
    }
    answer_(next.connection.get(), next.head);
    finish(std::move(next.connection));
  }
}

void HeadListener::run() {
  {
    std::lock_guard lock(mutex_);
    if (served_ || stopping_ || !listener_.valid() || !wake_.valid()) {
      served_ = true;
      return;
    }
    served_ = true;
  }
  std::vector<std::thread> workers;
  for (std::size_t i = 0; i < std::max<std::size_t>(1, options_.answer_threads); ++i)
    workers.emplace_back([this] { answer_loop(); });

  std::deque<Waiting> waiting;
  std::vector<pollfd> polled;
  char buffer[4096];
  Clock::time_point next_tick = Clock::now() + options_.tick;
  Clock::time_point accept_again{};  // after a failure to accept for want of resources
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) break;
    }
    Clock::time_point wake_at = next_tick;
    for (const Waiting& w : waiting) wake_at = std::min(wake_at, w.deadline);
    const bool accepting = Clock::now() >= accept_again;
    if (!accepting) wake_at = std::min(wake_at, accept_again);
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(wake_at - Clock::now());
    polled.clear();
    polled.push_back({wake_.get(), POLLIN, 0});
    polled.push_back({accepting ? listener_.get() : -1, POLLIN, 0});
    for (const Waiting& w : waiting) polled.push_back({w.connection.get(), POLLIN, 0});
    const int timeout = static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(wait.count() + 1, 0, 60'000));
    if (::poll(polled.data(), polled.size(), timeout) < 0 && errno != EINTR) break;

    // The heads that arrived; `polled` lines up with `waiting` from its third entry.
    std::deque<Waiting> still;
    for (std::size_t i = 0; i < waiting.size(); ++i) {
      Waiting& w = waiting[i];
      if (polled[i + 2].revents == 0) {
        if (Clock::now() >= w.deadline) {
          send_now(w.connection.get(), refusal_answer(408));
          continue;
        }
        still.push_back(std::move(w));
        continue;
      }
      const ssize_t n = ::recv(w.connection.get(), buffer, sizeof buffer, 0);
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        still.push_back(std::move(w));
        continue;
      }
      if (n <= 0) continue;  // closed or broken before its head was complete
      switch (w.reader.take(std::string_view(buffer, static_cast<std::size_t>(n)))) {
        case RequestHeadReader::Progress::NeedMore:
          if (Clock::now() >= w.deadline) {
            send_now(w.connection.get(), refusal_answer(408));
          } else {
            still.push_back(std::move(w));
          }
          break;
        case RequestHeadReader::Progress::Refused:
          send_now(w.connection.get(), refusal_answer(w.reader.refusal()));
          break;
        case RequestHeadReader::Progress::Complete:
          hand_over(std::move(w.connection), w.reader.head());
          break;
      }
    }
    waiting = std::move(still);
    if (polled[1].revents != 0 && !accept_all(waiting)) accept_again = Clock::now() + std::chrono::milliseconds(100);
    if (Clock::now() >= next_tick) {
      if (on_tick_) on_tick_();
      next_tick = Clock::now() + options_.tick;
    }
  }

  // Stopped: every connection not yet being answered goes at once.
  waiting.clear();
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    ready_.clear();
    ready_changed_.notify_all();
  }
  for (std::thread& worker : workers) worker.join();
  std::lock_guard lock(mutex_);
  listener_.reset();
}

}  // namespace vault_sync
