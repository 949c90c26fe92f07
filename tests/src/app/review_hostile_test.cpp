// The drawer header fed with whatever a profile reply left in the user defaults, and avatar
// addresses and pictures that are not what they claim: it always shows, never crashes.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/base/UserDefaults.h"
#include "platform/net/ScriptedTransport.h"
#include "platform/services/ImageLoader.h"
#include "platform/ui/Window.h"
#include "src/common/MenuView.h"
#include "src/common/MineHesderCell.h"
#include "support/Fixture.h"

namespace velmor {
namespace {

// The shared fixture gives each test a fresh image loader and a scripted server on a 375 x 667 screen.
class ReviewDrawerHostile : public testsupport::ScriptedServerTest {};

TEST_F(ReviewDrawerHostile, OddProfileValuesAndAvatarsShowTheHeader) {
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
