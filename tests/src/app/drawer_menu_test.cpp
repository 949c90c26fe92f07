// The drawer's menu and its header: tags reported to the host, row height, and the header filled
// from the user defaults for signed-in and signed-out users, odd values and avatars included.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/UserDefaults.h"
#include "platform/net/ScriptedTransport.h"
#include "platform/services/ImageLoader.h"
#include "platform/ui/Window.h"
#include "src/app/MenuView.h"
#include "src/app/MineHesderCell.h"
#include "support/Fixture.h"

namespace velmor {
namespace {

// The shared fixture gives each test a fresh image loader and a scripted server on a 375 x 667 screen.
class MenuTest : public testsupport::ScriptedServerTest {
 protected:
  static void store(std::initializer_list<std::pair<const char*, const char*>> values) {
    auto& d = base::UserDefaults::standard();
    for (auto [k, v] : values) d.setObject(v, k);
  }
  std::shared_ptr<MineHesderCell> header(MenuView& menu) {
    auto table = menu.myTableView();
    table->layoutIfNeeded();
    return std::dynamic_pointer_cast<MineHesderCell>(table->cellForRowAtIndexPath({0, 0}));
  }
};

TEST_F(MenuTest, EveryButtonReachesTheHostWithItsTagOncePerTap) {
  store({{"user_id", "7"}});  // signed in, the header shows its counts with their buttons
  auto menu = MenuView::menuView();
  std::vector<ui::IndexPath> got;
  menu->didSelectRowAtIndexPath([&](const base::Value& object, const ui::IndexPath& ip) {
    EXPECT_TRUE(object.isAbsent());
    got.push_back(ip);
  });
  // Reloads hand out the same cell again; its buttons must not pile up actions.
  menu->myTableView()->reloadData();
  menu->myTableView()->reloadData();
  auto window = std::make_shared<ui::Window>(ui::Application::shared().screenBounds());
  window->makeKeyAndVisible();
  window->addSubview(menu);
  auto cell = header(*menu);
  ASSERT_NE(cell, nullptr);

  const std::pair<ui::Button*, int> buttons[] = {
      {cell->btn_1.get(), 1},           {cell->btn_2.get(), 2},       {cell->btn_3.get(), 3},
      {cell->btn_4.get(), 4},           {cell->btn_5.get(), 5},       {cell->img_btn.get(), 100},
      {cell->addFriend_btn.get(), 101}, {cell->video_btn.get(), 102}, {cell->focus_btn.get(), 103},
      {cell->fans_btn.get(), 104},
  };
  for (auto [button, tag] : buttons) {
    got.clear();
    EXPECT_TRUE(touch().tap(button)) << tag;  // the host decides what happens
    ASSERT_EQ(got.size(), 1u) << tag;
    EXPECT_EQ(got[0], ui::IndexPath::forRow(tag, 0));
  }
  EXPECT_FALSE(menu->myTableView()->indexPathForSelectedRow().has_value());
  EXPECT_EQ(menu->myTableView()->separatorStyle, ui::TableViewCellSeparatorStyle::None);
  EXPECT_FALSE(menu->myTableView()->bounces);
  EXPECT_EQ(cell->selectionStyle, ui::TableViewCellSelectionStyle::None);
}

TEST_F(MenuTest, RowIsOneScreenHighOrScrollsOnShortScreens) {
  for (auto [height, row] : {std::pair{480.0, 550.0}, {499.0, 550.0}, {500.0, 500.0}, {667.0, 667.0}}) {
    ui::Application::shared().setScreenSize({320, height});
    auto menu = MenuView::menuView();
    EXPECT_EQ(menu->myTableView()->rectForRowAtIndexPath({0, 0}).height(), row) << height;
  }
}

TEST_F(MenuTest, HeaderForASignedInUser) {
  store({{"user_id", "7"},
         {"user_avatar", "http://img.example/7.png"},
         {"nick_name", "小明"},
         {"praise_num", "12"},
         {"video_num", "3"},
         {"attention_num", "4"},
         {"followed_num", "5"},
         {"newInfo", "0"}});
  auto menu = MenuView::menuView();
  auto window = std::make_shared<ui::Window>(ui::Application::shared().screenBounds());
  window->makeKeyAndVisible();
  window->addSubview(menu);
  auto cell = header(*menu);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->name->text(), "小明");
  EXPECT_EQ(cell->count->text(), "12");
  EXPECT_EQ(cell->videocount_lab->text(), "3");
  EXPECT_EQ(cell->focuscount_lab->text(), "4");
  EXPECT_EQ(cell->fanscount_lab->text(), "5");
  EXPECT_FALSE(cell->countview->isHidden());
  EXPECT_TRUE(cell->red_lb->isHidden());
  EXPECT_EQ(cell->img->cornerRadius(), 35);
  EXPECT_TRUE(cell->img->clipsToBounds());
  EXPECT_EQ(cell->red_lb->cornerRadius(), 3);
  // The avatar shows the placeholder while the picture is fetched.
  EXPECT_EQ(cell->img->imageName(), "默认头像");
  // It goes out once the disk cache has been looked at, off the main thread.
  ASSERT_TRUE(loop().runUntil([&] { return server->count() > 0; }, 5.0));
  EXPECT_EQ(server->lastRequest().address(), "http://img.example/7.png");

  // Anything but "0" (or nothing at all) shows the dot; a "<null>" nickname shows no name.
  for (const char* info : {"1", ""}) {
    store({{"newInfo", info}, {"nick_name", "<null>"}});
    menu->myTableView()->reloadData();
    cell = header(*menu);
    EXPECT_FALSE(cell->red_lb->isHidden()) << info;
    EXPECT_EQ(cell->name->text(), "");
  }
  base::UserDefaults::standard().removeObjectForKey("newInfo");
  menu->myTableView()->reloadData();
  EXPECT_FALSE(header(*menu)->red_lb->isHidden());
}

TEST_F(MenuTest, HeaderForASignedOutUser) {
  store({{"user_id", "7"}, {"praise_num", "12"}});
  auto menu = MenuView::menuView();
  ASSERT_EQ(header(*menu)->count->text(), "12");

  // Log-out and the home screen's refresh leave empty values behind.
  store({{"user_id", ""},
         {"user_avatar", ""},
         {"nick_name", ""},
         {"praise_num", ""},
         {"video_num", ""},
         {"attention_num", ""},
         {"followed_num", ""},
         {"newInfo", ""}});
  const size_t requests = server->count();
  menu->myTableView()->reloadData();
  auto cell = header(*menu);
  EXPECT_EQ(cell->name->text(), "未登录");
  EXPECT_TRUE(cell->countview->isHidden());
  EXPECT_TRUE(cell->red_lb->isHidden());
  EXPECT_EQ(cell->count->text(), "");  // no previous account's like count
  EXPECT_EQ(cell->videocount_lab->text(), "");
  EXPECT_EQ(cell->img->imageName(), "默认头像");
  EXPECT_EQ(server->count(), requests);  // an empty address fetches nothing

  // Defaults never written: nothing shows "(null)".
  for (const char* key : {"user_id", "video_num", "attention_num", "followed_num"}) {
    base::UserDefaults::standard().removeObjectForKey(key);
  }
  menu->myTableView()->reloadData();
  cell = header(*menu);
  EXPECT_EQ(cell->name->text(), "未登录");
  EXPECT_EQ(cell->fanscount_lab->text(), "");
}

// Whatever a profile reply left in the user defaults, and avatar addresses and pictures that are not
// what they claim: the header always shows, never crashes.
TEST_F(MenuTest, HeaderShowsOddProfileValuesAndAvatarsThatAreNotPictures) {
  struct Case {
    const char* value;    // every profile count and the name
    const char* avatar;   // the stored avatar address
    const char* picture;  // the body served for it, when asked
  };
  const std::string longName(5000, 'n');
  const Case cases[] = {
      {"<null>", "", ""},
      {"(null)", "not an address", "x"},
      {"-99999999999999999999", "http://", "\x89PNG\r\n\x1a\n"},
      {"\xff\xfe\xc3", "http://img.example/a.png", "<html>404</html>"},
      {longName.c_str(), "file:///etc/passwd", ""},
      {"😀", "http://img.example/../../x.png", "GIF89a"},
  };
  auto& d = base::UserDefaults::standard();
  d.setObject("7", "user_id");
  auto menu = MenuView::menuView();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.avatar);
    for (const char* key :
         {"nick_name", "praise_num", "video_num", "attention_num", "followed_num", "newInfo"}) {
      d.setObject(c.value, key);
    }
    d.setObject(c.avatar, "user_avatar");
    menu->myTableView()->reloadData();
    menu->myTableView()->layoutIfNeeded();
    while (auto i = server->findPending("")) ASSERT_TRUE(server->respond(*i, 200, c.picture));
    runUntilIdle();
    auto cell = std::dynamic_pointer_cast<MineHesderCell>(menu->myTableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->img->imageName(), "默认头像");  // nothing here is a picture
    EXPECT_FALSE(cell->countview->isHidden());
  }
}

}  // namespace
}  // namespace velmor
