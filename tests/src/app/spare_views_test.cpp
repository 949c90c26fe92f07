/*
 * Checks SegmentBar's button layout, selection and delegate calls; NextViewController's label and
 * seeded colour; the no-network placeholder and its retry delegate; and the input-bar demo
 * screen's sending and clock. SpareViewsTest puts a key window over a 375 x 667 screen so views
 * can be tapped. DemoScreenTest mounts the demo screen as root instead and captures stderr around
 * each send. Each delegate is owned by a shared_ptr in its test, so a test can drop it and then
 * check what a later tap does.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <regex>

#include "platform/base/Log.h"
#include "platform/ui/Window.h"
#include "src/app/DemoViewController.h"
#include "src/app/NextViewController.h"
#include "src/app/SegmentBar.h"
#include "src/app/notNetWorking.h"
#include "support/Fixture.h"

namespace {

using velmor::SegmentBar;

// Keeps every index the bar reports, in order, so a test can tell no call from one call from
// repeats.
struct Listener : velmor::SegmentBarDelegate {
  std::vector<long> heard;
  void uisegumentSelectionChange(long index) override { heard.push_back(index); }
};

class SpareViewsTest : public testsupport::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // The screen size is set before the window is built, because the window takes its frame from
    // screenBounds.
    ui::Application::shared().setScreenSize({375, 667});
    window = std::make_shared<ui::Window>(ui::Application::shared().screenBounds());
    window->makeKeyAndVisible();
  }
  void TearDown() override {
    window.reset();
    PlatformTest::TearDown();
  }
  std::shared_ptr<ui::Window> window;
};

// With n titles each button is 375 / (n + 1) wide, one slot more than there are titles. For 3
// titles that is 93.75, so button 2 starts at x 187.5.
TEST_F(SpareViewsTest, SegmentBarLaysOutOneButtonPerTitlePlusASpareSlot) {
  struct Case {
    int titles;
    double width;
  } cases[] = {{1, 375.0 / 2}, {3, 375.0 / 4}, {5, 375.0 / 6}};
  for (const auto& c : cases) {
    auto bar = std::make_shared<SegmentBar>(gfx::Rect(0, 0, 375, 50));
    // The bar sets its own height to 34 even when given a 50-high frame; buttons are 32 high from
    // y 2, which fits.
    EXPECT_EQ(bar->frame().size.height, 34);
    std::vector<std::string> titles;
    for (int i = 0; i < c.titles; ++i) titles.push_back("t" + std::to_string(i));
    bar->AddSegumentArray(titles);
    ASSERT_EQ(bar->buttons().size(), static_cast<size_t>(c.titles));
    for (int i = 0; i < c.titles; ++i) {
      EXPECT_EQ(bar->buttons()[i]->frame(), gfx::Rect(i * c.width, 2, c.width, 32)) << c.titles;
      EXPECT_EQ(bar->buttons()[i]->isSelected(), i == 0);
    }
    // The first underline sits under button 0, inset 10 on each side; for 3 titles it is 93.75 -
    // 20 = 73.75 wide.
    EXPECT_EQ(bar->underline()->frame(), gfx::Rect(10, 32, c.width - 20, 2));
  }
}

TEST_F(SpareViewsTest, SegmentBarSlidesTheUnderlineAndTellsTheDelegateOnce) {
  auto bar = std::make_shared<SegmentBar>(gfx::Rect(0, 0, 375, 34));
  auto listener = std::make_shared<Listener>();
  bar->delegate = listener;
  bar->AddSegumentArray({"a", "b", "c"});
  window->addSubview(bar);
  const double w = 375.0 / 4;

  // Tapping the button that is already selected still counts as a tap but reports nothing.
  EXPECT_TRUE(touch().tap(bar->buttons()[0]));  // the current index
  EXPECT_TRUE(listener->heard.empty());

  EXPECT_TRUE(touch().tap(bar->buttons()[2]));
  EXPECT_EQ(listener->heard, std::vector<long>{2});
  // The target frame is set at once while the move is still animating: x = 2 * 93.75 + 10 = 197.5.
  EXPECT_EQ(bar->underline()->frame(), gfx::Rect(2 * w + 10, 33, w - 20, 2));
  EXPECT_GT(bar->underline()->runningAnimations(), 0);
  // Advancing 0.21 s finishes the slide, so it takes no longer than that.
  advance(0.21);
  EXPECT_EQ(bar->underline()->runningAnimations(), 0);
  EXPECT_TRUE(bar->buttons()[2]->isSelected());
  EXPECT_FALSE(bar->buttons()[0]->isSelected());
  EXPECT_EQ(bar->selectedIndex(), 2);
}

// Indices 3 (no buttons), 1 (one button) and -1 are each ignored: no delegate call, and the index
// stays 0.
TEST_F(SpareViewsTest, SegmentBarWithoutButtonsSelectsNothing) {
  auto bar = std::make_shared<SegmentBar>(gfx::Rect(0, 0, 375, 34));
  auto listener = std::make_shared<Listener>();
  bar->delegate = listener;
  bar->AddSegumentArray({});
  bar->selectTheSegument(3);
  bar->AddSegumentArray({"a"});
  bar->selectTheSegument(1);
  bar->selectTheSegument(-1);
  EXPECT_TRUE(listener->heard.empty());
  EXPECT_EQ(bar->selectedIndex(), 0);
}

TEST_F(SpareViewsTest, NextPageShowsItsIndexOverASeededColour) {
  auto a = std::make_shared<velmor::NextViewController>();
  auto b = std::make_shared<velmor::NextViewController>();
  // Equal seeds must give equal background colours.
  a->seedRandom(7);
  b->seedRandom(7);
  a->rootLoadData(3);
  b->rootLoadData(3);
  EXPECT_EQ(a->contentLabel()->text(), "当前页面index是3");
  EXPECT_EQ(a->contentLabel()->frame(), gfx::Rect(50, 100, 400, 100));
  EXPECT_EQ(a->view()->backgroundColor(), b->view()->backgroundColor());
  const auto c = a->view()->backgroundColor();
  EXPECT_EQ(c.a, 1);
  // Saturation and brightness are at least a half: the colour is never black or grey-dark.
  EXPECT_GE(std::max({c.r, c.g, c.b}), 0.5);
}

struct Retry : velmor::notNetWorkingDelegate {
  int calls = 0;
  void againLoadData() override { ++calls; }
};

// The placeholder starts hidden and covers the whole screen. Its button is a weak_ptr, locked at
// each use.
TEST_F(SpareViewsTest, PlaceholdersStartHiddenAndRetryReachesTheDelegateWhileItLives) {
  ui::View& host = *window;
  auto retry = std::make_shared<Retry>();
  auto view = velmor::notNetWorkingLoadClass::getNotNetWorkingTarger(retry, host);
  EXPECT_TRUE(view->isHidden());
  EXPECT_EQ(view->frame(), ui::Application::shared().screenBounds());
  // Hidden, the placeholder lets no touch reach its button.
  EXPECT_FALSE(touch().reach(*view->notNetWorkingButton.lock()));
  view->setHidden(false);  // as a screen shows it when a load fails
  EXPECT_TRUE(touch().tap(view->notNetWorkingButton.lock()));
  EXPECT_EQ(retry->calls, 1);
  retry.reset();
  EXPECT_TRUE(touch().tap(view->notNetWorkingButton.lock()));  // the delegate is gone: nothing happens

  // This second helper adds a hidden label with the given frame to host.
  auto label = velmor::notNetWorkingLoadClass::getNotSearchResultView(host, gfx::Rect(0, 100, 375, 40));
  EXPECT_EQ(label->text(), "无搜索结果");
  EXPECT_TRUE(label->isHidden());
  EXPECT_EQ(label->superview(), &host);
}

// The input bar's sample screen: sending hands the text to updateMessage, which logs it (debug) and
// closes the keyboard; a bar outliving its screen sends into nothing.
class DemoScreenTest : public testsupport::ScreenTest {
 protected:
  // The member initialiser saves the log level before SetUp raises it to Debug, so TearDown can
  // restore it.
  void SetUp() override {
    ScreenTest::SetUp();
    demo = std::make_shared<velmor::DemoViewController>();
    setRoot(demo);
    // Loading the view builds the input bar that inputBar() returns.
    demo->view();
    bar = demo->inputBar();
    base::setLogLevel(base::LogLevel::Debug);
  }
  void TearDown() override {
    base::setLogLevel(previous);
    ScreenTest::TearDown();
  }
  // What the screen logs while the send button is tapped.
  std::string sendLogging(const std::string& text) {
    EXPECT_TRUE(touch().typeText(text));
    // Only the tap is captured; typing happens before capture starts.
    testing::internal::CaptureStderr();
    const testing::AssertionResult sent = touch().tap(bar->sendButton());
    // Capture ends before the tap result is checked, so stderr is released even when the tap
    // fails.
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(sent);
    return log;
  }
  base::LogLevel previous = base::logLevel();
  std::shared_ptr<velmor::DemoViewController> demo;
  std::shared_ptr<velmor::STInputBar> bar;
};

TEST_F(DemoScreenTest, TheBarSitsAtTheBottomAndSendsItsTextToUpdateMessage) {
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->placeHolder(), "回复");
  EXPECT_TRUE(bar->fitWhenKeyboardShowOrHide());
  EXPECT_EQ(bar->superview(), demo->view().get());
  // The bar's bottom edge lies on the view's bottom edge, and the bar is centred horizontally.
  EXPECT_DOUBLE_EQ(bar->frame().maxY(), demo->view()->bounds().height());
  EXPECT_DOUBLE_EQ(bar->center().x, demo->view()->bounds().width() / 2);

  ASSERT_TRUE(touch().tap(bar->textView()));
  ASSERT_TRUE(bar->textView()->isFirstResponder());
  const std::string log = sendLogging("第一条回复");
  EXPECT_NE(log.find("[velmor debug] demo: 第一条回复"), std::string::npos) << log;
  EXPECT_FALSE(bar->textView()->isFirstResponder());
  EXPECT_EQ(bar->textView()->text(), "");
}

TEST_F(DemoScreenTest, ASendAfterTheScreenHasGoneDoesNothing) {
  // Dropping the root, nav and demo releases every reference this test holds to the screen; the
  // fixture still holds bar.
  window->setRootViewController(nullptr);
  nav.reset();
  demo.reset();
  // The bar alone outlives its screen; laid on the window, its send button still takes a touch.
  window->addSubview(bar);
  ASSERT_TRUE(touch().tap(bar->textView()));
  const std::string log = sendLogging("没人听");
  // No demo line is logged, yet the text view is still cleared.
  EXPECT_EQ(log.find("demo:"), std::string::npos) << log;
  EXPECT_EQ(bar->textView()->text(), "");
}

TEST_F(DemoScreenTest, TimeIsTheLocalClockAsHoursMinutesSeconds) {
  const std::string t = demo->time();
  // The format is checked first, then the value is compared with the loop clock formatted as local
  // time.
  EXPECT_TRUE(std::regex_match(t, std::regex("[0-2][0-9]:[0-5][0-9]:[0-6][0-9]"))) << t;
  std::time_t now = static_cast<std::time_t>(loop().now());
  std::tm local{};
  localtime_r(&now, &local);
  char expected[16];
  std::strftime(expected, sizeof expected, "%H:%M:%S", &local);
  EXPECT_EQ(t, expected);
}

}  // namespace
