// The friend picker: Latin keys, groups and the index, search, and picks going back to the publish form.
#include <filesystem>
#include <fstream>

#include "platform/ui/NavigationController.h"
#include "src/model/DefaultsKeys.h"
#include "src/record/ContactModel.h"
#include "src/record/FriendSearchController.h"
#include "src/record/PublishViewController.h"
#include "tests/src/feed/home_fixture.h"

namespace velmor::testing {
namespace {

namespace fs = std::filesystem;

// Builds contacts whose only field set is the name, through setName, so that grouping and keys
// depend on the names alone.
std::vector<ContactModel> named(const std::vector<std::string>& names) {
  std::vector<ContactModel> out;
  for (const auto& n : names) {
    ContactModel m;
    m.setName(n);
    out.push_back(m);
  }
  return out;
}

// Turns groups into lists of nick names so they compare directly with the expected table; a
// contact with no nick_name shows as "?" instead of being dropped.
std::vector<std::vector<std::string>> namesOf(const std::vector<ContactDataHelper::Group>& groups) {
  std::vector<std::vector<std::string>> out;
  for (const auto& g : groups) {
    out.emplace_back();
    for (const auto& m : g) out.back().push_back(m.nick_name.value_or("?"));
  }
  return out;
}

// Each case gives input names, the expected groups as nick names in order, and the section index
// titles. The titles always start with the search symbol, even for no contacts, where it is the
// only entry.
TEST(ContactDataHelperTest, GroupsByAsciiInitialWithOthersLast) {
  using Groups = std::vector<std::vector<std::string>>;
  struct Case {
    std::vector<std::string> names;
    Groups groups;
    std::vector<std::string> titles;
  };
  const std::string S = ui::kTableViewIndexSearch;
  for (const Case& c : {
           // Upper-case Latin before the Han name's lower-case key: two groups, both "T".
           Case{{"唐", "Tom"}, {{"Tom"}, {"唐"}}, {S, "T", "T"}},
           // A Han name joins the Latin names of its lower-case initial, in key order.
           Case{{"zoe", "张三", "amy"}, {{"amy"}, {"张三", "zoe"}}, {S, "A", "Z"}},
           // Digits, emoji and letters that are not ASCII go to "#", last; a lone digit sorts first there.
           Case{{"😀x", "Bo", "9lives", "сон"}, {{"Bo"}, {"9lives", "сон", "😀x"}}, {S, "B", "#"}},
           Case{{}, {}, {S}},
       }) {
    // Titles are derived from the groups already built, so both checks see the same grouping.
    const auto groups = ContactDataHelper::getFriendListDataBy(named(c.names));
    // The input size is streamed so a failure shows which case broke.
    EXPECT_EQ(namesOf(groups), c.groups) << c.names.size();
    EXPECT_EQ(ContactDataHelper::getFriendListSectionBy(groups), c.titles);
  }
  EXPECT_EQ(pinyin("张三"), "zhangsan");
  // Accents and spaces are dropped: "Tóm Lee" gives "TomLee".
  EXPECT_EQ(pinyin("Tóm Lee"), "TomLee");
  // A prefix sorts before the longer key, and upper case sorts before lower case ("Z" before "a").
  // This is why "Tom" comes ahead of the key for 唐 in the first case.
  EXPECT_LT(ContactDataHelper::comparePinyin("ab", "abc"), 0);
  EXPECT_LT(ContactDataHelper::comparePinyin("Z", "a"), 0);
  EXPECT_EQ(ContactDataHelper::comparePinyin("ab", "ab"), 0);
  // An absent name changes nothing.
  ContactModel m;
  m.setName(std::nullopt);
  EXPECT_FALSE(m.nick_name);
}

class FriendPickerTest : public HomeFixture {
 protected:
  // Signs in as user "7" and writes a one-byte video file. Its path and an empty thumbnail path go
  // into defaults before the publish screen is pushed, because that screen reads them while it
  // loads. The screen's hotLabel request is answered with an empty list so every test starts from
  // a settled screen.
  void SetUp() override {
    HomeFixture::SetUp();
    launch();
    signIn("7");
    const fs::path dir = testsupport::PlatformTest::home() / "rec";
    fs::create_directories(dir);
    std::ofstream(dir / "r.mp4") << "V";
    defaults().setObject((dir / "r.mp4").string(), defaults::videoPath);
    defaults().setObject(std::string(), defaults::thumbnailPath);
    publish = std::make_shared<PublishViewController>();
    nav->pushViewController(publish, false);
    ASSERT_TRUE(server->respondJsonTo("hotLabel", {{"status", "1"}, {"list", base::Json::array()}}));
    runUntilIdle();
  }
  // Taps the publish screen's friends button and waits one step for the push. It then takes the
  // top controller as the picker, answers the picker's queryAitList request with `reply`, and lays
  // out the table so cells and the index strip have frames to tap. It returns null after a failed
  // expectation instead of crashing later.
  std::shared_ptr<FriendSearchController> openPicker(const base::Json& reply) {
    EXPECT_TRUE(touch().tap(publish->friends));
    advance(1);
    auto picker =
        std::dynamic_pointer_cast<FriendSearchController>(nav->topViewController()->shared_from_this());
    EXPECT_TRUE(picker);
    if (!picker) return nullptr;
    EXPECT_TRUE(server->respondJsonTo("queryAitList", reply));
    runUntilIdle();
    picker->view()->layoutIfNeeded();
    return picker;
  }
  // Ids come both as numbers and as the string "23", and one friend has an avatar while others
  // have none, so parsing is checked on mixed shapes.
  static base::Json friends() {
    return {{"status", "1"},
            {"list",
             {{{"friend_id", 21}, {"nick_name", "Tom"}, {"user_avatar", ""}},
              {{"friend_id", 22}, {"nick_name", "张三"}},
              {{"friend_id", "23"}, {"nick_name", "amy"}}}}};
  }
  // A tap on a row of `t` as a person makes it.
  ::testing::AssertionResult tapRow(ui::TableView& t, const ui::IndexPath& ip) {
    return touch().tap(t.cellForRowAtIndexPath(ip));
  }
  // A tap on entry `entry` of the section index down the table's right edge.
  ::testing::AssertionResult tapIndex(ui::TableView& t, int entry) {
    // Index entries are a fixed height and are centred vertically in the strip. The tap point is y
    // = strip top + (strip height − n·h)/2 + (entry + 0.5)·h. For example, a 400-high strip with 4
    // entries of 16 gives an offset of 168, so entry 3 is centred at 168 + 56 = 224 below the
    // strip top.
    const gfx::Rect strip = t.sectionIndexFrame();
    const double n = static_cast<double>(t.sectionIndexTitles().size());
    const double y = strip.y() + (strip.height() - n * ui::TableView::kSectionIndexEntryHeight) / 2 +
                     (entry + 0.5) * ui::TableView::kSectionIndexEntryHeight;
    // A null target view converts the point to window coordinates, where touch() taps.
    return touch().tapAt(t.convertPointToView({strip.midX(), y}, nullptr));
  }
  std::shared_ptr<PublishViewController> publish;
};

TEST_F(FriendPickerTest, ListsGroupsWithHeadersAndAnIndexAndPicksARow) {
  auto picker = openPicker(friends());
  ASSERT_TRUE(picker);
  // The friend list is asked for the signed-in user's id.
  EXPECT_EQ(server->request(*server->find("queryAitList")).field("user_id"), "7");
  EXPECT_EQ(publish->type, 2);
  auto& t = *picker->tableView;
  EXPECT_EQ(t.numberOfSections(), 3);  // T, a, z
  EXPECT_EQ(t.sectionIndexTitles(), (std::vector<std::string>{ui::kTableViewIndexSearch, "T", "A", "Z"}));
  auto header = std::dynamic_pointer_cast<ui::Label>(t.headerViewForSection(0));
  ASSERT_TRUE(header);
  // Headers show the title after two spaces.
  EXPECT_EQ(header->text(), "  T");
  // The search symbol shows no section; "Z" shows the third.
  EXPECT_TRUE(tapIndex(t, 0));
  EXPECT_EQ(t.contentOffset().y, 0);
  EXPECT_TRUE(tapIndex(t, 3));
  // Tapping "Z" scrolls to the third header, clamped to the largest offset the content allows
  // (content height − bounds height, never below 0).
  EXPECT_EQ(t.contentOffset().y, std::min(t.rectForHeaderInSection(2).y(),
                                          std::max(0.0, t.contentSize().height - t.bounds().height())));
  // Scrolls back so the row tapped next is on screen.
  t.setContentOffset({0, 0});
  ASSERT_TRUE(tapRow(t, {2, 0}));
  EXPECT_EQ(publish->textview->text(), "@张三");
  EXPECT_EQ(publish->friend_id, "22");
  advance(1);
  EXPECT_EQ(nav->topViewController(), publish.get());
  // After the picker closes, the publish screen's table sits at offset 64.
  EXPECT_EQ(publish->tableview->contentOffset().y, 64);

  // A second pick adds the name and the id after the first.
  auto again = openPicker(friends());
  ASSERT_TRUE(again);
  // Row {0, 0} is Tom. Picks append: the text gains "@name" and the ids join with commas.
  ASSERT_TRUE(tapRow(*again->tableView, {0, 0}));
  EXPECT_EQ(publish->textview->text(), "@张三@Tom");
  EXPECT_EQ(publish->friend_id, "22,21");
}

// The cases show matching is on the displayed name, ignoring case, at any position. "zhang" finds
// nothing, so the pinyin key is not searched. Results keep list order: "m" gives Tom, then amy.
TEST_F(FriendPickerTest, SearchMatchesNamesAnywhereIgnoringCaseAndPicksFromTheResults) {
  auto picker = openPicker(friends());
  ASSERT_TRUE(picker);
  auto& bar = *picker->searchBar;
  bar.becomeFirstResponder();
  EXPECT_TRUE(bar.showsCancelButton());
  struct Case {
    std::string text;
    std::vector<std::string> found;
  };
  for (const Case& c :
       {Case{"OM", {"Tom"}}, Case{"zhang", {}}, Case{"张", {"张三"}}, Case{"m", {"Tom", "amy"}}}) {
    // Clears the bar first so each case is typed from empty text instead of added to the last one.
    bar.setText("");
    bar.insertText(c.text);
    std::vector<std::string> found;
    for (const auto& e : picker->searchResultArr) found.push_back(e.nick_name);
    EXPECT_EQ(found, c.found) << c.text;
  }
  // Empty search text leaves no results.
  picker->filterContentForSearchText("");
  EXPECT_TRUE(picker->searchResultArr.empty());

  bar.setText("");
  bar.insertText("my");
  auto& results = *picker->searchDisplayController->searchResultsTableView();
  ASSERT_TRUE(picker->searchDisplayController->isShowingResults());
  results.layoutIfNeeded();
  // Search results form a single section, whatever the groups are.
  EXPECT_EQ(results.numberOfSections(), 1);
  EXPECT_EQ(results.numberOfRowsInSection(0), 1);
  ASSERT_TRUE(tapRow(results, {0, 0}));
  EXPECT_EQ(publish->textview->text(), "@amy");
  EXPECT_EQ(publish->friend_id, "23");
}

TEST_F(FriendPickerTest, BadRepliesLeaveAnEmptyListOrNamelessFriendsUnderHash) {
  struct Case {
    base::Json reply;
    int sections;
  };
  // A "list" that is not an array, or status "0", gives no sections. A list holding the number 1
  // and a nameless friend gives one "#" section. Friend 5 is its second row, and picking it adds
  // only "@".
  for (const Case& c : {Case{{{"status", "1"}, {"list", "x"}}, 0}, Case{{{"status", "0"}, {"msg", "no"}}, 0},
                        Case{{{"status", "1"}, {"list", {1, {{"friend_id", 5}}}}}, 1}}) {
    auto picker = openPicker(c.reply);
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->tableView->numberOfSections(), c.sections) << c.reply.dump();
    if (c.sections == 1) {
      EXPECT_EQ(picker->sectionArr.back(), "#");
      ASSERT_TRUE(tapRow(*picker->tableView, {0, 1}));
      EXPECT_EQ(publish->friend_id, "5");
      EXPECT_EQ(publish->textview->text(), "@");
    } else {
      advance(3);  // the failure's notice takes the screen's touches while it shows
      EXPECT_TRUE(touch().tap(nav->navigationBar()->leftButton()));
    }
    // Lets the pop back to the publish screen finish before checking the top controller.
    advance(1);
    EXPECT_EQ(nav->topViewController(), publish.get());
  }
}

}  // namespace
}  // namespace velmor::testing
