/*
 * Grants page restarts from a queue of past grants, dropping aged ones first; refusals leave no
 * entry.
 */
#include "webview/page_restarts.h"

namespace velmora {

bool PageRestarts::take(Clock::time_point now) {
  while (!recent_.empty() && now - recent_.front() >= kPeriod) recent_.pop_front();
  if (static_cast<int>(recent_.size()) >= kMaxRestarts) return false;
  recent_.push_back(now);
  return true;
}

}  // namespace velmora
