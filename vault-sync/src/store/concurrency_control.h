#pragma once
// How many content requests a store keeps in flight, decided from how its requests were answered. The number starts
// where the caller says and moves within 1 and a most:
// - up, by half again (by one after the store has throttled), while the time a request takes stays flat: a window
//   of answers whose median time is within kFlatRatio of the best window's, sent while every slot was taken, shows
//   that more requests at once were carried without slowing each (a distant bucket, whose time is the way there);
// - down, by a quarter, when a window's median time is over kSlowRatio of the best: the requests only queue at the
//   far end. When a window after such a step is still that slow, the time itself has changed (the link, a busier
//   store): that time becomes the measure and the number stays;
// - by half at once when the store answers 429 or 503 (it asks for fewer requests); the retries wait as usual.
// Answers to requests sent under an earlier number are not counted for the present one, nor are failures that say
// nothing of the store's pace (a refused request, a broken connection).
//
// Pure decisions: it reads no clock and keeps no lock, so its rules are tested by feeding it observations.
// Not thread-safe (`RequestSlots` guards it).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace vault_sync {

// How a request ended, as far as the number in flight is concerned.
enum class RequestOutcome {
  Answered,   // the store answered (any status but 429 and 503, a 404 included)
  Throttled,  // the store answered 429 or 503
  Failed,     // no answer, or one that says nothing of the store's pace (a transport failure, a refused body)
};

struct RequestObservation {
  // The number's epoch when the request went out (`ConcurrencyControl::epoch`).
  std::uint64_t epoch = 0;
  // Requests in flight when it went out, itself included.
  std::size_t in_flight = 0;
  std::chrono::microseconds took{0};
  RequestOutcome outcome = RequestOutcome::Answered;
};

class ConcurrencyControl {
 public:
  // A window's median time within this factor of the best window's counts as flat; over kSlowRatio as slow.
  static constexpr double kFlatRatio = 1.25;
  static constexpr double kSlowRatio = 1.6;
  // The fewest answers a decision rests on, whatever the number.
  static constexpr std::size_t kMinWindow = 8;

  // Starts at `start`, moves within 1 and `most` (`start` is brought within them).
  ConcurrencyControl(std::size_t start, std::size_t most);

  std::size_t limit() const { return limit_; }
  std::size_t most() const { return most_; }
  // Changes whenever the number does.
  std::uint64_t epoch() const { return epoch_; }

  void observe(const RequestObservation& observation);

 private:
  enum class Step { None, Raised, LoweredForSlowness, LoweredForThrottling };

  void set_limit(std::size_t limit, Step step);
  void decide();

  std::size_t limit_;
  std::size_t most_;
  std::uint64_t epoch_ = 0;
  // The answers of the present number's window so far, and whether every slot was taken for one of them.
  std::vector<std::chrono::microseconds> window_;
  bool saturated_ = false;
  // The best window's median time, the measure of flat.
  std::optional<std::chrono::microseconds> best_;
  Step last_step_ = Step::None;
  bool throttled_once_ = false;
};

}  // namespace vault_sync
