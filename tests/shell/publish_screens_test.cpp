// The publish screen and the friend picker drawn as a person sees them: the yellow bar, the clip's
// thumbnail, the hot tags from y 439; the picker's group headers and its section index, whose taps
// scroll the list. VELMOR_SCREENSHOT_DIR keeps the pictures as PNG files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/base/UserDefaults.h"
#include "platform/net/ScriptedTransport.h"
#include "platform/services/RecordingKit.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TouchDispatcher.h"
#include "platform/ui/Window.h"
#include "shell/Renderer.h"
#include "src/app/AppDelegate.h"
#include "src/feed/ViewController.h"
#include "src/record/FriendSearchController.h"
#include "src/record/PublishViewController.h"
#include "support/Fixture.h"

namespace {

namespace fs = std::filesystem;
using gfx::Color;

// Channels r, g and b within tol, 0.03 by default; alpha is ignored.
bool near(Color a, Color b, double tol = 0.03) {
  return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol;
}

class PublishScreensTest : public testsupport::ScreenTest {
 protected:
  PublishScreensTest() : ScreenTest(NoWindow) {}  // the app makes its own
  // The window on top: the recorder's while it shows.
  static ui::Window& keyWindow() { return *ui::Application::shared().keyWindow(); }
  // Lays the key window out, then renders it at scale 2. The PNG is written only when
  // VELMOR_SCREENSHOT_DIR is set and not empty.
  std::unique_ptr<gfx::CairoContext> shoot(const char* name) {
    keyWindow().layoutIfNeeded();
    auto canvas = shell::renderView(keyWindow(), 2);
    if (const char* dir = std::getenv("VELMOR_SCREENSHOT_DIR"); dir && *dir)
      canvas->writePng((fs::path(dir) / name).string());
    return canvas;
  }
  // Steps one point at a time across the band and counts the points whose colour is more than 0.1
  // from background in any channel.
  static int ink(gfx::CairoContext& c, gfx::Rect band, Color background) {
    int n = 0;
    for (double x = band.x(); x < band.maxX(); x += 1)
      for (double y = band.y(); y < band.maxY(); y += 1) n += !near(c.colorAt({x, y}), background, 0.1);
    return n;
  }
};

TEST_F(PublishScreensTest, ThePublishFormAndTheFriendPicker) {
  // The user id is set before launch, so the app starts signed in.
  signIn("7");
  auto delegate = launchApp();
  auto homeScreen = std::dynamic_pointer_cast<velmor::ViewController>(nav->viewControllers().front());
  // The first load's hint takes the screen's touches until its answer is in.
  server->respondJsonTo("typeList", {{"status", "1"}, {"type_list", base::Json::array()}});
  runUntilIdle();
  server->respondJsonTo("hotList", {{"status", "1"}, {"video_list", base::Json::array()}});
  runUntilIdle();
  // The home screen's button puts the recorder first in homeScreen->navigation's stack.
  ASSERT_TRUE(touch().tap(homeScreen->btn));
  auto recorder = std::dynamic_pointer_cast<services::RecorderViewController>(
      homeScreen->navigation->viewControllers().front());
  ASSERT_NE(recorder, nullptr);
  const fs::path clip = home() / "rec.mp4", thumb = home() / "rec.png";
  // The clip is a one-byte file. The thumbnail is a real PNG, copied in, so the publish screen has
  // a decodable picture to show.
  std::ofstream(clip) << "V";
  fs::copy_file(fs::path(VELMOR_RESOURCES_DIR) / "photos" / "city.png", thumb);
  // Finishing the recorder pushes the publish screen, which is then on top of the stack.
  recorder->finish(clip.string(), thumb.string());
  runUntilIdle();
  auto publish = std::dynamic_pointer_cast<velmor::PublishViewController>(
      homeScreen->navigation->viewControllers().back());
  ASSERT_NE(publish, nullptr);
  // The two hot tags answered here become tagButtons[0] and [1].
  ASSERT_TRUE(server->respondJsonTo(
      "hotLabel", {{"status", "1"}, {"list", {{{"label_name", "#美食#"}}, {{"label_name", "#旅行#"}}}}}));
  runUntilIdle();
  advance(1);

  auto form = shoot("publish-screen.png");
  // (10, 40) lies within the 64-point bar.
  EXPECT_TRUE(near(form->colorAt({10, 40}), Color::rgb(244, 186, 11)));  // the yellow bar
  ASSERT_NE(publish->img->image(), nullptr);
  // (45, 45) is in the image view's own points, converted to the window.
  const auto picture = publish->img->convertPointToView({45, 45}, nullptr);
  EXPECT_FALSE(
      near(form->colorAt(picture), Color::rgb(200, 200, 200)));  // the thumbnail, not the empty frame
  const auto tag = publish->tagButtons[0]->convertPointToView({0, 0}, nullptr);
  // The first tag's top edge must be exactly at y 439.
  EXPECT_EQ(tag.y, 439);
  EXPECT_TRUE(near(form->colorAt({tag.x + 3, tag.y + 3}), Color::rgb(128, 128, 128)));
  EXPECT_GT(ink(*form, gfx::Rect(tag.x, tag.y, publish->tagButtons[0]->frame().width(), 30),
                Color::rgb(128, 128, 128)),
            20);  // "#美食#"

  ASSERT_TRUE(touch().tap(publish->friends));
  advance(1);
  auto picker = std::dynamic_pointer_cast<velmor::FriendSearchController>(
      homeScreen->navigation->viewControllers().back());
  ASSERT_NE(picker, nullptr);
  // There are 11 names, mixing Latin, Chinese and one starting with a digit. friend_id is read
  // before each push_back, so the ids run 1 to 11.
  base::Json list = base::Json::array();
  for (const char* name :
       {"Tom", "Tina", "安妮", "白雪", "陈晨", "大卫", "二宝", "方舟", "高山", "Hans", "9号"})
    list.push_back({{"friend_id", list.size() + 1}, {"nick_name", name}});
  ASSERT_TRUE(server->respondJsonTo("queryAitList", {{"status", "1"}, {"list", list}}));
  runUntilIdle();
  auto shown = shoot("friend-picker.png");
  auto& table = *picker->tableView;
  // The first group's header, with "  A", must be on screen.
  auto header = table.headerViewForSection(0);
  ASSERT_NE(header, nullptr);
  const auto h = header->convertPointToView({0, 0}, nullptr);
  // 200 points in, the header shows only its 240 grey background.
  EXPECT_TRUE(near(shown->colorAt({h.x + 200, h.y + 11}), Color::rgb(240, 240, 240)));
  EXPECT_GT(ink(*shown, gfx::Rect(h.x, h.y, 40, 22), Color::rgb(240, 240, 240)), 10);  // "  A"
  // The index frame is in the table's points; the strip's origin is converted to window points for
  // sampling.
  const gfx::Rect index = table.sectionIndexFrame();
  const auto strip = table.convertPointToView(index.origin, nullptr);
  EXPECT_GT(ink(*shown, gfx::Rect(strip.x, strip.y, index.width(), index.height()), Color::whiteColor()), 40);

  // A tap on the index's last entry ("#") scrolls the list to its group.
  const double n = static_cast<double>(table.sectionIndexTitles().size());
  // The n entries of height e are centred in the strip's height H. Entries start at (H - n*e) / 2,
  // and the last entry's middle lies (n - 0.5)*e below that. With, say, H 400, n 10 and e 14, that
  // gives 130 + 133 = 263.
  const double lastY = (index.height() - n * ui::TableView::kSectionIndexEntryHeight) / 2 +
                       (n - 0.5) * ui::TableView::kSectionIndexEntryHeight;
  // 8 points in from the strip's left edge keeps the tap inside the index.
  const auto at = table.convertPointToView({index.x() + 8, index.y() + lastY}, nullptr);
  ASSERT_TRUE(touch().tapAt(at));
  // A positive y offset shows the list has scrolled down to the last group.
  EXPECT_GT(table.contentOffset().y, 0);
  shoot("friend-picker-index.png");

  // Back on the form, publishing: the whole percentage inside the spinner's dark box.
  homeScreen->navigation->popViewController(false);
  ASSERT_TRUE(touch().tap(publish->uploadButton));
  ASSERT_TRUE(server->findPending("/v/upload"));
  // Reporting 1 of 1 bytes sent sets the progress label to "100.0％".
  server->progress(*server->findPending("/v/upload"), 1, 1);
  ASSERT_EQ(publish->la_shangchuan->text(), "100.0％");
  auto uploading = shoot("publish-uploading.png");
  const gfx::Rect box =
      publish->activity->superview()->convertRectToView(publish->activity->superview()->bounds(), nullptr);
  // The box's own dark colour is sampled near its left edge and used as the background when
  // counting the label's ink.
  const Color dark = uploading->colorAt({box.x() + 3, box.y() + 70});
  EXPECT_GT(ink(*uploading, gfx::Rect(box.x() + 6, box.y() + 64, 88, 24), dark), 20);  // "100.0％"
}

}  // namespace
