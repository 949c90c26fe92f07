// My profile reached from the drawer avatar, its nickname editor, the choice sheet and the photo sheet,
// and another user's profile, drawn as the window draws them. VELMOR_SCREENSHOT_DIR keeps the pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "ScreenshotFixture.h"
#include "platform/base/UserDefaults.h"
#include "platform/net/ScriptedTransport.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "shell/Renderer.h"
#include "src/app/AppDelegate.h"
#include "src/feed/ViewController.h"
#include "src/profile/FriendDateTableViewController.h"
#include "src/profile/MyDateTableViewController.h"
#include "src/profile/ProfileFieldEditor.h"
#include "support/Fixture.h"
#include "support/HomeTouches.h"
#include "support/TouchSteps.h"

namespace {

using gfx::Color;

// Channels r, g and b must each lie within tol, 0.02 by default; alpha is not compared.
bool near(Color a, Color b, double tol = 0.02) {
  return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol;
}

// The getUserById answer both tests feed. "status" is the string "1", sex 1 is expected to show as
// "男", and user_avatar is empty.
const base::Json kUser = {{"status", "1"},
                          {"user",
                           {{"nick_name", "小明同学"},
                            {"sex", 1},
                            {"age", 28},
                            {"signature", "每天一个小视频"},
                            {"province_name", "浙江"},
                            {"city_name", "杭州"},
                            {"user_avatar", ""}}}};

class ProfileScreensTest : public testsupport::LaunchedAppTest {
 protected:
  // Stores "3" under user_id in the standard defaults, then answers the home screen's first load,
  // so each test starts from a loaded home screen.
  void SetUp() override {
    LaunchedAppTest::SetUp();
    base::UserDefaults::standard().setObject("3", "user_id");
    answerHomeLoad();
  }
  // A null target view converts into window points, the same coordinates the rendered canvas is
  // sampled in.
  static gfx::Rect onScreen(const ui::View& v) { return v.convertRectToView(v.bounds(), nullptr); }
  ::testing::AssertionResult tapRow(velmor::MyDateTableViewController& page, int row) {
    return testsupport::tapRow(touch(), *page.tableView(), row);
  }
};

TEST_F(ProfileScreensTest, MyProfileItsNicknameEditorAndItsSheets) {
  ASSERT_TRUE(testsupport::tapMenu(touch(), *home, 100));  // the drawer's avatar
  auto page = top<velmor::MyDateTableViewController>();
  ASSERT_NE(page, nullptr);
  // The page asks for getUserById once it is on top; answering before render means the labels
  // carry kUser's values.
  ASSERT_TRUE(server->respondJsonTo("getUserById", kUser));
  auto canvas = render("my_profile");
  // Each of the five labels must sit below the 64-point bar and leave more than 30 points off
  // white.
  for (const auto& label : {page->nick_name, page->sex, page->age, page->area, page->signature}) {
    const gfx::Rect r = onScreen(*label);
    EXPECT_GE(r.y(), 64) << label->text();
    EXPECT_GT(ink(*canvas, r, Color::whiteColor()), 30) << label->text();
  }
  // Even with an empty user_avatar, the avatar's area must show more than 200 points off white.
  EXPECT_GT(ink(*canvas, onScreen(*page->user_avatar), Color::whiteColor()), 200);

  // The nickname editor, with a name typed.
  ASSERT_TRUE(tapRow(*page, 3));
  auto editor = top<velmor::NickNameViewController>();
  ASSERT_NE(editor, nullptr);
  // Lets the push animation end before the field is tapped.
  advance(1);  // the push
  ASSERT_TRUE(touch().tap(editor->nick_nameField));
  ASSERT_TRUE(touch().typeText("新名字"));
  canvas = render("nickname_editor");
  const gfx::Rect field = onScreen(*editor->nick_nameField);
  EXPECT_GE(field.y(), 64);
  // The field's own area shows ink from the typed name, yet 4 points in from its right edge it
  // stays white.
  EXPECT_TRUE(near(canvas->colorAt({field.maxX() - 4, field.midY()}), Color::whiteColor()));
  EXPECT_GT(ink(*canvas, field, Color::whiteColor()), 50);
  // After the unanimated pop the page sends getUserById again, so it is answered again before the
  // next row is tapped.
  nav->popViewController(false);
  ASSERT_TRUE(server->respondJsonTo("getUserById", kUser));

  // The area sheet: dimmed screen, white panel at the bottom with its buttons and two wheels.
  ASSERT_TRUE(tapRow(*page, 9));
  // Two provinces with their city lists, for the sheet's two wheels.
  ASSERT_TRUE(server->respondJsonTo(
      "queryAreaList",
      {{"status", "1"},
       {"areaList",
        {{{"areaId", 1},
          {"areaName", "浙江"},
          {"cityList", {{{"areaId", 11}, {"areaName", "杭州"}}, {{"areaId", 12}, {"areaName", "宁波"}}}}},
         {{"areaId", 2}, {"areaName", "四川"}, {"cityList", {{{"areaId", 21}, {"areaName", "成都"}}}}}}}}));
  // The sheet is added inside the page's view, not pushed; front() takes the first one found.
  auto* sheet = page->view()->descendants<velmor::PickerChoiceView>().front();
  canvas = render("area_sheet");
  const gfx::Rect panel = onScreen(*sheet->bgV);
  // On the 667-point screen the 260-point panel spans from y 407 down to the bottom edge.
  EXPECT_NEAR(panel.y(), 667 - 260, 0.5);
  EXPECT_NEAR(panel.maxY(), 667, 0.5);
  // The expected grey is 0.2 * 0.8 + 0.2 = 0.36, within 0.05.
  EXPECT_TRUE(near(canvas->colorAt({187, 300}), Color::white(0.2 * 0.8 + 0.2), 0.05));  // a white row dimmed
  EXPECT_TRUE(near(canvas->colorAt({187, panel.maxY() - 10}), Color::whiteColor()));
  EXPECT_GT(ink(*canvas, onScreen(*sheet->conpleteBtn), Color::whiteColor()), 20);
  EXPECT_GT(ink(*canvas, onScreen(*sheet->cancelBtn), Color::whiteColor()), 20);
  EXPECT_GT(ink(*canvas, onScreen(*sheet->pickerV), Color::whiteColor()), 200);
  // Cancel closes the sheet, and advance(1) lets it go before the photo row is tapped.
  ASSERT_TRUE(touch().tap(sheet->cancelBtn));
  advance(1);

  // The photo sheet over the table screen.
  ASSERT_TRUE(tapRow(*page, 1));
  auto* photos = page->view()->descendants<velmor::photosView>().front();
  canvas = render("photo_sheet");
  const gfx::Rect library = onScreen(*photos->libraryButton());
  // Over a table screen the sheet rests 60 points up from the table's origin, which lies 64 points
  // above its first row: the cancel button shows.
  EXPECT_LE(onScreen(*photos->cancelButton()).y(), 667 - 40);
  EXPECT_GT(ink(*canvas, library, Color::whiteColor()), 30);
}

TEST_F(ProfileScreensTest, AnotherUsersProfile) {
  auto page = ui::Storyboard("Mine").instantiateAs<velmor::FriendDateTableViewController>("FriendDate");
  ASSERT_NE(page, nullptr);
  // The id is set before the push, so the page already has it when it sends getUserById.
  page->setValue("user_id", base::Value("5"));
  nav->pushViewController(page, true);
  ASSERT_TRUE(server->respondJsonTo("getUserById", kUser));
  auto canvas = render("friend_profile");
  EXPECT_EQ(page->sex->text(), "男");
  for (const auto& label : {page->nick_name, page->area, page->signature})
    EXPECT_GT(ink(*canvas, onScreen(*label), Color::whiteColor()), 30) << label->text();
}

}  // namespace
