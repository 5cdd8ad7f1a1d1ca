/*
 * Counts stop callbacks in one running total to show that a StopSender calls back exactly once,
 * whether it is fired twice, dropped, moved from or replaced.
 */
#include "runtime/managed_states.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(StopSender, StopsOnceWhenFiredDroppedOrReplaced) {
  int stops = 0;
  StopSender fired([&] { ++stops; });
  std::move(fired).fire();
  std::move(fired).fire();
  EXPECT_EQ(stops, 1);

  { StopSender dropped([&] { ++stops; }); }
  EXPECT_EQ(stops, 2);

  StopSender moved_from([&] { ++stops; });
  {
    StopSender moved_to(std::move(moved_from));
    EXPECT_EQ(stops, 2);
  }
  EXPECT_EQ(stops, 3);

  StopSender replaced([&] { ++stops; });
  // The assigned sender has an empty callback, so the step from 3 to 4 comes from the replaced
  // one.
  replaced = StopSender([] {});
  EXPECT_EQ(stops, 4);

  PairingState pairing;
  (void)pairing.replace_server_stop(StopSender([&] { ++stops; }));
  (void)pairing.replace_server_stop(StopSender([] {}));  // the earlier sender comes back and is dropped here
  EXPECT_EQ(stops, 5);
}

}  // namespace
}  // namespace velmora
