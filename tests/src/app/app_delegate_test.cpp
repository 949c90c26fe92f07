/*
 * Checks the app's launch and lifetime hooks: the launch analytics event chosen from the stored
 * user id, the social kit and analytics configuration, the usage-time event sent at termination,
 * incoming URLs handed to the social kit, and the main navigation stack's rotation answer. Each
 * test starts with Analytics and SocialKit reset and a RecordingAnalyticsSink attached, so the
 * events and flushes the app produces can be read back by name and order.
 */
#include "platform/base/UserDefaults.h"
#include "platform/services/Analytics.h"
#include "platform/services/SocialKit.h"
#include "platform/ui/Storyboard.h"
#include "src/app/AppDelegate.h"
#include "src/app/MainNavigationController.h"
#include "src/net/Session.h"
#include "support/Fixture.h"

namespace {

// The shared singletons are reset before the sink is attached, so no kit or analytics state from
// an earlier test carries into this one.
class AppDelegateTest : public testsupport::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    services::Analytics::reset();
    services::SocialKit::reset();
    sink = std::make_shared<services::RecordingAnalyticsSink>();
    services::Analytics::shared().setSink(sink);
  }
  std::shared_ptr<services::RecordingAnalyticsSink> sink;
};

TEST_F(AppDelegateTest, LaunchEventDependsOnTheStoredUserId) {
  struct Case {
    std::optional<std::string> stored;
    std::string event;
  } cases[] = {{std::nullopt, "not_user"}, {"", "not_user"}, {"0", "0"}, {"1024", "1024"}};
  for (const auto& c : cases) {
    sink->events.clear();
    // Every case launches a fresh delegate, so Analytics is reset and the sink attached again to
    // keep each launch's events apart.
    services::Analytics::reset();
    services::Analytics::shared().setSink(sink);
    auto& d = base::UserDefaults::standard();
    if (c.stored) {
      d.setObject(*c.stored, "user_id");
    } else {
      d.removeObjectForKey("user_id");
    }
    velmor::AppDelegate delegate;
    EXPECT_TRUE(
        delegate.applicationDidFinishLaunchingWithOptions(ui::Application::shared(), base::Json::object()));
    // Exactly one start event, and nothing else at launch.
    EXPECT_EQ(sink->names(), std::vector<std::string>{c.event}) << c.stored.value_or("(absent)");
    // The launch event and isLoggedIn agree case by case, so a stored "0" counts as logged in.
    EXPECT_EQ(velmor::isLoggedIn(), c.event != "not_user");
  }
}

TEST_F(AppDelegateTest, LaunchConfiguresKitsAndTerminationReportsTheUsageTime) {
  auto delegate = velmor::launchApp();
  auto& kit = services::SocialKit::shared();
  // Configuration runs in a fixed order: the app key first, then the three share platforms.
  EXPECT_EQ(kit.configurationLog(), (std::vector<std::string>{"appKey", "wechat", "qq", "sina"}));
  EXPECT_EQ(ui::Application::shared().statusBarStyle, ui::StatusBarStyle::LightContent);
  auto& analytics = services::Analytics::shared();
  EXPECT_TRUE(analytics.isStarted());
  EXPECT_FALSE(analytics.debugMode());
  EXPECT_NE(analytics.collectionURL().find("/sa?token="), std::string::npos);
  EXPECT_NE(analytics.configureURL().find("/api/vtrack/config/"), std::string::npos);
  ASSERT_NE(ui::Application::shared().keyWindow(), nullptr);

  // Forty-two seconds pass on the manual clock, and the duration reported at termination has to
  // match within a thousandth of a second.
  advance(42);
  ui::Application::shared().terminate();
  ASSERT_FALSE(sink->events.empty());
  const auto& last = sink->events.back();
  EXPECT_EQ(last.name, "time");
  EXPECT_EQ(last.properties.value("time", ""), "abc");
  EXPECT_NEAR(last.properties.value("event_duration", 0.0), 42.0, 1e-3);
  // Before the process ends, the client is given a bounded wait to send it.
  ASSERT_EQ(sink->flushes.size(), 1u);
  // The flush wait has to be greater than zero and at most two seconds.
  EXPECT_GT(sink->flushes[0], 0);
  EXPECT_LE(sink->flushes[0], 2.0);
}

TEST_F(AppDelegateTest, IncomingURLIsHandedToTheKitWhoseAnswerCounts) {
  velmor::launchApp();
  auto& kit = services::SocialKit::shared();
  // The kit accepts only URLs that start with "wx". openIncomingURL returns the kit's answer, yet
  // both URLs are still handed to the kit.
  kit.acceptsURL = [](const std::string& u) { return u.rfind("wx", 0) == 0; };
  EXPECT_TRUE(ui::Application::shared().openIncomingURL("wx4f7a://oauth?code=1", "other.app"));
  EXPECT_FALSE(ui::Application::shared().openIncomingURL("https://example.invalid/x"));
  EXPECT_EQ(kit.handedURLs().size(), 2u);
}

TEST_F(AppDelegateTest, RecorderStackAnswersRotationWithItsTopScreen) {
  // A screen whose orientation mask is fixed when it is built and that refuses autorotation.
  struct Fixed : ui::ViewController {
    unsigned mask;
    explicit Fixed(unsigned m) : mask(m) {}
    bool shouldAutorotate() override { return false; }
    unsigned supportedInterfaceOrientations() override { return mask; }
  };
  auto nav = std::make_shared<velmor::MainNavigationController>(std::make_shared<Fixed>(ui::OrientationAll));
  EXPECT_EQ(nav->supportedInterfaceOrientations(), ui::OrientationAll);
  nav->pushViewController(std::make_shared<Fixed>(ui::OrientationPortrait), false);
  // After the push, the stack answers with the mask of its top screen, not the root's, and takes
  // its refusal to autorotate from that screen too.
  EXPECT_EQ(nav->supportedInterfaceOrientations(), ui::OrientationPortrait);
  EXPECT_FALSE(nav->shouldAutorotate());
}

}  // namespace
