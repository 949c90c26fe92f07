// A picture of the report screen as the window draws it: seven reasons in rows of three with the
// chosen one yellow, and the hint over the empty text view. VELMOR_SCREENSHOT_DIR, when set, keeps
// the PNG for a person to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "ScreenshotFixture.h"
#include "platform/base/UserDefaults.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ScriptedTransport.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "shell/Renderer.h"
#include "src/app/Scenes.h"
#include "src/common/OpenComplaint.h"
#include "src/player/ComplaintController.h"
#include "support/Fixture.h"

namespace {

using gfx::Color;
using gfx::Rect;

bool near(Color a, Color b, double tol = 0.04) {
  return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol;
}

using testsupport::inkIn;

class ComplaintScreenshot : public testsupport::ScreenshotTest {
 protected:
  void SetUp() override {
    ScreenshotTest::SetUp();
    base::UserDefaults::standard().setObject("7", "user_id");
    root = nav->viewControllers().front();
  }
  void TearDown() override {
    root.reset();
    ScreenshotTest::TearDown();
  }

  std::shared_ptr<ui::ViewController> root;
};

TEST_F(ComplaintScreenshot, ReasonsInRowsWithTheChosenOneYellowAndTheHint) {
  ASSERT_TRUE(velmor::openComplaint(*root, "1", "42"));
  auto screen = std::dynamic_pointer_cast<velmor::ComplaintController>(nav->viewControllers().back());
  ASSERT_NE(screen, nullptr);
  base::Json list = base::Json::array();
  for (const char* name :
       {"色情低俗", "政治敏感", "违法犯罪", "垃圾广告", "造谣传谣", "涉嫌欺诈", "侵犯版权"})
    list.push_back({{"id", list.size() + 1}, {"name", name}});
  ASSERT_TRUE(server->respondJsonTo("addVideoAccuseInit", {{"status", "1"}, {"list", list}}));
  advance(0.5);
  ASSERT_EQ(screen->reasonButtons().size(), 7u);
  ASSERT_TRUE(touch().tap(screen->reasonButtons()[4]));

  auto c = shell::renderView(*window, 2);
  if (const char* dir = std::getenv("VELMOR_SCREENSHOT_DIR")) {
    c->writePng((std::filesystem::path(dir) / "complaint.png").string());
  }
  const Color grey = velmor::ComplaintController::unchosenColor();
  const Color yellow = velmor::ComplaintController::chosenColor();
  for (size_t k = 0; k < 7; ++k) {
    SCOPED_TRACE(k);
    const Rect f = screen->reasonButtons()[k]->frame();
    const Color fill = k == 4 ? yellow : grey;
    // Left of the title, inside the rounded corners.
    EXPECT_TRUE(near(c->colorAt({f.minX() + 8, f.midY()}), fill));
    EXPECT_GT(inkIn(*c, f, fill), 100);  // the white title
  }
  // The hint shows as grey text at the top of the empty text view, and nothing below it.
  const Rect tv = screen->textview->frame();
  EXPECT_FALSE(screen->miaoshu_label->isHidden());
  EXPECT_GT(inkIn(*c, Rect(tv.minX() + 2, tv.minY() + 4, tv.width() - 4, 24), Color::whiteColor()), 100);
  EXPECT_EQ(
      inkIn(*c, Rect(tv.minX() + 2, tv.minY() + 40, tv.width() - 4, tv.height() - 44), Color::whiteColor()),
      0);
  EXPECT_GT(inkIn(*c, Rect(0, 20, 375, 44), Color::whiteColor()), 50);  // title and submit
}

TEST_F(ComplaintScreenshot, ATapOnTheHintGivesTheTextViewTheKeyboard) {
  ASSERT_TRUE(velmor::openComplaint(*root, "2", "42", "9"));
  auto screen = std::dynamic_pointer_cast<velmor::ComplaintController>(nav->viewControllers().back());
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(
      server->respondJsonTo("addCommentAccuseInit", {{"status", "1"}, {"list", base::Json::array()}}));
  const gfx::Point onHint = screen->miaoshu_label->convertPointToView({10, 10}, nullptr);
  ASSERT_TRUE(touch().tapAt(onHint));
  EXPECT_TRUE(screen->textview->isFirstResponder());
  EXPECT_TRUE(screen->miaoshu_label->isHidden());
  EXPECT_EQ(screen->textview->inputAccessoryView(), screen->keyboardtools);
}

}  // namespace
