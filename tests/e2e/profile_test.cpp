// The own profile against the local server: every field changed through its editor or sheet is what
// the server reads back, the new avatar is served as a JPEG, and the page shows what it read.
#include "E2eFixture.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHud.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "src/app/Scenes.h"
#include "src/net/Session.h"
#include "src/profile/MyDateTableViewController.h"
#include "src/profile/ProfileFieldEditor.h"
#include "support/TouchSteps.h"

namespace {

using velmor::MyDateTableViewController;
using velmor::PickerChoiceView;
using velmor::ProfileFieldEditor;

// Own window whose navigation root is a placeholder, signed in as sample user 1. A test pushes the
// profile page and keeps it in page, which the helpers read.
class ProfileE2e : public e2e::E2eTest {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    // Scenes are registered before any storyboard is instantiated in the test.
    velmor::registerScenes();
    auto shown = testsupport::openNavigationWindow(std::make_shared<ui::PlaceholderViewController>());
    window = shown.window;
    nav = shown.nav;
    ASSERT_TRUE(velmor::signIn(base::Value("1")));  // sample user 1
  }
  void TearDown() override {
    // The picker's library folder is cleared so later tests do not see this test's temporary
    // folder.
    ui::ImagePickerController::setLibraryFolder("");
    window.reset();
    nav.reset();
    E2eTest::TearDown();
  }
  // A finger on the row, brought into view first.
  void tapRow(int row) {
    // The row is scrolled into view and the table laid out so the cell exists before the tap. The
    // row number is streamed into each failure message.
    auto& table = *page->tableView();
    const auto ip = ui::IndexPath::forRow(row, 0);
    table.scrollToRowAtIndexPath(ip, ui::TableViewScrollPosition::None, false);
    table.layoutIfNeeded();
    ASSERT_TRUE(touch().tap(table.cellForRowAtIndexPath(ip))) << row;
  }
  // Opens the editor of `row`, saves `text` and waits until the page has read the record again.
  void edit(int row, const std::string& text, const std::shared_ptr<ui::Label>& label,
            const std::string& shown) {
    tapRow(row);
    // The editor is the top controller after the tap; shared_from_this gives the shared pointer
    // needed for dynamic_pointer_cast.
    auto editor = std::dynamic_pointer_cast<ProfileFieldEditor>(nav->topViewController()->shared_from_this());
    ASSERT_NE(editor, nullptr) << row;
    ASSERT_TRUE(touch().tap(editor->field)) << row;
    ASSERT_TRUE(touch().typeText(text)) << row;
    ASSERT_TRUE(touch().tap(nav->navigationBar()->rightButton())) << row;  // 保存
    // All three must hold together: the editor has popped back to the page, the label shows the
    // saved text, and the HUD of the re-read has gone.
    ASSERT_TRUE(waitFor([&] {
      return nav->topViewController() == page.get() && label->text() == shown && !page->HUD->isVisible();
    })) << row;
  }
  // Chooses with the choice sheet of `row`, turning the wheels to `rows`, and waits for `shown`.
  void choose(int row, std::vector<int> rows, const std::shared_ptr<ui::Label>& label,
              const std::string& shown) {
    tapRow(row);
    advance(PickerChoiceView::kSlideDuration);  // the sheet rises
    // The last PickerChoiceView under the page's view is taken as the sheet just opened.
    auto* sheet = page->view()->descendants<PickerChoiceView>().back();
    // The wheel count must match the rows given: one for sex, two for area with province then
    // city, as {1, 0} turns them.
    ASSERT_TRUE(
        waitFor([&] { return sheet->pickerV->numberOfComponents() == static_cast<int>(rows.size()); }));
    for (size_t c = 0; c < rows.size(); ++c)
      ASSERT_TRUE(testsupport::turnWheel(touch(), *sheet->pickerV, static_cast<int>(c), rows[c])) << row;
    ASSERT_TRUE(touch().tap(sheet->conpleteBtn)) << row;
    advance(PickerChoiceView::kSlideDuration);  // the sheet goes
    // HUD is checked for null before use, since the condition may run before the page has made
    // one.
    ASSERT_TRUE(waitFor([&] { return label->text() == shown && page->HUD && !page->HUD->isVisible(); }))
        << row;
  }

  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::NavigationController> nav;
  std::shared_ptr<MyDateTableViewController> page;
};

TEST_F(ProfileE2e, EveryFieldChangedOnTheProfileIsReadBackFromTheServer) {
  testsupport::TempDir photos;
  // A 64 by 48 RGBA buffer is 12288 bytes, all set to 90.
  std::vector<uint8_t> px(64 * 48 * 4, 90);
  ASSERT_TRUE(gfx::writePngFile(gfx::Image(64, 48, px), (photos.path() / "me.png").string()));
  ui::ImagePickerController::setLibraryFolder(photos.path());

  page = ui::Storyboard("Mine").instantiateAs<MyDateTableViewController>("MyDate");
  nav->pushViewController(page, false);
  // A made and hidden HUD marks the end of the page's first read.
  ASSERT_TRUE(waitFor([&] { return page->HUD && !page->HUD->isVisible(); }));
  ASSERT_FALSE(page->nick_name->text().empty());

  edit(MyDateTableViewController::kNickRow, "新的昵称", page->nick_name, "新的昵称");
  edit(MyDateTableViewController::kAgeRow, "33", page->age, "33");
  edit(MyDateTableViewController::kSignatureRow, "今天也要开心", page->signature, "今天也要开心");
  // The other sex than the sample user's, so the change is seen.
  const bool wasFemale = page->sex->text() == "女";
  const std::string sex = wasFemale ? "男" : "女";
  // The wheel row is 1 when the sample user was female and 0 otherwise. It matches the sex value
  // later expected from the server.
  choose(MyDateTableViewController::kSexRow, {wasFemale ? 1 : 0}, page->sex, sex);
  const auto areas = call(velmor::api::queryAreaList());
  ASSERT_TRUE(areas);
  // Index 1 of the area list and its first city match the wheel rows {1, 0}. The label is expected
  // as the two names with one space between.
  const auto& province = (*areas)["areaList"][1];
  const std::string area = base::Value::at(province, "areaName").text() + " " +
                           base::Value::at(province["cityList"][0], "areaName").text();
  choose(MyDateTableViewController::kAreaRow, {1, 0}, page->area, area);

  tapRow(MyDateTableViewController::kAvatarRow);
  advance(velmor::photosView::kSlideDuration);  // the sheet rises
  ASSERT_TRUE(touch().tap(page->view()->descendants<velmor::photosView>().front()->libraryButton()));
  auto* picker = dynamic_cast<ui::ImagePickerController*>(window->topViewController());
  ASSERT_NE(picker, nullptr);
  ASSERT_FALSE(picker->itemButtons().empty());
  ASSERT_TRUE(touch().tap(picker->itemButtons().front()));
  // Waits until the avatar holds an image 48 pixels wide, taken from the 64 by 48 PNG placed in
  // the library folder.
  ASSERT_TRUE(
      waitFor([&] { return page->user_avatar->image() && page->user_avatar->image()->pixelWidth() == 48; }));

  const auto reply = call(velmor::api::getUserById("1"));
  ASSERT_TRUE(reply);
  const auto& user = (*reply)["user"];
  EXPECT_EQ(base::Value::at(user, "nick_name").text(), "新的昵称");
  EXPECT_EQ(base::Value::at(user, "age").text(), "33");
  EXPECT_EQ(base::Value::at(user, "signature").text(), "今天也要开心");
  EXPECT_EQ(base::Value::at(user, "sex").text(), wasFemale ? "1" : "0");
  EXPECT_EQ(base::Value::at(user, "province_id").text(), base::Value::at(province, "areaId").text());
  // The stored avatar came from a PNG and must now be served as a JPEG.
  const auto avatar = fetch(base::Value::at(user, "user_avatar").text());
  ASSERT_TRUE(avatar);
  EXPECT_TRUE(gfx::looksLikeJpeg(*avatar));

  // Shown again after a fresh read.
  page->requestData();
  ASSERT_TRUE(waitFor([&] { return !page->HUD->isVisible(); }));
  EXPECT_EQ(page->nick_name->text(), "新的昵称");
  EXPECT_EQ(page->sex->text(), sex);
  EXPECT_EQ(page->age->text(), "33");
  EXPECT_EQ(page->area->text(), area);
  EXPECT_EQ(page->signature->text(), "今天也要开心");
}

}  // namespace
