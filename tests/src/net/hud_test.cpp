/*
 * Tests the HUD helpers on a screen from the nettest fixture: loading overlays held in the
 * screen's HUD member, error toasts and notices on the key window, and the HudToast shortcuts.
 * Time moves only through advance, so each visibility check pins one moment. An error toast is
 * checked at 0.69 and 0.71 seconds, a notice at 1.99 and 2.01, and each then needs
 * kAnimationDuration more before it is removed. A hidden loading overlay stays on its view for
 * reuse, while a replaced one is removed at once.
 */
#include "src/ui/HUD.h"

#include "platform/ui/Control.h"
#include "reply_fixture.h"

namespace {

using nettest::ScreenTest;
using HudTest = ScreenTest;
using velmor::HudToast;

TEST_F(HudTest, LoadingHintIsRememberedAndHiddenButStaysOnItsView) {
  auto& view = *screen->view();
  // A clear background colour is passed, and the overlay still blocks touches while the load runs.
  velmor::showHudInView(*screen, view, "数据加载中", gfx::Color::clear());
  ASSERT_TRUE(screen->HUD);
  auto hud = screen->HUD;
  EXPECT_EQ(hud->superview(), &view);
  EXPECT_TRUE(hud->isVisible());
  EXPECT_EQ(hud->labelText(), "数据加载中");
  EXPECT_EQ(hud->mode(), ui::ProgressHud::Mode::Indeterminate);
  EXPECT_TRUE(hud->spinner().isVisibleOnScreen());
  EXPECT_TRUE(hud->backgroundColor().isClear());
  EXPECT_TRUE(hud->blocksTouches());

  velmor::hideHud(*screen);
  // One second lets the hide finish. The overlay stays a subview and remains in screen->HUD.
  advance(1);
  EXPECT_FALSE(hud->isVisible());
  EXPECT_TRUE(hud->isHidden());
  EXPECT_EQ(hud->superview(), &view);
  EXPECT_EQ(screen->HUD, hud);
}

TEST_F(HudTest, SecondLoadingHintReplacesTheFirstWhichDoesNotLinger) {
  auto& view = *screen->view();
  // The second hint does not reuse the first overlay. The first one is removed at once, and the
  // fixture's visibleHuds sees only the new one.
  velmor::showHudInViewHint(*screen, view, "一");
  auto first = screen->HUD;
  velmor::showHudInViewHint(*screen, view, "二");
  ASSERT_NE(screen->HUD, first);
  EXPECT_EQ(screen->HUD->labelText(), "二");
  // The first is taken away at once: no spinner is left that nothing would ever hide.
  EXPECT_FALSE(first->isVisible());
  EXPECT_EQ(first->superview(), nullptr);
  ASSERT_EQ(visibleHuds().size(), 1u);

  velmor::hideHud(*screen);
  EXPECT_TRUE(visibleHuds().empty());
}

TEST_F(HudTest, HideHudWithoutAHintDoesNothing) {
  // With nothing shown, hiding leaves HUD null rather than creating an overlay.
  velmor::hideHud(*screen);
  EXPECT_FALSE(screen->HUD);
}

TEST_F(HudTest, ErrorToastIsTextAloneOnTheKeyWindowForPointSevenSeconds) {
  // The empty string checks that a toast with no text still shows its box.
  for (std::string text : {"网络不给力", ""}) {
    velmor::showErrorHint(*screen, text);
    auto huds = window->descendants<ui::ProgressHud>();
    ASSERT_EQ(huds.size(), 1u);
    ui::ProgressHud* toast = huds[0];
    EXPECT_EQ(toast->superview(), window.get());
    EXPECT_EQ(toast->labelText(), text);
    EXPECT_FALSE(toast->spinner().isVisibleOnScreen());
    // The custom view is an image view with no image, so the toast shows its text alone and no
    // spinner.
    auto* icon = dynamic_cast<ui::ImageView*>(toast->customView().get());
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->image(), nullptr);
    EXPECT_TRUE(toast->box().isVisibleOnScreen());  // an empty text still shows the box

    // 0.69 seconds in, the toast is still up; 0.02 later, at 0.71, it has gone, and after
    // kAnimationDuration it is removed from the window.
    advance(0.69);
    EXPECT_TRUE(toast->isVisible());
    advance(0.02);
    EXPECT_FALSE(toast->isVisible());
    advance(ui::ProgressHud::kAnimationDuration);
    EXPECT_TRUE(window->descendants<ui::ProgressHud>().empty()) << "removed once hidden";
  }
}

TEST_F(HudTest, NoticeSitsBelowTheCentreByScreenHeightAndGoesAfterTwoSeconds) {
  struct Case {
    double height;
    double shift;
  } cases[] = {{568, 200}, {667, 150}, {480, 150}, {736, 150}};
  for (const auto& c : cases) {
    ui::Application::shared().setScreenSize({320, c.height});
    openWindow();
    velmor::showHint(*screen, "上传成功");
    auto huds = window->descendants<ui::ProgressHud>();
    ASSERT_EQ(huds.size(), 1u);
    ui::ProgressHud* notice = huds[0];
    EXPECT_EQ(notice->yOffset(), c.shift) << c.height;
    EXPECT_DOUBLE_EQ(notice->box().center().y, c.height / 2 + c.shift) << c.height;
    EXPECT_EQ(notice->margin(), 10);
    EXPECT_EQ(notice->mode(), ui::ProgressHud::Mode::Text);
    EXPECT_FALSE(notice->blocksTouches());
    // A hit test at the notice's centre lands on the screen's view, because the notice does not
    // block touches.
    EXPECT_EQ(window->hitTest({160, c.height / 2 + c.shift}), screen->view().get()) << "touches pass through";

    advance(1.99);
    EXPECT_TRUE(notice->isVisible());
    advance(0.02 + ui::ProgressHud::kAnimationDuration);
    EXPECT_TRUE(window->descendants<ui::ProgressHud>().empty());
  }
}

TEST_F(HudTest, NoticeYOffsetAddsToTheShift) {
  velmor::showHintYOffset(*screen, "评论成功", 30);
  auto huds = window->descendants<ui::ProgressHud>();
  ASSERT_EQ(huds.size(), 1u);
  // The fixture's default 667-point screen shifts by 150, and the extra 30 gives 180.
  EXPECT_EQ(huds[0]->yOffset(), 180);  // 667-point screen
}

TEST_F(HudTest, ToastOperations) {
  auto success = HudToast::showSuccess("好了");
  ASSERT_TRUE(success);
  auto* icon = dynamic_cast<ui::ImageView*>(success->customView().get());
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->imageName(), "success.png");

  auto message = HudToast::showMessage("请稍候");
  ASSERT_TRUE(message);
  EXPECT_TRUE(message->dimBackground());
  advance(10);
  EXPECT_TRUE(message->isVisible()) << "a message stays until hidden";
  // hideHUD with no view leaves the message up. Only hideHUDForView on the window takes it away.
  HudToast::hideHUD();  // no view: hides nothing
  EXPECT_TRUE(message->isVisible());
  HudToast::hideHUDForView(window.get());
  advance(1);
  EXPECT_TRUE(window->descendants<ui::ProgressHud>().empty());
}

TEST_F(HudTest, WithoutAWindowHintsShowNothingAndDoNotCrash) {
  // After reset there is no window: the helpers return without showing anything, and showError
  // returns null.
  ui::Application::reset();
  velmor::showErrorHint(*screen, "x");
  velmor::showHint(*screen, "y");
  EXPECT_EQ(HudToast::showError("z"), nullptr);
}

TEST_F(HudTest, OverlayShownAgainDuringItsFadeOutStaysUp) {
  auto hud = ui::ProgressHud::showHUDAddedTo(*screen->view(), true);
  hud->removeFromSuperViewOnHide = true;
  hud->hide(true, 0.5);
  advance(0.6);  // fading out
  // Showing the overlay again while it is fading keeps it on screen, even though
  // removeFromSuperViewOnHide is set.
  hud->show(false);
  advance(1);
  EXPECT_TRUE(hud->isVisible());
  EXPECT_TRUE(hud->isVisibleOnScreen());
}

size_t overlaysOn(const ui::View& view) {
  size_t n = 0;
  // Counts only direct subviews that are ProgressHuds, so overlays deeper in the tree are not
  // counted.
  for (const auto& v : view.subviews()) n += std::dynamic_pointer_cast<ui::ProgressHud>(v) ? 1 : 0;
  return n;
}

// However many loads a screen goes through, one overlay at most stays on its view.
TEST_F(HudTest, ReplacedOverlaysLeaveOneOnTheViewShownOrHidden) {
  auto vc = std::make_shared<ui::ViewController>();
  ui::View& view = *vc->view();
  // Even loads are answered and hidden, and odd loads are replaced while still showing. Load 199
  // is odd, so the last overlay is left visible.
  for (int load = 0; load < 200; ++load) {
    velmor::showHudInView(*vc, view, "数据加载中", gfx::Color::clear());
    if (load % 2 == 0) {
      velmor::hideHud(*vc);  // answered: hidden, animated
      advance(1);
    }
  }
  EXPECT_EQ(overlaysOn(view), 1u);
  ASSERT_NE(vc->HUD, nullptr);
  EXPECT_TRUE(vc->HUD->isVisible());
  velmor::hideHud(*vc);
  advance(1);
  EXPECT_FALSE(vc->HUD->isVisible());
  // At most one: the hidden overlay may stay on the view or be removed.
  EXPECT_LE(overlaysOn(view), 1u);
}

}  // namespace
