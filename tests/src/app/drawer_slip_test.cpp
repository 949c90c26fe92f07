// The side drawer: opening, closing, the tap and swipe on the host, and what it keeps alive.
#include <memory>

#include <gtest/gtest.h>

#include "platform/ui/Gesture.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "src/app/JKSideSlipView.h"
#include "support/Fixture.h"

namespace velmor {
namespace {

class Host : public ui::ViewController, public JKSideSlipViewDelegate {
 public:
  void closemine() override { ++closed; }
  int closed = 0;
};

class DrawerTest : public testsupport::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    ui::Application::shared().setScreenSize({360, 640});
    host = std::make_shared<Host>();
    drawer = JKSideSlipView::initWithSender(host);
    drawer->setDelegate(host);
    content = std::make_shared<ui::View>();
    drawer->setContentView(content);
    host->view()->addSubview(drawer);
  }

  int taps() const {
    int n = 0;
    for (auto& g : host->view()->gestureRecognizers())
      n += dynamic_cast<ui::TapGestureRecognizer*>(g.get()) != nullptr;
    return n;
  }
  double x() const { return drawer->frame().x(); }
  // The host on a key window, where a person's finger reaches it.
  void showHost() {
    window = std::make_shared<ui::Window>(ui::Application::shared().screenBounds());
    window->setRootViewController(host);
    window->makeKeyAndVisible();
  }
  // A finger drawn leftward across the host's right part, away from the screen's edge.
  testing::AssertionResult swipeLeft() { return touch().drag({350, 300}, {150, 300}, 6); }
  void TearDown() override {
    window.reset();
    PlatformTest::TearDown();
  }

  std::shared_ptr<ui::Window> window;

  std::shared_ptr<Host> host;
  std::shared_ptr<JKSideSlipView> drawer;
  std::shared_ptr<ui::View> content;
};

TEST_F(DrawerTest, StartsClosedOffScreenWithItsSwipeOnTheHost) {
  EXPECT_EQ(drawer->frame(), gfx::Rect(-300, 0, 300, 640));
  EXPECT_EQ(content->frame(), gfx::Rect(0, 0, 300, 640));
  EXPECT_FALSE(drawer->isOpen());
  EXPECT_EQ(drawer->leftSwipe()->view(), host->view().get());
  EXPECT_EQ(drawer->leftSwipe()->direction, ui::SwipeDirection::Left);
  EXPECT_EQ(taps(), 0);
  auto picture = drawer->blurImageView();
  EXPECT_EQ(picture->frame(), gfx::Rect(300, 0, 360, 640));
  EXPECT_EQ(picture->alpha(), 0);
  EXPECT_FALSE(picture->userInteractionEnabled());
}

TEST_F(DrawerTest, OpensAndClosesWithTheAnimation) {
  showHost();
  host->view()->setBackgroundColor(gfx::Color::rgb(255, 0, 0));
  drawer->switchMenu();
  EXPECT_EQ(x(), 0);
  EXPECT_FALSE(drawer->isOpen());  // only when the animation ends
  EXPECT_EQ(taps(), 1);
  EXPECT_EQ(drawer->blurImageView()->alpha(), 1);
  ASSERT_NE(drawer->blurImageView()->image(), nullptr);
  EXPECT_EQ(drawer->blurImageView()->image()->size(), (gfx::Size{360, 640}));
  // The picture is the host as it was: its red background at the top-left pixel.
  EXPECT_EQ(drawer->blurImageView()->image()->rgba()[0], 255);
  EXPECT_EQ(drawer->blurImageView()->image()->rgba()[1], 0);
  advance(0.29);
  EXPECT_FALSE(drawer->isOpen());
  advance(0.02);
  EXPECT_TRUE(drawer->isOpen());

  // A tap on the host closes it; the host hears of it at the end.
  ASSERT_NE(drawer->tap(), nullptr);
  ASSERT_TRUE(touch().tapAt({340, 300}));
  EXPECT_EQ(x(), -300);
  EXPECT_TRUE(drawer->isOpen());
  EXPECT_EQ(host->closed, 0);
  advance(0.3);
  EXPECT_FALSE(drawer->isOpen());
  EXPECT_EQ(host->closed, 1);
  EXPECT_EQ(taps(), 0);
  EXPECT_EQ(drawer->tap(), nullptr);
  EXPECT_EQ(drawer->blurImageView()->alpha(), 0);
  EXPECT_EQ(drawer->blurImageView()->image(), nullptr);

  // A left swipe closes it too.
  drawer->show();
  advance(0.3);
  ASSERT_TRUE(swipeLeft());
  advance(0.3);
  EXPECT_FALSE(drawer->isOpen());
  EXPECT_EQ(host->closed, 2);
}

TEST_F(DrawerTest, OpeningTwiceWithinOneAnimationLeavesOneTap) {
  drawer->show();
  advance(0.1);
  drawer->show();
  EXPECT_EQ(taps(), 1);
  advance(0.3);
  EXPECT_TRUE(drawer->isOpen());
  EXPECT_EQ(taps(), 1);
  drawer->hide();
  advance(0.3);
  EXPECT_EQ(taps(), 0);
  EXPECT_EQ(host->closed, 1);
}

TEST_F(DrawerTest, HideWhileClosedStaysOffScreenAndTellsTheHostAgain) {
  showHost();
  ASSERT_TRUE(swipeLeft());
  EXPECT_EQ(x(), -300);
  advance(0.3);
  EXPECT_FALSE(drawer->isOpen());
  EXPECT_EQ(host->closed, 1);
  EXPECT_EQ(taps(), 0);
  EXPECT_EQ(drawer->blurImageView()->alpha(), 0);
}

TEST_F(DrawerTest, TheLastOfTwoQuickMovesDecides) {
  drawer->show();
  advance(0.3);
  drawer->hide();
  advance(0.1);
  drawer->show();  // reopened before the closing ended
  advance(0.3);
  EXPECT_TRUE(drawer->isOpen());
  EXPECT_EQ(x(), 0);
  EXPECT_EQ(host->closed, 0);
  EXPECT_EQ(taps(), 1);
  EXPECT_EQ(drawer->blurImageView()->alpha(), 1);

  drawer->hide();
  advance(0.1);
  drawer->hide();
  advance(0.3);
  EXPECT_EQ(host->closed, 1);  // one closing ended
  EXPECT_EQ(taps(), 0);
}

TEST_F(DrawerTest, KeepsNeitherHostNorDelegateAlive) {
  std::weak_ptr<Host> weakHost = host;
  auto keep = drawer;
  host.reset();
  EXPECT_TRUE(weakHost.expired());
  EXPECT_EQ(keep->sender(), nullptr);
  keep->show();  // without a host: moves, and tells nobody
  advance(0.3);
  keep->hide();
  advance(0.3);
  EXPECT_FALSE(keep->isOpen());
}

TEST(DrawerBlurTest, BoxBlurSpreadsAPoint) {
  std::vector<uint8_t> px(5 * 5 * 4, 0);
  px[(2 * 5 + 2) * 4 + 3] = 250;
  auto image = std::make_shared<gfx::Image>(5, 5, px);
  auto blurred = JKSideSlipView::blurryImage(image, 0.1);
  ASSERT_NE(blurred, nullptr);
  EXPECT_LT(blurred->rgba()[(2 * 5 + 2) * 4 + 3], 250);
  EXPECT_GT(blurred->rgba()[(1 * 5 + 2) * 4 + 3], 0);
  EXPECT_EQ(JKSideSlipView::blurryImage(image, 0), image);
  EXPECT_EQ(JKSideSlipView::blurryImage(nullptr, 0.5), nullptr);
}

}  // namespace
}  // namespace velmor
