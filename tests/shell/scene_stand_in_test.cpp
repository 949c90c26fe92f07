// A scene whose screen is not built yet, opened over the home screen of the launched app and drawn as
// the window draws it: the bar with its back chevron and the identifier, and the opener's values.
// VELMOR_SCREENSHOT_DIR keeps the picture for a look.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "shell/Renderer.h"
#include "src/app/AppDelegate.h"
#include "src/app/SceneStandIn.h"
#include "support/Fixture.h"

namespace {

using gfx::Color;

bool near(Color a, Color b, double tol = 0.1) {
  return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol;
}

// Points of the rectangle (window points) that are not `background`.
int ink(gfx::CairoContext& canvas, gfx::Rect r, Color background) {
  int n = 0;
  for (double x = r.x(); x < r.maxX(); x += 0.5)
    for (double y = r.y(); y < r.maxY(); y += 0.5) n += !near(canvas.colorAt({x, y}), background);
  return n;
}

class SceneStandInScreenTest : public testsupport::ScreenTest {
 protected:
  SceneStandInScreenTest() : ScreenTest(NoWindow) {}  // the app makes its own
};

TEST_F(SceneStandInScreenTest, ShowsTheBarTheIdentifierAndTheOpenersValues) {
  auto delegate = launchApp();
  ASSERT_NE(nav, nullptr);

  auto standIn = std::make_shared<velmor::SceneStandIn>();
  standIn->setStoryboardIdentity("Mine", "FriendDate");
  standIn->setValue("user_id", "1024");
  nav->pushViewController(standIn, true);
  advance(1);
  runUntilIdle();
  auto canvas = shell::renderView(*window, 2);
  if (const char* dir = std::getenv("VELMOR_SCREENSHOT_DIR"))
    canvas->writePng(std::string(dir) + "/scene_stand_in.png");

  // The app's bar colour behind the chevron and the title, over the page's grey.
  const Color bar = canvas->colorAt({300, 50});
  EXPECT_FALSE(near(bar, Color::white(0.96)));
  EXPECT_GT(ink(*canvas, gfx::Rect(0, 20, 40, 44), bar), 10);     // the back chevron
  EXPECT_GT(ink(*canvas, gfx::Rect(120, 20, 135, 44), bar), 50);  // "FriendDate"
  EXPECT_TRUE(near(canvas->colorAt({300, 400}), Color::white(0.96), 0.02));
  ASSERT_EQ(standIn->rows().size(), 1U);
  EXPECT_EQ(standIn->rows()[0]->text(), "user_id: 1024");
  const gfx::Rect row = standIn->rows()[0]->convertRectToView(standIn->rows()[0]->bounds(), nullptr);
  EXPECT_GE(row.y(), 64);
  EXPECT_GT(ink(*canvas, row, Color::white(0.96)), 50);
  // Nothing drawn between the title and the row but the page.
  EXPECT_EQ(ink(*canvas, gfx::Rect(0, 66, 375, row.y() - 66 - 1), Color::white(0.96)), 0);
}

}  // namespace
