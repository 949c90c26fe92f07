#include <limits>
#include <string>
#include <vector>

#include "platform/base/RunLoop.h"
#include "support/Fixture.h"

namespace {

using ReviewRunLoopTest = testsupport::PlatformTest;

// A delay computed from a missing duration can be NaN: it runs at once, like a zero or negative one,
// and keeps the other timers in time order.
TEST_F(ReviewRunLoopTest, NaNDelayRunsAtOnceAndKeepsTimerOrder) {
  auto& l = loop();
  std::vector<std::string> fired;
  l.after(1.0, [&] { fired.push_back("later"); });
  l.after(std::numeric_limits<double>::quiet_NaN(), [&] { fired.push_back("nan"); });
  l.after(0.5, [&] { fired.push_back("sooner"); });
  runUntilIdle();
  EXPECT_EQ(fired, std::vector<std::string>{"nan"});
  advance(1.0);
  EXPECT_EQ(fired, (std::vector<std::string>{"nan", "sooner", "later"}));
}

}  // namespace
