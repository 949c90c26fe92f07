// Closed screens take their views with them: a view that holds its owner, or a block that holds a
// screen, would keep them alive after the app has gone.
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/Control.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "src/app/AppDelegate.h"
#include "support/Fixture.h"

namespace {

class LiveViewsTest : public testsupport::ScriptedServerTest {};

TEST_F(LiveViewsTest, ATornDownAppLeavesNoViewAlive) {
  for (const bool signedIn : {false, true}) {
    SCOPED_TRACE(signedIn ? "signed in" : "signed out");
    const long before = ui::View::liveCount();
    if (signedIn) base::UserDefaults::standard().setObject("1", "user_id");
    {
      auto delegate = velmor::launchApp();
      // Every reply fails, so the hints and retry views show as well.
      for (int round = 0; round < 4; ++round) {
        for (size_t i : server->pending()) server->fail(i);
        advance(1);
      }
      ui::Application::shared().terminate();
      delegate.reset();
      ui::Application::reset();
      runUntilIdle();
    }
    EXPECT_EQ(ui::View::liveCount(), before);
  }
}

// Each control of the first screen touched, and the app torn down while what the touch set off is
// still under way (an animation, a hint fading, a request out): nothing it started keeps a view.
TEST_F(LiveViewsTest, AnAppTornDownMidTouchLeavesNoViewAlive) {
  const long before = ui::View::liveCount();
  for (size_t round = 0;; ++round) {
    bool more = false;
    {
      auto delegate = velmor::launchApp();
      for (size_t i : server->pending()) server->fail(i);
      advance(1);
      std::vector<std::weak_ptr<ui::View>> controls;
      for (auto* c : ui::Application::shared().keyWindow()->descendants<ui::Control>())
        if (c->isEnabled() && touch().reach(*c)) controls.push_back(c->weak_from_this());
      more = round < controls.size();
      if (more) {
        if (auto c = controls[round].lock()) EXPECT_TRUE(touch().tap(c));
        advance(0.05);
      }
      ui::Application::shared().terminate();
      delegate.reset();
      ui::Application::reset();
      runUntilIdle();
    }
    EXPECT_EQ(ui::View::liveCount(), before) << "after touching control " << round;
    if (!more) break;
  }
}

// A reply holds its screen while it is out, as a block holding its screen does. When the app goes with
// its loop before the replies come, the loop lets go of them, and the screens with them, on its own
// thread; replies that come later find nobody.
TEST_F(LiveViewsTest, RepliesStillOutWhenTheAppAndItsLoopGoKeepNoViewAlive) {
  const long before = ui::View::liveCount();
  base::UserDefaults::standard().setObject("1", "user_id");
  auto testLoop = base::RunLoop::mainRef();
  auto appLoop = std::make_shared<base::RunLoop>(std::make_shared<base::ManualClock>());
  base::RunLoop::setMain(appLoop);
  {
    auto delegate = velmor::launchApp();
    appLoop->advance(1);
    ui::Application::shared().terminate();
    delegate.reset();
    ui::Application::reset();
  }
  const auto out = server->pending();
  ASSERT_FALSE(out.empty());
  EXPECT_GT(ui::View::liveCount(), before);  // the replies still out hold the first screen
  base::RunLoop::setMain(testLoop);
  appLoop.reset();
  EXPECT_EQ(ui::View::liveCount(), before);
  for (size_t i : out) server->fail(i);
  EXPECT_EQ(ui::View::liveCount(), before);
}

}  // namespace
