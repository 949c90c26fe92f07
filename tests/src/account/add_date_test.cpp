// Profile completion: the avatar through the photo sheet and the picker, the nickname limit, the
// sex choice, the submit checks and the single upload.
#include "account_fixture.h"
#include "platform/base/Utf16.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ImagePickerController.h"
#include "src/net/Session.h"

namespace velmor::testing {
namespace {

class AddDateTest : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    ASSERT_TRUE(gfx::writePngFile(*picture(300, 200), (photos.path() / "a.png").string()));
    ui::ImagePickerController::setLibraryFolder(photos.path());
    page = openAddDate("314");
  }
  photosView* sheet() {
    auto found = page->view()->descendants<photosView>();
    return found.empty() ? nullptr : found.front();
  }
  ui::ImagePickerController* picker() {
    return dynamic_cast<ui::ImagePickerController*>(window->topViewController());
  }
  void chooseAvatar() {
    EXPECT_TRUE(touch().tap(page->photo_btn));
    ASSERT_NE(sheet(), nullptr);
    EXPECT_TRUE(touch().tap(sheet()->libraryButton()));
    ASSERT_NE(picker(), nullptr);
    ASSERT_TRUE(picker()->pickItemAtIndex(0));
  }

  testsupport::TempDir photos;
  std::shared_ptr<AddDateViewController> page;
};

TEST_F(AddDateTest, APickedPictureBecomesTheAvatarAsItsCentredSquare) {
  EXPECT_EQ(page->img_type, 1);
  EXPECT_TRUE(touch().tap(page->photo_btn));
  ASSERT_NE(sheet(), nullptr);
  advance(photosView::kSlideDuration);
  EXPECT_EQ(sheet()->frame().y(), 0);
  EXPECT_TRUE(touch().tap(sheet()->libraryButton()));
  ASSERT_NE(picker(), nullptr);
  EXPECT_TRUE(picker()->allowsEditing);
  EXPECT_EQ(picker()->itemButtons().size(), 1u);
  ASSERT_TRUE(picker()->pickItemAtIndex(0));
  EXPECT_EQ(window->topViewController(), page.get());  // the picker is dismissed
  EXPECT_EQ(sheet(), nullptr);                         // and the sheet gone
  EXPECT_EQ(page->img_type, 2);
  ASSERT_NE(page->user_photo->image(), nullptr);
  EXPECT_EQ(page->user_photo->image()->pixelWidth(), 200);
  EXPECT_EQ(page->user_photo->image()->pixelHeight(), 200);
}

TEST_F(AddDateTest, CancellingOrAResultWithoutAnEditedImageChoosesNothing) {
  EXPECT_TRUE(touch().tap(page->photo_btn));
  EXPECT_TRUE(touch().tap(sheet()->cancelButton()));
  EXPECT_EQ(sheet(), nullptr);

  EXPECT_TRUE(touch().tap(page->photo_btn));
  EXPECT_TRUE(touch().tap(sheet()->libraryButton()));
  ASSERT_TRUE(picker()->cancel());
  EXPECT_EQ(window->topViewController(), page.get());
  EXPECT_EQ(sheet(), nullptr);
  EXPECT_EQ(page->img_type, 1);

  // The camera is not there on this machine: the sheet stays for the library.
  EXPECT_TRUE(touch().tap(page->photo_btn));
  EXPECT_TRUE(touch().tap(sheet()->cameraButton()));
  EXPECT_EQ(window->topViewController(), page.get());
  ASSERT_NE(sheet(), nullptr);
  auto alert = ui::AlertView::topAlert();  // saying so, over the sheet until the person closes it
  ASSERT_NE(alert, nullptr);
  ASSERT_FALSE(alert->buttonViews().empty());
  EXPECT_TRUE(touch().tap(alert->buttonViews().front()));

  // A picker result that carries no edited image.
  EXPECT_TRUE(touch().tap(sheet()->libraryButton()));
  auto* p = picker();
  ASSERT_NE(p, nullptr);
  ui::ImagePickerResult noEdit;
  noEdit.originalImage = picture(10, 10);
  sheet()->imagePickerControllerDidFinishPickingMediaWithInfo(*p, noEdit);
  EXPECT_EQ(page->img_type, 1);
  EXPECT_EQ(window->topViewController(), page.get());
}

TEST_F(AddDateTest, TheNicknameIsCutAt12UnitsAndAStraddlingEmojiIsDroppedWhole) {
  auto& field = *page->nick_name;
  field.setText("一二三四五六七八九十壹");  // 11 units
  EXPECT_FALSE(field.insertText("😀"));      // would straddle units 12 and 13
  EXPECT_EQ(field.text(), "一二三四五六七八九十壹");
  EXPECT_TRUE(field.insertText("a"));  // the 12th unit
  EXPECT_EQ(field.textLength(), 12u);
  EXPECT_FALSE(field.insertText("b"));  // a 13th keeps the first 12
  EXPECT_EQ(field.text(), "一二三四五六七八九十壹a");
  EXPECT_TRUE(field.deleteBackward());  // deleting always works
  EXPECT_EQ(field.textLength(), 11u);

  // A paste that runs past the end keeps the first 12 units, on a code-point boundary.
  field.setText("ab");
  EXPECT_FALSE(field.insertText("cdefghijk😀xyz"));
  EXPECT_EQ(field.text(), "abcdefghijk");
  // Text longer than 12 that arrived some other way is cut at the next edit a person makes.
  field.setText("0123456789😀😀😀");
  ASSERT_TRUE(touch().tap(field));
  ASSERT_TRUE(touch().typeText("\b"));
  EXPECT_EQ(field.text(), "0123456789😀");
  EXPECT_EQ(AddDateViewController::cutNickName("01234567890😀"), "01234567890");
}

TEST_F(AddDateTest, SexChoiceSwapsTheImagesAndTheValue) {
  EXPECT_TRUE(touch().tap(page->boy_btn));
  EXPECT_EQ(page->sex, "1");
  EXPECT_EQ(page->boy_btn->currentImageName(), "选");
  EXPECT_EQ(page->girl_btn->currentImageName(), "不选");
  EXPECT_TRUE(touch().tap(page->girl_btn));
  EXPECT_EQ(page->sex, "0");
  EXPECT_EQ(page->boy_btn->currentImageName(), "不选");
  EXPECT_EQ(page->girl_btn->currentImageName(), "选");
}

TEST_F(AddDateTest, SubmitChecksAvatarNicknameAndSexInOrder) {
  EXPECT_TRUE(touch().tap(page->login_btn));
  EXPECT_EQ(toasts(), std::vector<std::string>{"请上传头像"});
  clearToasts();
  chooseAvatar();
  EXPECT_TRUE(touch().tap(page->login_btn));
  EXPECT_EQ(toasts(), std::vector<std::string>{"昵称不能为空！"});
  clearToasts();
  page->nick_name->setText("小明");
  EXPECT_TRUE(touch().tap(page->login_btn));
  EXPECT_EQ(toasts(), std::vector<std::string>{"性别不能为空！"});
  EXPECT_EQ(server->count(), 0u);
}

TEST_F(AddDateTest, ADoubleTapUploadsOnceAndSuccessSignsInAtHome) {
  chooseAvatar();
  page->nick_name->setText("小明");
  EXPECT_TRUE(touch().tap(page->boy_btn));
  EXPECT_TRUE(touch().tap(page->login_btn));
  EXPECT_FALSE(touch().tap(page->login_btn));  // disabled, under the loading hint
  ASSERT_EQ(sent("editUser"), 1u);
  EXPECT_FALSE(page->login_btn->isEnabled());
  const auto& r = server->lastRequest();
  EXPECT_EQ(r.field("user_id"), "314");
  EXPECT_EQ(r.field("nick_name"), "小明");
  EXPECT_EQ(r.field("sex"), "1");
  ASSERT_EQ(r.files.size(), 1u);

  ASSERT_TRUE(server->respondJsonTo("editUser", refused("图片过大")));
  EXPECT_EQ(toasts(), std::vector<std::string>{"图片过大"});
  EXPECT_TRUE(page->login_btn->isEnabled());
  EXPECT_EQ(page->nick_name->text(), "小明");
  EXPECT_FALSE(isLoggedIn());

  clearToasts();  // a notice takes the screen's touches while it shows
  EXPECT_TRUE(touch().tap(page->login_btn));
  ASSERT_TRUE(server->respondJsonTo("editUser", ok({{"user_id", 314}})));
  EXPECT_EQ(storedUserId(), "314");
  EXPECT_EQ(depth(), 1u);
}

TEST_F(AddDateTest, SkipSignsInWithTheRegisteredId) {
  EXPECT_TRUE(touch().tap(page->jump_btn));
  EXPECT_EQ(storedUserId(), "314");
  EXPECT_EQ(depth(), 1u);
  EXPECT_EQ(server->count(), 0u);
}

}  // namespace
}  // namespace velmor::testing
