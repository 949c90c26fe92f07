// The loading hint of a screen: however many loads a screen goes through, one overlay at most stays
// on its view.
#include <memory>

#include <gtest/gtest.h>

#include "platform/ui/ProgressHud.h"
#include "platform/ui/ViewController.h"
#include "src/ui/HUD.h"
#include "support/Fixture.h"

namespace velmor {
namespace {

class ReviewHudTest : public testsupport::PlatformTest {};

size_t overlaysOn(const ui::View& view) {
  size_t n = 0;
  for (const auto& v : view.subviews()) n += std::dynamic_pointer_cast<ui::ProgressHud>(v) ? 1 : 0;
  return n;
}

TEST_F(ReviewHudTest, ReplacedOverlaysLeaveTheViewShownOrHidden) {
  auto vc = std::make_shared<ui::ViewController>();
  ui::View& view = *vc->view();
  for (int load = 0; load < 200; ++load) {
    showHudInView(*vc, view, "数据加载中", gfx::Color::clear());
    if (load % 2 == 0) {
      hideHud(*vc);  // answered: hidden, animated
      advance(1);
    }
  }
  EXPECT_EQ(overlaysOn(view), 1u);
  ASSERT_NE(vc->HUD, nullptr);
  EXPECT_TRUE(vc->HUD->isVisible());
  hideHud(*vc);
  advance(1);
  EXPECT_FALSE(vc->HUD->isVisible());
  EXPECT_LE(overlaysOn(view), 1u);
}

}  // namespace
}  // namespace velmor
