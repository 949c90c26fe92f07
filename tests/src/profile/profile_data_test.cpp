// The profile data pages, the field editors, the choice sheet and the photo sheet, against a scripted
// server: what each page shows for a record, what may be typed and saved, and what each sheet reports.
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/UserDefaults.h"
#include "platform/base/Utf16.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHud.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "src/app/Scenes.h"
#include "src/profile/FriendDateTableViewController.h"
#include "src/profile/MyDateTableViewController.h"
#include "src/profile/ProfileFieldEditor.h"
#include "support/Fixture.h"

namespace velmor::testing {
namespace {

using base::Json;

// Builds a success reply by writing status "1" and a message into the given payload, so callers
// pass only their own fields. A status or msg already in `extra` is overwritten. The status is the
// string "1", not a number.
Json ok(Json extra = Json::object()) {
  extra["status"] = "1";
  extra["msg"] = "成功";
  return extra;
}
// A refusal reply with status "0". Its msg is the text the page is expected to toast as it stands,
// e.g. refused("没有此用户") shows up as the toast "没有此用户".
Json refused(const std::string& msg) {
  return {{"status", "0"}, {"msg", msg}};
}

// Two provinces with city lists, one with two cities and one with one, so the city wheel visibly
// refills. A third province has its id as the string "3" and no cityList at all, which the
// empty-wheel case spins to.
const Json kAreas =
    ok({{"areaList",
         {{{"areaId", 1},
           {"areaName", "浙江"},
           {"cityList", {{{"areaId", 11}, {"areaName", "杭州"}}, {{"areaId", 12}, {"areaName", "宁波"}}}}},
          {{"areaId", 2}, {"areaName", "四川"}, {"cityList", {{{"areaId", 21}, {"areaName", "成都"}}}}},
          {{"areaId", "3"}, {"areaName", "空省"}}}}});

// Every test here starts signed in as user "7", and the tests check that "7" is sent as user_id.
class ProfileTest : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // The image folder is set before any storyboard page opens, so pages created later find their
    // images.
    gfx::Image::setResourceFolder(VELMOR_RESOURCES_DIR "/images");
    signIn("7");
  }
  void TearDown() override {
    // Empties the photo library folder so that a folder set by the avatar test does not carry over
    // into the next test.
    ui::ImagePickerController::setLibraryFolder("");
    ScreenTest::TearDown();
  }
  // My profile, with its first load answered by `user`.
  std::shared_ptr<MyDateTableViewController> openMine(const Json& user = {{"nick_name", "小明"},
                                                                          {"sex", 1}}) {
    // Pushing the page sends getUserById at once, and the request stays pending until
    // respondJsonTo answers it.
    auto page = open<MyDateTableViewController>("MyDate");
    server->respondJsonTo("getUserById", ok({{"user", user}}));
    advance(1);  // the loading hint fades out; until then it takes the page's touches
    return page;
  }
  // A tap on a row as a person makes it, the row scrolled into view first.
  void tapRow(MyDateTableViewController& page, int row) {
    auto& table = *page.tableView();
    // Layout after the scroll makes the cell for the row exist at its scrolled place before it is
    // fetched and tapped. The row is streamed into the failure messages, so a loop names the row
    // that failed.
    table.scrollToRowAtIndexPath({0, row}, ui::TableViewScrollPosition::Middle, false);
    table.layoutIfNeeded();
    auto cell = table.cellForRowAtIndexPath({0, row});
    ASSERT_NE(cell, nullptr) << row;
    EXPECT_TRUE(touch().tap(cell)) << row;
  }
  // The editor's "保存" in the bar, as a person presses it.
  void save() { EXPECT_TRUE(touch().tap(nav->navigationBar()->rightButton())); }
  // Takes the first choice sheet in the page's view tree, or nullptr when none is open. The tests
  // use null to show that a sheet is gone after its slide.
  PickerChoiceView* choiceSheet(ui::ViewController& page) {
    auto found = page.view()->descendants<PickerChoiceView>();
    return found.empty() ? nullptr : found.front();
  }
};

// ---- the pages ------------------------------------------------------------------------------------

TEST(ProfileTexts, EachPageWordsTheRecordByItsRules) {
  using Page = ProfileTexts::Page;
  // Pairs one record with the five texts expected on my page and on another user's page, in the
  // order nick_name, sex, age, area, signature.
  struct Case {
    Json user;
    ProfileTexts own, other;
  };
  // When both province and city read "保密", my page shows them joined by a space while the friend
  // page shows an empty area.
  const Json both = {{"province_name", "保密"}, {"city_name", "保密"}};
  // Sex 0 and 1 give "女" and "男"; 2, null or a missing sex give "保密"; the string "1" reads like
  // the number 1. Null fields read as empty, and a province without a city gives no area.
  const std::vector<Case> cases = {
      {{{"sex", 0}}, {"", "女", "", "", ""}, {"", "女", "", "", ""}},
      {{{"sex", 1}}, {"", "男", "", "", ""}, {"", "男", "", "", ""}},
      {{{"sex", 2}}, {"", "保密", "", "", ""}, {"", "保密", "", "", ""}},
      {{{"sex", nullptr}}, {"", "保密", "", "", ""}, {"", "保密", "", "", ""}},
      {{{"sex", "1"}, {"age", "20"}}, {"", "男", "20", "", ""}, {"", "男", "20", "", ""}},
      {{{"nick_name", nullptr},
        {"age", nullptr},
        {"signature", nullptr},
        {"province_name", "浙江"},
        {"city_name", nullptr}},
       {"", "保密", "", "", ""},
       {"", "保密", "", "", ""}},
      {both, {"", "保密", "", "保密 保密", ""}, {"", "保密", "", "", ""}},
      {{{"nick_name", "阿花"},
        {"sex", 0},
        {"age", 18},
        {"signature", "你好"},
        {"province_name", "浙江"},
        {"city_name", "杭州"}},
       {"阿花", "女", "18", "浙江 杭州", "你好"},
       {"阿花", "女", "18", "浙江 杭州", "你好"}},
      // No record at all reads as an empty one.
      {Json(), {"", "保密", "", "", ""}, {"", "保密", "", "", ""}},
  };
  for (const auto& c : cases) {
    // Each record is worded twice, once per page kind, against that page's expected texts.
    for (auto [page, want] : {std::pair{Page::Own, c.own}, std::pair{Page::Friend, c.other}}) {
      const ProfileTexts t = ProfileTexts::of(c.user, page);
      const std::vector<std::string> got{t.nick_name, t.sex, t.age, t.area, t.signature};
      const std::vector<std::string> expected{want.nick_name, want.sex, want.age, want.area, want.signature};
      // On a mismatch the record is printed as JSON with the page kind, so the failing case can be
      // found in the list.
      EXPECT_EQ(got, expected) << c.user.dump() << (page == Page::Own ? " own" : " other");
    }
  }
}

TEST_F(ProfileTest, MyProfileLoadsWithTheHintOnEveryAppearanceAndKeepsItsLabelsOnAFailure) {
  auto page = open<MyDateTableViewController>("MyDate");
  // The load is sent when the page is pushed, before any time passes.
  ASSERT_EQ(sent("getUserById"), 1u);
  EXPECT_EQ(server->lastRequest().field("user_id"), "7");
  ASSERT_NE(page->HUD, nullptr);
  EXPECT_EQ(page->HUD->labelText(), "数据加载中");
  server->respondJsonTo("getUserById", ok({{"user", {{"nick_name", "小明"}, {"sex", "0"}, {"age", 30}}}}));
  // The loading hint goes away as soon as the reply arrives, with no time advanced.
  EXPECT_FALSE(page->HUD->isVisible());
  EXPECT_EQ(page->nick_name->text(), "小明");
  EXPECT_EQ(page->sex->text(), "女");
  EXPECT_EQ(page->age->text(), "30");
  EXPECT_EQ(page->user_avatar->cornerRadius(), 25);

  // Back from an editor: read again; a refusal or no reply keeps what was shown.
  auto editor = open<NickNameViewController>("Nick");
  nav->popViewController(false);
  ASSERT_EQ(sent("getUserById"), 2u);
  server->respondJsonTo("getUserById", refused("没有此用户"));
  EXPECT_EQ(toasts(), std::vector<std::string>{"没有此用户"});
  EXPECT_EQ(page->nick_name->text(), "小明");
  advance(1);
  // Pushing and popping the same editor again starts a third load. Its body "[]" is valid JSON but
  // not an object, so the generic failure toast shows and the labels stay.
  nav->pushViewController(editor, false);
  nav->popViewController(false);
  server->respondTo("getUserById", 200, "[]");
  EXPECT_EQ(toasts(), std::vector<std::string>{"数据加载失败"});
  EXPECT_EQ(page->nick_name->text(), "小明");
}

TEST_F(ProfileTest, ASuccessWithoutAUserRecordIsAFailureAndBothPagesKeepTheirLabels) {
  // Four replies that succeed without a user object: no user, a null user, a string and an array.
  // Each must count as a failed load.
  const std::vector<Json> replies = {ok(), ok({{"user", nullptr}}), ok({{"user", "小明"}}),
                                     ok({{"user", Json::array()}})};
  auto mine = openMine({{"nick_name", "小明"}, {"sex", 1}, {"age", 30}});
  for (const auto& reply : replies) {
    SCOPED_TRACE(reply.dump());
    // One second passes before each round, as after every toast in these tests, because toasts()
    // is compared against exactly one entry.
    advance(1);
    open<NickNameViewController>("Nick");
    nav->popViewController(false);  // my profile reads its record again
    ASSERT_TRUE(server->respondJsonTo("getUserById", reply));
    EXPECT_EQ(toasts(), std::vector<std::string>{"数据加载失败"});
    EXPECT_EQ(mine->nick_name->text(), "小明");
    EXPECT_EQ(mine->sex->text(), "男");
    EXPECT_EQ(mine->age->text(), "30");
  }
  for (const auto& reply : replies) {
    SCOPED_TRACE(reply.dump());
    advance(1);
    // Clearing the server leaves the friend page's request as the only getUserById to answer.
    server->clear();
    auto page = ui::Storyboard("Mine").instantiateAs<FriendDateTableViewController>("FriendDate");
    ASSERT_NE(page, nullptr);
    // The user id is set before the push because the page sends its load when pushed.
    page->setValue("user_id", base::Value(Json(42)));
    nav->pushViewController(page, false);
    // The labels are preset so the test can see that a failed load leaves them as they were.
    page->nick_name->setText("阿花");
    page->sex->setText("女");
    ASSERT_TRUE(server->respondJsonTo("getUserById", reply));
    EXPECT_EQ(toasts(), std::vector<std::string>{"数据加载失败"});
    EXPECT_EQ(page->nick_name->text(), "阿花");
    EXPECT_EQ(page->sex->text(), "女");
    nav->popViewController(false);
  }
}

TEST_F(ProfileTest, AnotherUsersProfileLoadsOnceForItsUserWithoutAHint) {
  auto page = ui::Storyboard("Mine").instantiateAs<FriendDateTableViewController>("FriendDate");
  ASSERT_NE(page, nullptr);
  page->setValue("user_id", base::Value(Json(42)));
  nav->pushViewController(page, false);
  ASSERT_EQ(sent("getUserById"), 1u);
  EXPECT_EQ(server->lastRequest().field("user_id"), "42");
  EXPECT_EQ(page->HUD, nullptr);
  // Sex 2 reads "保密"; province and city both "保密" give an empty area on this page; a null
  // signature reads as empty.
  server->respondJsonTo(
      "getUserById",
      ok({{"user", {{"sex", 2}, {"province_name", "保密"}, {"city_name", "保密"}, {"signature", nullptr}}}}));
  EXPECT_EQ(page->sex->text(), "保密");
  EXPECT_EQ(page->area->text(), "");
  EXPECT_EQ(page->signature->text(), "");
  open<NickNameViewController>("Nick");
  nav->popViewController(false);
  // Coming back from the editor sends no second load, unlike my own page.
  EXPECT_EQ(sent("getUserById"), 1u);
}

TEST_F(ProfileTest, MyProfileRowsOpenTheirEditorsAndTheEvenRowsDoNothing) {
  auto page = openMine();
  // Row 13 is dispatched straight to the selection handler when the table has fewer rows. Each of
  // these rows must push nothing and open no sheet.
  for (int row : {0, 2, 4, 6, 8, 10, 12, 13}) {
    if (row < page->tableView()->numberOfRowsInSection(0)) {
      tapRow(*page, row);
    } else {  // past the last row: no person can touch it
      page->didSelectRowAtIndexPath(*page->tableView(), ui::IndexPath::forRow(row, 0));
    }
    EXPECT_EQ(nav->topViewController(), page.get()) << row;
    EXPECT_EQ(choiceSheet(*page), nullptr) << row;
    EXPECT_TRUE(page->view()->descendants<photosView>().empty()) << row;
  }
  // The odd rows 3, 7 and 11 push the nickname, age and signature editors by their storyboard ids.
  for (auto [row, scene] : {std::pair{3, "Nick"}, std::pair{7, "Age"}, std::pair{11, "Kidney"}}) {
    tapRow(*page, row);
    EXPECT_EQ(nav->topViewController()->storyboardIdentifier(), scene);
    nav->popViewController(false);
    // Back on the page, it reads the record again under its loading hint.
    if (server->findPending("getUserById"))
      server->respondJsonTo("getUserById", ok({{"user", {{"sex", 1}}}}));
    advance(1);
  }
  // The "Nick" scene must build the nickname editor type itself, not only some other view
  // controller.
  EXPECT_NE(dynamic_cast<NickNameViewController*>(ui::Storyboard("Mine").instantiate("Nick").get()), nullptr);
}

// ---- the editors ----------------------------------------------------------------------------------

TEST_F(ProfileTest, EditorsLimitWhatIsTypedByTheirField) {
  // Ten CJK characters plus "ab" make 12 UTF-16 units, exactly the nickname limit.
  const std::string twelve = "一二三四五六七八九十ab";
  const std::string thirtyTwo(32, 's');
  struct Case {
    const char* scene;
    std::string start;
    std::function<bool(ui::TextField&)> edit;
    bool accepted;
    std::string text;
    std::vector<std::string> toast;
  };
  // Each editing step returns whether the field took the change. type inserts at the cursor, paste
  // replaces the whole text, and del deletes one character backward.
  auto type = [](std::string s) { return [s](ui::TextField& f) { return f.insertText(s); }; };
  auto paste = [](std::string s) {
    return [s](ui::TextField& f) { return f.replaceRange({0, f.textLength()}, s); };
  };
  auto del = [](ui::TextField& f) { return f.deleteBackward(); };
  // The emoji case counts eleven digits, then a surrogate pair on units 12 and 13. The pair is
  // dropped whole, leaving 11 units. Age refuses a fourth digit without a toast but takes a
  // newline.
  const std::vector<Case> cases = {
      {"Nick", twelve, type("c"), false, twelve, {"请输入2-12个字符"}},
      {"Nick", "", paste("abcdefghijklmnop"), false, "abcdefghijkl", {"请输入2-12个字符"}},
      // The cut never splits a character: a pair straddling the 12th unit goes whole.
      {"Nick", "", paste("01234567890😀z"), false, "01234567890", {"请输入2-12个字符"}},
      {"Nick", twelve, del, true, "一二三四五六七八九十a", {}},
      {"Age", "100", type("1"), false, "100", {}},
      {"Age", "1", type("\n"), true, "1\n", {}},
      {"Kidney", thirtyTwo, type("t"), false, thirtyTwo, {"只能输入32个字符"}},
      {"Kidney", "", paste(thirtyTwo + "xyz"), false, thirtyTwo, {"只能输入32个字符"}},
  };
  for (const auto& c : cases) {
    // Every scene is opened through the shared editor type, so one table of cases covers all three
    // fields.
    auto editor = open<ProfileFieldEditor>(c.scene);
    editor->field->setText(c.start);
    editor->field->becomeFirstResponder();
    EXPECT_EQ(c.edit(*editor->field), c.accepted) << c.scene << " " << c.text;
    EXPECT_EQ(editor->field->text(), c.text) << c.scene;
    EXPECT_EQ(toasts(), c.toast) << c.scene << " " << c.text;
    // Time passes and the editor is popped before the next case, so each case starts with a fresh
    // editor and an empty toast list.
    advance(1);
    nav->popViewController(false);
  }
  // A one-character change in the nickname goes through as typed and is cut afterwards.
  auto nick = open<NickNameViewController>("Nick");
  nick->nick_nameField->setText(twelve);
  // Replacing one unit with three gives 12 − 1 + 3 = 14 units. The change is accepted as typed,
  // then cut back to 12, which drops the trailing "ab".
  EXPECT_TRUE(nick->nick_nameField->replaceRange({0, 1}, "甲乙丙"));
  EXPECT_EQ(nick->nick_nameField->text(), "甲乙丙二三四五六七八九十");
}

TEST_F(ProfileTest, SavingChecksTheValueAndSendsWhatTheServerExpects) {
  struct Case {
    const char* scene;
    std::string text;
    const char* content;  // nullptr: nothing sent
    const char* toast;
  };
  // A nullptr content means the editor refuses before sending. "12a" sends "12", so only the
  // leading digits count, and an empty signature is sent as an empty content.
  const std::vector<Case> cases = {
      {"Nick", "甲", nullptr, "请输入2-12个字符"},
      {"Nick", "甲乙", "甲乙", nullptr},
      {"Age", "0", nullptr, "请输入1-100"},
      {"Age", "101", nullptr, "请输入1-100"},
      {"Age", "abc", nullptr, "请输入1-100"},
      {"Age", "1", "1", nullptr},
      {"Age", "100", "100", nullptr},
      {"Age", "12a", "12", nullptr},
      {"Kidney", "", "", nullptr},
      {"Kidney", "天天开心", "天天开心", nullptr},
  };
  for (const auto& c : cases) {
    auto editor = open<ProfileFieldEditor>(c.scene);
    editor->field->setText(c.text);
    // The request count is taken before the save, so a refused value is shown to have sent
    // nothing.
    const size_t before = server->count();
    save();
    if (!c.content) {
      EXPECT_EQ(server->count(), before) << c.scene << " " << c.text;
      EXPECT_EQ(toasts(), std::vector<std::string>{c.toast}) << c.scene << " " << c.text;
    } else {
      ASSERT_EQ(server->count(), before + 1) << c.scene << " " << c.text;
      const auto& r = server->lastRequest();
      EXPECT_NE(r.url.find("appUserAction!updateUser.action"), std::string::npos);
      EXPECT_EQ(r.field("user_id"), "7");
      // The expected updateType comes from the editor's own spec, not from a number written into
      // the test.
      EXPECT_EQ(r.field("updateType"), editor->spec().updateType);
      EXPECT_EQ(r.field("content"), c.content) << c.scene << " " << c.text;
      // The sent request is failed, so it does not stay pending into the next case.
      server->fail(server->last());
    }
    advance(1);
    nav->popViewController(false);
  }
}

TEST_F(ProfileTest, ASavedValueIsStoredAndPopsARefusedOneStaysTyped) {
  auto page = openMine();
  auto editor = open<AgeViewController>("Age");
  editor->textField->setText("12a");
  save();
  // A refusal keeps the editor on top with the typed text and stores no age.
  server->respondJsonTo("updateUser", refused("请输入1-100"));
  EXPECT_EQ(nav->topViewController(), editor.get());
  EXPECT_EQ(editor->textField->text(), "12a");
  EXPECT_FALSE(base::UserDefaults::standard().objectForKey("age"));
  EXPECT_EQ(toasts(), std::vector<std::string>{"请输入1-100"});
  advance(1);  // the notice takes the screen's touches while it shows

  // The same "12a" is saved again. On success "12" is stored under "age" and the editor pops back
  // to the page.
  save();
  server->respondJsonTo("updateUser", ok());
  EXPECT_EQ(base::UserDefaults::standard().stringForKey("age"), "12");
  EXPECT_EQ(nav->topViewController(), page.get());
  // The page reads the record again and shows what the server holds.
  server->respondJsonTo("getUserById", ok({{"user", {{"age", 12}}}}));
  EXPECT_EQ(page->age->text(), "12");
}

// ---- the choice sheet -----------------------------------------------------------------------------

TEST_F(ProfileTest, SexSheetReportsTheChosenTextAndTheServerGetsItsNumber) {
  auto page = openMine();
  tapRow(*page, 5);
  // Selecting row 5 also records 5 as the page's type, the kind of choice the sheet is serving.
  EXPECT_EQ(page->type, 5);
  auto* sheet = choiceSheet(*page);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->selectLb->text(), "选择性别");
  ASSERT_EQ(sheet->pickerV->numberOfRowsInComponent(0), 3);
  EXPECT_EQ(sheet->pickerV->titleForRow(2, 0), "保密");
  // The sheet's panel ends at the bottom of the 667-point screen and is 260 points tall.
  EXPECT_EQ(sheet->bgV->frame().y(), 667 - 260);
  sheet->pickerV->spinTo(2, 0);
  EXPECT_TRUE(touch().tap(sheet->conpleteBtn));
  ASSERT_EQ(sent("updateUser"), 1u);
  // The server gets updateType "2" and the chosen row index, 2 for "保密", as the content. The label
  // changes only after the reply.
  EXPECT_EQ(server->lastRequest().field("updateType"), "2");
  EXPECT_EQ(server->lastRequest().field("content"), "2");
  server->respondJsonTo("updateUser", ok());
  EXPECT_EQ(page->sex->text(), "保密");
  advance(PickerChoiceView::kSlideDuration);
  EXPECT_EQ(choiceSheet(*page), nullptr);
}

TEST_F(ProfileTest, AreaSheetRefillsCitiesReportsNamesAndIdsAndPutsTheOldAreaBackOnARefusal) {
  auto page = openMine({{"province_name", "四川"}, {"city_name", "成都"}});
  tapRow(*page, 9);
  EXPECT_EQ(page->type, 9);
  auto* sheet = choiceSheet(*page);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->selectLb->text(), "选择地区");
  // The wheels have no components until queryAreaList is answered.
  EXPECT_EQ(sheet->pickerV->numberOfComponents(), 0);
  server->respondJsonTo("queryAreaList", kAreas);
  ASSERT_EQ(sheet->pickerV->numberOfRowsInComponent(0), 3);
  // Before any spin, the city wheel holds the first province's cities, so row 1 reads "宁波".
  EXPECT_EQ(sheet->pickerV->titleForRow(1, 1), "宁波");
  sheet->pickerV->spinTo(1, 0);
  ASSERT_EQ(sheet->pickerV->numberOfRowsInComponent(1), 1);
  EXPECT_EQ(sheet->pickerV->titleForRow(0, 1), "成都");
  sheet->pickerV->spinTo(0, 0);
  sheet->pickerV->spinTo(1, 1);
  EXPECT_TRUE(touch().tap(sheet->conpleteBtn));
  ASSERT_EQ(sent("updateUser"), 1u);
  EXPECT_EQ(server->lastRequest().field("updateType"), "4");
  // Province 0 and city 1 are sent as their ids "1,12". The label shows "浙江 宁波" before the reply,
  // and a refusal puts back "四川 成都".
  EXPECT_EQ(server->lastRequest().field("content"), "1,12");
  EXPECT_EQ(page->area->text(), "浙江 宁波");  // at once
  server->respondJsonTo("updateUser", refused("地区不存在"));
  EXPECT_EQ(page->area->text(), "四川 成都");

  // Taken: the new area stays.
  advance(1);
  tapRow(*page, 9);
  // Takes the newest sheet, from the end of the list of sheets found.
  sheet = page->view()->descendants<PickerChoiceView>().back();
  server->respondJsonTo("queryAreaList", kAreas);
  // With both wheels untouched, completing takes the first province and its first city, so the
  // area becomes "浙江 杭州".
  EXPECT_TRUE(touch().tap(sheet->conpleteBtn));
  server->respondJsonTo("updateUser", ok());
  EXPECT_EQ(page->area->text(), "浙江 杭州");
}

TEST_F(ProfileTest, AChoiceWithAnEmptyWheelOrATouchOutsideReportsNothing) {
  auto page = openMine();
  struct Case {
    const char* what;
    std::string reply;
    std::function<void(PickerChoiceView&)> act;
  };
  const std::vector<Case> cases = {
      {"areas not arrived", "", [this](PickerChoiceView& s) { EXPECT_TRUE(touch().tap(s.conpleteBtn)); }},
      {"no areaList", ok().dump(), [this](PickerChoiceView& s) { EXPECT_TRUE(touch().tap(s.conpleteBtn)); }},
      {"refused", refused("x").dump(),
       [this](PickerChoiceView& s) { EXPECT_TRUE(touch().tap(s.conpleteBtn)); }},
      {"not JSON", "<html>", [this](PickerChoiceView& s) { EXPECT_TRUE(touch().tap(s.conpleteBtn)); }},
      {"province without cities", kAreas.dump(),
       [this](PickerChoiceView& s) {
         // Row 2 is the province with no cityList, so the city wheel is empty when the choice is
         // completed.
         s.pickerV->spinTo(2, 0);
         EXPECT_TRUE(touch().tap(s.conpleteBtn));
       }},
      {"touch on the dimmed area", kAreas.dump(),
       [](PickerChoiceView& s) {
         // The point (100, 100) lies far above the 260-point panel, on the dimmed part of the
         // full-screen sheet.
         ui::deliverTap(s, {100, 100});
       }},
      {"touch on the sheet", kAreas.dump(),
       [](PickerChoiceView& s) {
         // The point 20 points above the screen's bottom is on the panel but off the wheels.
         ui::deliverTap(s, {187, 667 - 20});
       }},
      {"cancel", kAreas.dump(), [this](PickerChoiceView& s) { EXPECT_TRUE(touch().tap(s.cancelBtn)); }},
  };
  for (const auto& c : cases) {
    tapRow(*page, 9);
    auto* sheet = choiceSheet(*page);
    ASSERT_NE(sheet, nullptr) << c.what;
    // An empty reply means queryAreaList is never answered.
    if (!c.reply.empty()) server->respondTo("queryAreaList", 200, c.reply);
    c.act(*sheet);
    EXPECT_TRUE(sheet->isClosing()) << c.what;
    EXPECT_EQ(sent("updateUser"), 0u) << c.what;
    EXPECT_TRUE(toasts().empty()) << c.what;
    advance(PickerChoiceView::kSlideDuration);
    EXPECT_EQ(choiceSheet(*page), nullptr) << c.what;
    // Pending requests are cleared, so the next round answers its own queryAreaList.
    server->clear();
  }
  // A touch on a wheel (in the middle of the sheet) turns it and leaves the sheet open.
  tapRow(*page, 5);
  auto* sheet = choiceSheet(*page);
  // The touch is placed 50 points below y 85 in the picker's own coordinates, converted to the
  // sheet's. It turns the wheel from row 0 to row 1 instead of closing the sheet.
  ui::deliverTap(*sheet,
                 sheet->pickerV->convertPointToView({sheet->pickerV->bounds().width() / 2, 85 + 50}, sheet));
  EXPECT_FALSE(sheet->isClosing());
  EXPECT_EQ(sheet->pickerV->selectedRowInComponent(0), 1);
}

TEST_F(ProfileTest, HeightAndWeightKindsFillOneWheelOfNumbers) {
  auto sheet = PickerChoiceView::create({});
  sheet->setArrayType(PickerChoiceView::Height);
  // The height wheel has 151 rows, and its last row, row 150, reads "250".
  EXPECT_EQ(sheet->pickerV->numberOfRowsInComponent(0), 151);
  EXPECT_EQ(sheet->pickerV->titleForRow(150, 0), "250");
  sheet->setArrayType(PickerChoiceView::Weight);
  EXPECT_EQ(sheet->pickerV->numberOfRowsInComponent(0), 171);
  EXPECT_EQ(sheet->selectLb->text(), "选择体重");
  // A sheet created from an empty frame covers the whole 375 by 667 screen.
  EXPECT_EQ(sheet->frame(), gfx::Rect(0, 0, 375, 667));
}

// ---- the photo sheet ------------------------------------------------------------------------------

TEST_F(ProfileTest, ANewAvatarIsPostedAsImgFromThePhotoSheetOverMyProfile) {
  testsupport::TempDir photos;
  // 40 × 30 pixels at four bytes each, every byte set to 120.
  std::vector<uint8_t> px(40 * 30 * 4, 120);
  ASSERT_TRUE(gfx::writePngFile(gfx::Image(40, 30, px), (photos.path() / "a.png").string()));
  // This file starts like a PNG but holds no image. The picks below expect it at index 0 and
  // "a.png" at index 1.
  std::ofstream(photos.path() / "0bad.png") << "\x89PNG not really";
  ui::ImagePickerController::setLibraryFolder(photos.path());
  auto page = openMine();
  tapRow(*page, 1);
  auto sheets = page->view()->descendants<photosView>();
  ASSERT_EQ(sheets.size(), 1u);
  // The photo sheet sits at its fixed screen height over the page.
  EXPECT_EQ(sheets[0]->frame().y(), photosView::kTableScreenY);

  // No camera here: the sheet says so and stays.
  EXPECT_TRUE(touch().tap(sheets[0]->cameraButton()));
  auto alert = ui::AlertView::topAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->message(), "当前设备无相机");
  EXPECT_EQ(alert->buttonTitleAtIndex(0), "OK");
  // Dismissing the alert leaves the photo sheet open, ready for the library button.
  alert->clickButtonAtIndex(0);

  EXPECT_TRUE(touch().tap(sheets[0]->libraryButton()));
  auto* picker = dynamic_cast<ui::ImagePickerController*>(window->topViewController());
  ASSERT_NE(picker, nullptr);
  // A result without an edited image sends nothing.
  sheets[0]->imagePickerControllerDidFinishPickingMediaWithInfo(*picker, ui::ImagePickerResult{});
  EXPECT_EQ(sent("updateUser"), 0u);
  // Shown again, the page reads the record anew under its loading hint.
  if (server->findPending("getUserById")) server->respondJsonTo("getUserById", ok({{"user", {{"sex", 1}}}}));
  advance(1);

  tapRow(*page, 1);
  // This time the library button is tapped directly rather than through the touch helper.
  page->view()->descendants<photosView>().front()->libraryButton()->tap();
  picker = dynamic_cast<ui::ImagePickerController*>(window->topViewController());
  // An unreadable picture gives no image: nothing is sent and the picker stays for another choice.
  EXPECT_FALSE(picker->pickItemAtIndex(0));
  EXPECT_EQ(sent("updateUser"), 0u);
  // Choosing "a.png" posts one update with updateType "6" and one file part named "img".
  ASSERT_TRUE(picker->pickItemAtIndex(1));
  ASSERT_EQ(sent("updateUser"), 1u);
  const auto& r = server->lastRequest();
  EXPECT_EQ(r.field("updateType"), "6");
  EXPECT_EQ(r.field("user_id"), "7");
  ASSERT_EQ(r.files.size(), 1u);
  EXPECT_EQ(r.files[0].name, "img");
  server->respondJsonTo("updateUser", ok());
  ASSERT_NE(page->user_avatar->image(), nullptr);
  // After the reply the page's avatar holds an image, and that image is 30 pixels wide.
  EXPECT_EQ(page->user_avatar->image()->pixelWidth(), 30);
}

}  // namespace
}  // namespace velmor::testing
