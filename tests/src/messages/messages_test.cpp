// The message centre and the system notices: what goes out on opening, on tab taps and on pulls, the
// badges, the rows' times in both wordings, deleting a notice while its tab reloads, avatar and cover
// taps on long lists, the notice heights, and replies a server should not send.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/UserDefaults.h"
#include "platform/net/ScriptedTransport.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHud.h"
#include "platform/ui/Refresh.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "src/app/Scenes.h"
#include "src/messages/CommentViewController.h"
#include "src/messages/SystemNotesViewController.h"
#include "src/ui/ToolClassController.h"
#include "support/Fixture.h"

namespace velmor {
namespace {

using base::Json;

// Wraps a list in the success envelope that every list reply in these tests uses.
Json page(Json list) {
  return {{"status", 1}, {"msg", ""}, {"info_list", std::move(list)}};
}
// The user is Json so tests can give it as a number or as text; the video id is 40 plus the notice
// id, so notice 101 carries video 141.
Json comment(int id, Json user, Json time = 0) {
  return {{"info_id", id},
          {"com_user_id", user},
          {"com_user_name", "评论者"},
          {"info_content", "好看"},
          {"info_time", time},
          {"video_id", 40 + id},
          {"video_url", "http://127.0.0.1:1/v.mp4"},
          {"video_cover", ""}};
}
// Likes name their user under "user_id", not under the comment keys, so a test can tell which keys
// each tab reads.
Json like(int id, Json user, Json time = 0) {
  return {{"info_id", id},
          {"user_id", user},
          {"user_name", "点赞者"},
          {"info_content", "赞了你的视频"},
          {"info_time", time}};
}
// Mentions carry only their own user keys and a time, with no content.
Json mention(int id, Json user) {
  return {{"info_id", id}, {"ait_user_id", user}, {"ait_user_name", "提到者"}, {"info_time", 0}};
}
const Json kRefused = {{"status", 0}, {"msg", "不行"}};

// Every test starts signed in as "7", the id the requests are expected to carry.
class MessagesTest : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    signIn("7");
  }

  // Pushing the centre is what sends its opening requests, so callers read the server log right
  // after this returns.
  std::shared_ptr<CommentViewController> openCentre() {
    auto vc = ui::Storyboard("Mine").instantiateAs<CommentViewController>("Comment");
    EXPECT_NE(vc, nullptr);
    vc->setValue("user_id", base::Value(std::string("7")));
    nav->pushViewController(vc, false);
    return vc;
  }
  // The centre with its flags answered and the comments tab showing `comments`.
  std::shared_ptr<CommentViewController> centreWith(Json comments) {
    // The flags reply is answered first, then the first comments page.
    auto vc = openCentre();
    EXPECT_TRUE(server->respondJsonTo("queryNewInfo", {{"status", 1}}));
    EXPECT_TRUE(server->respondJsonTo("queryCommentInfo", page(std::move(comments))));
    return vc;
  }
  // Addresses of the requests sent since `from`, by operation name.
  std::vector<std::string> sentSince(size_t from) const {
    // Takes the operation name between '!' and ".action" in each address; for instance
    // "...!queryNewInfo.action?..." gives "queryNewInfo".
    std::vector<std::string> out;
    for (size_t i = from; i < server->count(); ++i) {
      const std::string& url = server->request(i).url;
      const auto bang = url.find('!');
      out.push_back(url.substr(bang + 1, url.find(".action") - bang - 1));
    }
    return out;
  }
  // A finger drawn leftward across the row: its actions slide out.
  testing::AssertionResult swipeRow(ui::TableView& t, int row) {
    // Laying out first makes sure the row's cell exists before it is looked up.
    t.layoutIfNeeded();
    auto c = t.cellForRowAtIndexPath({0, row});
    if (!c) return testing::AssertionFailure() << "row " << row << " is not on screen";
    // Checks that a finger could actually reach the row, for example that no toast covers it.
    if (auto reached = touch().reach(*c); !reached) return reached;
    const gfx::Rect r = c->convertRectToView(c->bounds(), nullptr);
    // From the row's right end, on the cover button, where a thumb begins such a swipe.
    auto dragged = touch().drag({r.maxX() - 40, r.midY()}, {r.minX() + 20, r.midY()}, 6);
    if (!dragged) return dragged;
    advance(0.3);  // the slide ends
    if (t.rowActionButtons().empty())
      return testing::AssertionFailure() << "row " << row << " shows no actions";
    return testing::AssertionSuccess();
  }
  // A finger on the open row's action `index`.
  testing::AssertionResult tapRowAction(ui::TableView& t, size_t index) {
    // An index past the shown actions fails the assertion instead of reading out of range.
    if (index >= t.rowActionButtons().size()) return testing::AssertionFailure() << "no action " << index;
    return touch().tap(t.rowActionButtons()[index]);
  }
  template <class Cell = MineNoticeCell>
  std::shared_ptr<Cell> cell(ui::TableView& t, int row) {
    t.scrollToRowAtIndexPath({0, row}, ui::TableViewScrollPosition::Top, false);
    t.layoutIfNeeded();
    return std::dynamic_pointer_cast<Cell>(t.cellForRowAtIndexPath({0, row}));
  }
};

// Exactly two requests go out, in this order: the flags with the user id, then page 1 of comments.
TEST_F(MessagesTest, OpeningAsksTheFlagsAndTheFirstCommentsPageOnly) {
  auto vc = openCentre();
  EXPECT_EQ(sentSince(0), (std::vector<std::string>{"queryNewInfo", "queryCommentInfo"}));
  EXPECT_EQ(server->request(0).field("user_id"), "7");
  EXPECT_EQ(server->request(1).field("page_no"), "1");
  EXPECT_EQ(vc->currentTab(), CommentViewController::kComments);
  EXPECT_FALSE(vc->comment_tableView->isHidden());
  EXPECT_TRUE(vc->praise_tableView->isHidden());
  EXPECT_TRUE(vc->at_tableView->isHidden());
  EXPECT_TRUE(vc->tableview->isHidden());  // the outlet table carries only the tab
}

// Every tab tap asks the flags again, but asks for its own list only until that list has had one
// successful page.
TEST_F(MessagesTest, ATabAsksForItsListOnlyUntilItsFirstSuccess) {
  auto vc = centreWith(Json::array({comment(1, 5)}));
  size_t before = server->count();
  EXPECT_TRUE(touch().tap(vc->praiseBtn));
  EXPECT_EQ(sentSince(before), (std::vector<std::string>{"queryNewInfo", "queryPraiseInfo"}));
  EXPECT_EQ(vc->currentTab(), CommentViewController::kLikes);
  EXPECT_FALSE(vc->praise_tableView->isHidden());
  EXPECT_TRUE(vc->comment_tableView->isHidden());
  // With the likes tab chosen, the marker sits at a third of the bar's width plus 25; with
  // comments chosen it sits at 30.
  EXPECT_DOUBLE_EQ(vc->sc_Lb->frame().x(), vc->barView->bounds().width() / 3 + 25);
  // A refused first page: the next tap asks again.
  ASSERT_TRUE(server->respondJsonTo("queryPraiseInfo", kRefused));
  EXPECT_EQ(toasts(), std::vector<std::string>{"不行"});
  advance(3);  // the notice, which takes the screen's touches, goes
  before = server->count();
  EXPECT_TRUE(touch().tap(vc->praiseBtn));
  EXPECT_EQ(sentSince(before), (std::vector<std::string>{"queryNewInfo", "queryPraiseInfo"}));
  ASSERT_TRUE(server->respondJsonTo("queryPraiseInfo", page(Json::array({like(2, 6)}))));
  // The likes page counter becomes 1 only after the successful reply, which is what stops the next
  // tap from asking again.
  EXPECT_EQ(vc->index_pra, 1);
  before = server->count();
  EXPECT_TRUE(touch().tap(vc->praiseBtn));
  EXPECT_EQ(sentSince(before), std::vector<std::string>{"queryNewInfo"});
  // The comments tab had its success at opening.
  before = server->count();
  EXPECT_TRUE(touch().tap(vc->commentBtn));
  EXPECT_EQ(sentSince(before), std::vector<std::string>{"queryNewInfo"});
  EXPECT_DOUBLE_EQ(vc->sc_Lb->frame().x(), 30);
}

// Pull-ups and pull-downs move only the page counter of the tab being shown; the other tabs stay
// at page 1.
TEST_F(MessagesTest, PullsMoveOnlyTheCurrentTabsPage) {
  auto vc = centreWith(Json::array({comment(1, 5)}));
  EXPECT_TRUE(touch().tap(vc->praiseBtn));
  ASSERT_TRUE(server->respondJsonTo("queryPraiseInfo", page(Json::array({like(2, 6)}))));
  vc->refreshData_more();
  EXPECT_EQ(server->lastRequest().field("page_no"), "2");
  ASSERT_TRUE(server->respondJson(server->last(), page(Json::array({like(3, 6)}))));
  EXPECT_EQ(vc->praArr.size(), 2u);
  const size_t before = server->count();
  ASSERT_NE(vc->praise_tableView->refreshHeader(), nullptr);
  vc->praise_tableView->refreshHeader()->beginRefreshing();
  EXPECT_EQ(sentSince(before), std::vector<std::string>{"queryPraiseInfo"});
  EXPECT_EQ(server->lastRequest().field("page_no"), "1");
  // The header stops as soon as the request is sent, not when the reply arrives.
  EXPECT_FALSE(vc->praise_tableView->refreshHeader()->isRefreshing());  // stopped as soon as it was sent
  EXPECT_EQ(vc->page_pra.page_no(), 1);
  EXPECT_EQ(vc->page_com.page_no(), 1);
  EXPECT_EQ(vc->page_at.page_no(), 1);
  // A refused page 1 keeps what the tab shows.
  ASSERT_TRUE(server->respondJson(server->last(), kRefused));
  EXPECT_EQ(vc->praArr.size(), 2u);
  EXPECT_EQ(vc->praise_tableView->numberOfRowsInSection(0), 2);
  // A failed page is asked for again.
  vc->refreshData_more();
  const auto failedPage = server->lastRequest().field("page_no");
  EXPECT_EQ(failedPage, "3");
  ASSERT_TRUE(server->fail(server->last()));
  vc->refreshData_more();
  // A page that failed is asked for again by the next pull-up, not skipped.
  EXPECT_EQ(server->lastRequest().field("page_no"), failedPage);
}

// Badges are shown by the flag's integer value: 0, "0", "abc", null or a missing key hide the
// badge, while 1, "2", -1 or true show it.
TEST_F(MessagesTest, BadgesFollowTheFlagsByIntegerValue) {
  struct Case {
    Json value;  // discarded: the key is missing
    bool shown;
  } cases[] = {{0, false},
               {1, true},
               {"0", false},
               {"2", true},
               {"abc", false},
               {Json(), false},
               {Json::value_t::discarded, false},
               {-1, true},
               {true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.dump());
    auto vc = openCentre();
    Json flags = {{"status", "1"}, {"is_new_comment", 1}, {"is_new_ait", 0}};
    // The discarded value stands for the key being left out of the reply.
    if (!c.value.is_discarded()) flags["is_new_like"] = c.value;
    ASSERT_TRUE(server->respondJsonTo("queryNewInfo", flags));
    EXPECT_EQ(!vc->pra_Lb->isHidden(), c.shown);
    EXPECT_FALSE(vc->com_Lb->isHidden());
    EXPECT_TRUE(vc->at_Lb->isHidden());
    // Each case pops its centre and clears the log, so every case answers a fresh centre's own
    // flags request.
    nav->popViewController(false);
    server->clear();
  }
}

// The loading hint shown on opening is closed by the flags reply, while the comments page is still
// unanswered.
TEST_F(MessagesTest, TheFlagsReplyEndsTheListsLoadingHint) {
  openCentre();
  auto hudShown = [&] {
    for (auto* h : window->descendants<ui::ProgressHud>())
      if (h->isVisibleOnScreen() && h->labelText() == "数据加载中") return true;
    return false;
  };
  EXPECT_TRUE(hudShown());
  ASSERT_TRUE(server->respondJsonTo("queryNewInfo", {{"status", 1}}));
  EXPECT_FALSE(hudShown());
}

// Rows under a minute old, and future times too, share one text; after that the age is shown in
// whole minutes, then hours, so 3599 seconds gives 59 minutes. The centre and the notices word
// this differently.
TEST_F(MessagesTest, RowTimesInBothWordings) {
  const int64_t now = ToolClassController::getnowtime();
  struct Case {
    int64_t age;
    std::string ago, earlier;
  } cases[] = {{-30, "刚刚", "刚刚"},          {59, "刚刚", "刚刚"},
               {60, "1分钟前", "1分钟以前"},   {3599, "59分钟前", "59分钟以前"},
               {3600, "1小时前", "1小时以前"}, {7200, "2小时前", "2小时以前"}};
  Json comments = Json::array(), notes = Json::array();
  for (const auto& c : cases) {
    // Comment times are numbers while notice times are text, so both kinds of value are covered.
    comments.push_back(comment(static_cast<int>(comments.size()) + 1, 5, now - c.age));
    notes.push_back({{"info_id", 1}, {"info_time", std::to_string(now - c.age)}, {"info_content", "x"}});
  }
  // A day old: the date text; a time given as text, or none, gets the shared answers.
  const std::string dayOld = std::to_string(now - 86400);
  // A day-old item shows the date text given by the shared formatter in style 2, in both lists.
  comments.push_back(comment(99, 5, dayOld));
  notes.push_back({{"info_id", 1}, {"info_time", dayOld}, {"info_content", Json()}});
  auto vc = centreWith(comments);
  auto notesVc = ui::Storyboard("Mine").instantiateAs<SystemNotesViewController>("SystemNotes");
  ASSERT_NE(notesVc, nullptr);
  nav->pushViewController(notesVc, false);
  EXPECT_EQ(server->lastRequest().field("page_no"), "1");
  ASSERT_TRUE(server->respondJsonTo("querySysInfo", page(notes)));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].age);
    auto row = cell(*vc->comment_tableView, static_cast<int>(i));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->time_Lb->text(), cases[i].ago);
    auto note = cell<SystemNotesViewCell>(*notesVc->systemtableView, static_cast<int>(i));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->info_time->text(), cases[i].earlier);
  }
  const std::string date = ToolClassController::theStringToTurnNSDate(dayOld, 2);
  EXPECT_EQ(cell(*vc->comment_tableView, 6)->time_Lb->text(), date);
  auto last = cell<SystemNotesViewCell>(*notesVc->systemtableView, 6);
  EXPECT_EQ(last->info_time->text(), date);
  // A null notice content gives empty text, while the label keeps its line spacing of 8.
  EXPECT_EQ(last->newsLb->text(), "");
  EXPECT_DOUBLE_EQ(last->newsLb->lineSpacing(), 8);
}

// A refused pull-down (status given as text "0") leaves the two rows and their contents as they
// were.
TEST_F(MessagesTest, ARefusedFirstPageOfNoticesKeepsTheRowsShown) {
  auto notes = ui::Storyboard("Mine").instantiateAs<SystemNotesViewController>("SystemNotes");
  ASSERT_NE(notes, nullptr);
  nav->pushViewController(notes, false);
  const Json two = {{{"info_id", 1}, {"info_time", "0"}, {"info_content", "一"}},
                    {{"info_id", 2}, {"info_time", "0"}, {"info_content", "二"}}};
  ASSERT_TRUE(server->respondJsonTo("querySysInfo", page(two)));
  ASSERT_EQ(notes->systemtableView->numberOfRowsInSection(0), 2);
  notes->refreshData_new();
  ASSERT_TRUE(server->respondJsonTo("querySysInfo", {{"status", "0"}, {"msg", "稍后再试"}}));
  EXPECT_EQ(notes->dataArr.size(), 2u);
  EXPECT_EQ(notes->systemtableView->numberOfRowsInSection(0), 2);
  auto row = cell<SystemNotesViewCell>(*notes->systemtableView, 1);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->newsLb->text(), "二");
}

// Row 1 is notice 2; its swipe shows a single delete action, and the request names the notice by
// its id, not by its row.
TEST_F(MessagesTest, ADeleteRemovesItsNoticeWhereverAReloadMovedIt) {
  auto vc = centreWith(Json::array({comment(1, 5), comment(2, 5), comment(3, 5)}));
  auto& table = *vc->comment_tableView;
  table.layoutIfNeeded();
  ASSERT_TRUE(swipeRow(table, 1));
  ASSERT_EQ(table.rowActionButtons().size(), 1u);
  EXPECT_EQ(table.rowActionButtons()[0]->currentTitle(), "删除");
  ASSERT_TRUE(tapRowAction(table, 0));
  EXPECT_EQ(server->lastRequest().field("info_id"), "2");
  const size_t del = server->last();
  // Swiping the same notice again while its delete is under way sends nothing.
  table.layoutIfNeeded();
  ASSERT_TRUE(swipeRow(table, 1));
  ASSERT_TRUE(tapRowAction(table, 0));
  // The second delete of a notice whose delete is still under way sends nothing.
  EXPECT_EQ(server->count(), del + 1);
  // A pull-down brings a page where the notice moved to the end.
  vc->refreshData_new();
  // The reload moves notice 2 to the end and adds notice 4, and the delete's reply then removes
  // notice 2 by its id, leaving 4, 1 and 3.
  ASSERT_TRUE(server->respondJson(
      server->last(), page(Json::array({comment(4, 5), comment(1, 5), comment(3, 5), comment(2, 5)}))));
  ASSERT_TRUE(server->respondJson(del, {{"status", 1}}));
  ASSERT_EQ(vc->comArr.size(), 3u);
  for (const auto& m : vc->comArr) EXPECT_NE(m.info_id, "2");
  EXPECT_EQ(table.numberOfRowsInSection(0), 3);
  // A refused delete keeps the row, and the notice may be deleted again.
  ASSERT_TRUE(swipeRow(table, 0));
  ASSERT_TRUE(tapRowAction(table, 0));
  // A refused delete keeps the row and ends the request, so notice 4 can be deleted again once the
  // toast has gone.
  ASSERT_TRUE(server->respondJson(server->last(), kRefused));
  EXPECT_EQ(vc->comArr.size(), 3u);
  advance(3);  // the notice, which takes the screen's touches, goes
  ASSERT_TRUE(swipeRow(table, 0));
  ASSERT_TRUE(tapRowAction(table, 0));
  EXPECT_EQ(server->lastRequest().field("info_id"), "4");
}

// Avatar tags are shared between tabs: comment row r gets r + 1, so row 100 gets 101, the same tag
// as likes row 0, and mention row 0 gets 10001. Each tap must therefore use the tab being shown to
// find its user.
TEST_F(MessagesTest, AvatarAndCoverTapsFindTheirItemByTabAndRow) {
  Json comments = Json::array();
  for (int i = 0; i < 101; ++i) comments.push_back(comment(i + 1, 1000 + i));
  auto vc = centreWith(comments);
  EXPECT_TRUE(touch().tap(vc->praiseBtn));
  ASSERT_TRUE(server->respondJsonTo("queryPraiseInfo", page(Json::array({like(500, "66")}))));
  EXPECT_TRUE(touch().tap(vc->atBtn));
  ASSERT_TRUE(server->respondJsonTo("queryAitInfo", page(Json::array({mention(600, 77)}))));
  auto atRow = cell<Mine_atCell>(*vc->at_tableView, 0);
  ASSERT_NE(atRow, nullptr);
  EXPECT_EQ(atRow->comment_Lb->text(), "提到了你");
  EXPECT_EQ(atRow->photoBtn->tag(), 10001);

  // Comment row 100 carries the tag of likes row 0; each opens its own user.
  EXPECT_TRUE(touch().tap(vc->commentBtn));
  auto row100 = cell(*vc->comment_tableView, 100);
  ASSERT_NE(row100, nullptr);
  EXPECT_EQ(row100->photoBtn->tag(), 101);
  EXPECT_TRUE(touch().tap(row100->photoBtn));
  ASSERT_EQ(nav->topViewController()->storyboardIdentifier(), "FriendPage");
  // Comment row 100's user is 1000 + 100.
  EXPECT_EQ(nav->topViewController()->value("user_id").text(), "1100");
  nav->popViewController(false);
  EXPECT_TRUE(touch().tap(vc->praiseBtn));
  auto like0 = cell(*vc->praise_tableView, 0);
  EXPECT_TRUE(touch().tap(like0->photoBtn));
  EXPECT_EQ(nav->topViewController()->value("user_id").text(), "66");
  nav->popViewController(false);
  // A like's cover opens nothing; a comment's opens its video.
  EXPECT_TRUE(touch().tap(like0->coverBtn));
  EXPECT_EQ(nav->topViewController(), vc.get());
  EXPECT_TRUE(touch().tap(vc->commentBtn));
  // Comment row 100 is notice 101, so its video id is 40 + 101 = 141.
  EXPECT_TRUE(touch().tap(cell(*vc->comment_tableView, 100)->coverBtn));
  ASSERT_EQ(nav->topViewController()->storyboardIdentifier(), "player");
  EXPECT_EQ(nav->topViewController()->value("video_id").text(), "141");
  EXPECT_EQ(nav->topViewController()->value("url").text(), "http://127.0.0.1:1/v.mp4");
}

// Signed out with an empty id, the comments, mentions and notice list requests go out with no
// fields at all.
TEST_F(MessagesTest, SignedOutListsGoOutWithoutParameters) {
  base::UserDefaults::standard().setObject("", "user_id");
  auto vc = openCentre();
  EXPECT_TRUE(server->request(1).fields.empty());
  EXPECT_TRUE(touch().tap(vc->atBtn));
  EXPECT_TRUE(server->lastRequest().fields.empty());
  nav->pushViewController(ui::Storyboard("Mine").instantiate("SystemNotes"), false);
  EXPECT_TRUE(server->lastRequest().fields.empty());
}

// A flags reply that is an array and a list that is text are both ignored without a crash; the
// status "1" still counts as the tab's first success, so the page counter becomes 1.
TEST_F(MessagesTest, RepliesAServerShouldNotSend) {
  auto vc = openCentre();
  ASSERT_TRUE(server->respondTo("queryNewInfo", 200, "[1]"));
  ASSERT_TRUE(server->respondJsonTo("queryCommentInfo", {{"status", "1"}, {"info_list", "none"}}));
  EXPECT_TRUE(vc->comArr.empty());
  EXPECT_EQ(vc->index_com, 1);
  vc->refreshData_new();
  // The non-object entry 7 is dropped, while the entry with a null id and an unreadable time is
  // kept and still gets a time text and the 80-point row height.
  ASSERT_TRUE(server->respondJson(server->last(),
                                  page(Json::array({7, {{"info_id", Json()}, {"info_time", "later"}}}))));
  ASSERT_EQ(vc->comArr.size(), 1u);
  auto row = cell(*vc->comment_tableView, 0);
  ASSERT_NE(row, nullptr);
  EXPECT_FALSE(row->time_Lb->text().empty());
  EXPECT_EQ(vc->comment_tableView->rectForRowAtIndexPath({0, 0}).height(), 80);
}

TEST_F(MessagesTest, NoticeHeightsAreMeasuredOncePerItem) {
  // The height grows by 25 for each 17 points of text above a base of 44, so 20 points of text
  // give 44 + 25 * 20 / 17, about 73.41.
  for (const auto& [h, height] : std::vector<std::pair<double, double>>{{0, 44}, {17, 69}, {34, 94}}) {
    EXPECT_DOUBLE_EQ(SystemNotesViewCell::rowHeight(h), height) << h;
  }
  EXPECT_NEAR(SystemNotesViewCell::rowHeight(20), 73.41, 0.01);

  auto vc = ui::Storyboard("Mine").instantiateAs<SystemNotesViewController>("SystemNotes");
  nav->pushViewController(vc, false);
  const std::string longText(400, 'a');
  ASSERT_TRUE(server->respondJsonTo(
      "querySysInfo", page(Json::array({{{"info_id", 1}, {"info_content", longText}, {"info_time", 0}},
                                        {{"info_id", 2}, {"info_time", 0}}}))));
  auto& table = *vc->systemtableView;
  table.layoutIfNeeded();
  // One measurement per item, two in all; reloading the table must reuse them rather than measure
  // again.
  const size_t measured = vc->measurements;
  EXPECT_EQ(measured, 2u);
  EXPECT_DOUBLE_EQ(table.rectForRowAtIndexPath({0, 1}).height(), 44);
  // The text is measured at a width of 375 - 87 = 288 points, with a 14-point font.
  const double h = ToolClassController::setTitle(longText, {375 - 87, 10000}, 14);
  EXPECT_GT(h, 17);
  EXPECT_DOUBLE_EQ(table.rectForRowAtIndexPath({0, 0}).height(), SystemNotesViewCell::rowHeight(h));
  table.reloadData();
  table.layoutIfNeeded();
  EXPECT_EQ(vc->measurements, measured);
  // The text fits its block.
  auto note = cell<SystemNotesViewCell>(table, 0);
  ASSERT_NE(note, nullptr);
  // The label must end inside its block and be taller than a single 17-point line.
  EXPECT_LE(note->newsLb->frame().maxY(), note->newsview->bounds().height());
  EXPECT_GT(note->newsLb->frame().height(), 17);
}

}  // namespace
}  // namespace velmor
