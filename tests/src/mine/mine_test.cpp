// My videos, my liked videos and another user's page: the cards and rows, paging, delete, like,
// follow, the header of a user's page, span taps, inline playback, and replies a server should not
// send.
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/UserDefaults.h"
#include "platform/graphics/RecordingContext.h"
#include "platform/media/SimulatedEngine.h"
#include "platform/net/ScriptedTransport.h"
#include "platform/services/Analytics.h"
#include "platform/services/SocialKit.h"
#include "platform/ui/Alert.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHud.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "src/app/Scenes.h"
#include "src/mine/FriendPageViewController.h"
#include "src/mine/MyVideoViewController.h"
#include "src/mine/PraiseViewController.h"
#include "support/Fixture.h"

namespace velmor {
namespace {

using base::Json;
// Fixed clock time set in SetUp; video() dates rows at it by default, so a card's age label
// depends only on the offset a test subtracts.
constexpr int64_t kNow = 1'700'000'000;
// Colour of a liked count, and the tint the application is expected to carry while the delete
// confirmation is up.
const gfx::Color kAccent = gfx::Color::rgb(244, 186, 11);
// Colour of a count that is not liked.
const gfx::Color kGrey = gfx::Color::rgb(98, 98, 98);
// Success body answering like, follow, unfollow and delete requests.
const Json kOk = {{"status", 1}, {"msg", ""}};

// One list item: the author defaults to 9, which is never the signed-in user 7, and `describe`
// fills both description fields. `author` and `created` are Json so a test can pass a string where
// a number is usual, as the third card's time does.
Json video(int id, Json author = 9, std::string describe = "看看", Json created = kNow) {
  return {{"video_id", id},
          {"video_url", "http://v/" + std::to_string(id) + ".mp4"},
          {"video_cover", ""},
          {"video_describe", describe},
          {"video_nontag_desc", describe},
          {"create_time", created},
          {"play_nums", 3},
          {"like_nums", 5},
          {"comment_nums", 1},
          {"is_like", 0},
          {"is_concern", 0},
          {"author_id", author},
          {"author_name", "作者"},
          {"author_avatar", ""}};
}
// Wraps items in a reply with status 1, as the list screens expect.
Json page(std::vector<Json> items) {
  return {{"status", 1}, {"video_list", Json(items)}};
}
// Consecutive ids with every other field defaulted, e.g. ids(101, 2) gives videos 101 and 102,
// both by author 9 and dated kNow.
Json ids(int first, int count) {
  std::vector<Json> items;
  for (int i = 0; i < count; ++i) items.push_back(video(first + i));
  return page(items);
}
// A getUserInfo reply. `concern` is Json so a test can send 0 or "1"; praise_num is a string and
// followed_num is null, so the header shows "12" for one and an empty fans label for the other.
Json header(Json concern, Json videos = 4) {
  return {{"status", 1},
          {"map",
           {{"user_avatar", ""},
            {"nick_name", "小八"},
            {"video_num", videos},
            {"praise_num", "12"},
            {"attention_num", 3},
            {"followed_num", nullptr},
            {"is_concern", concern}}}};
}

// Screens of the Mine storyboard with a manual clock, a simulated media engine and a signed-in
// user "7".
class MineTest : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // The clock is set before any screen loads, so the relative times on cards are fixed.
    loop().manualClock()->set(kNow);
    sim = media::SimulatedEngine::install();
    signIn("7");
  }
  void TearDown() override {
    // Undoes SetUp in reverse: the engine factory is cleared before the simulator is released.
    media::Engine::setFactory(nullptr);
    sim.reset();
    ScreenTest::TearDown();
  }

  // Instantiates a scene, sets user_id only when an owner is given, and pushes it without
  // animation. EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions
  // returning void.
  template <class T>
  std::shared_ptr<T> open(const char* scene, const char* owner = nullptr) {
    auto vc = ui::Storyboard("Mine").instantiateAs<T>(scene);
    EXPECT_NE(vc, nullptr) << scene;
    if (owner) vc->setValue("user_id", base::Value(std::string(owner)));
    nav->pushViewController(vc, false);
    return vc;
  }
  // Opens the signed-in user's videos, answers the first list request with `reply` and lays the
  // table out so rows exist.
  std::shared_ptr<MyVideoViewController> myVideos(const Json& reply) {
    auto vc = open<MyVideoViewController>("MyVideo");
    EXPECT_TRUE(server->respondJsonTo("queryMyVideo", reply));
    vc->tableView->layoutIfNeeded();
    return vc;
  }
  // The cell the data source makes for a row, on screen or not.
  template <class Cell>
  std::shared_ptr<Cell> cell(VideoListViewController& vc, int row) {
    // Asks the data source directly, so the cell exists even when its row is scrolled away; layout
    // settles its frames before they are checked.
    auto c = std::dynamic_pointer_cast<Cell>(vc.cellForRowAtIndexPath(*vc.tableView, {0, row}));
    if (c) c->layoutIfNeeded();
    return c;
  }
  // The controller pushed last, i.e. whatever a tap just opened.
  std::shared_ptr<ui::ViewController> top() { return nav->viewControllers().back(); }
  // Empty string for no image, so a missing image compares like any name.
  static std::string imageName(const gfx::ImageRef& i) { return i ? i->name() : ""; }
  // The row's card as the table shows it, scrolled into view first.
  template <class Cell>
  std::shared_ptr<Cell> shown(VideoListViewController& vc, int row) {
    auto& t = *vc.tableView;
    // Scrolling to Middle without animation, then laying out, makes the table's own cell for the
    // row exist; the cast yields null if the cell is of another type.
    t.scrollToRowAtIndexPath({0, row}, ui::TableViewScrollPosition::Middle, false);
    t.layoutIfNeeded();
    return std::dynamic_pointer_cast<Cell>(t.cellForRowAtIndexPath({0, row}));
  }
  // A finger on the row's cover, which holds no control: the row is selected.
  testing::AssertionResult tapRow(VideoListViewController& vc, int row) {
    auto& t = *vc.tableView;
    t.layoutIfNeeded();
    // Only cells on screen come back from the table; a row that is not shown is a failure, not a
    // crash.
    auto c = t.cellForRowAtIndexPath({0, row});
    if (!c) return testing::AssertionFailure() << "row " << row << " is not on screen";
    // The cover is tapped, not the cell's centre, so no button in the card catches the touch
    // before the row is selected.
    if (auto card = std::dynamic_pointer_cast<VideoViewCell>(c)) return touch().tap(card->VideoImg);
    if (auto praise = std::dynamic_pointer_cast<PraiseCell>(c)) return touch().tap(praise->VideoImg);
    return touch().tap(c);
  }
  // A finger on the first span of a description: the span's handler runs, then the row is selected.
  void tapSpan(CTTextDisplayView& view) {
    // Drawing fills keyRectDict with the spans' rects; without a draw there is nothing to hit.
    gfx::RecordingContext drawn;  // the spans' places are those of the last draw
    view.drawRect(drawn, view.bounds());
    ASSERT_FALSE(view.keyRectDict().empty());
    const gfx::Rect r = view.keyRectDict().begin()->second;
    // The rect's y is flipped against the view's height: a span whose rect has midY 10 in a view
    // 36 high is tapped at y 26 in view coordinates.
    const gfx::Point p{r.midX(), view.bounds().height() - r.midY()};
    // Converted with no target view before tapAt, which takes the point outside the view's own
    // coordinates.
    EXPECT_TRUE(touch().tapAt(view.convertPointToView(p, nullptr)));
  }
  // A second finger on a button, wherever a part of it can still be reached.
  void secondFingerOn(ui::Button& b) {
    // A button that nothing can reach, e.g. one under an alert, is skipped rather than reported as
    // a failed tap.
    if (touch().reach(b)) EXPECT_TRUE(touch().tap(b));
  }

  std::shared_ptr<media::SimulatedEngine> sim;
};

TEST_F(MineTest, CardShowsTimesCountsAndTheDescriptionBox) {
  // Offsets 59, 60, 3599, 3600 and 86400 seconds before kNow; the third is sent as a string.
  auto vc = myVideos(page({video(1, 7, "看看", kNow - 59), video(2, 7, "", kNow - 60),
                           video(3, 7, "x", std::to_string(kNow - 3599)), video(4, 7, "x", kNow - 3600),
                           video(5, 7, "x", kNow - 86400)}));
  const auto& r = server->request(0);
  EXPECT_NE(r.url.find("videoApi!queryMyVideo.action"), std::string::npos);
  EXPECT_EQ(r.field("user_id"), "7");
  // On one's own list both the viewer and the searched user are the signed-in "7".
  EXPECT_EQ(r.field("search_id"), "7");
  EXPECT_EQ(r.field("page_no"), "1");

  // 59 s is still "just now", 60 s is one minute, 3599 s counts down to 59 minutes (3599 / 60 =
  // 59), 3600 s is one hour; a day old shows a month-day date.
  const char* times[] = {"刚刚", "1分钟以前", "59分钟以前", "1小时以前"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(cell<VideoViewCell>(*vc, i)->TimeLabel->text(), times[i]) << i;
  EXPECT_TRUE(std::regex_match(cell<VideoViewCell>(*vc, 4)->TimeLabel->text(), std::regex(R"(\d\d-\d\d)")));

  // Cover height: the card's width less 16, at 9:16.
  const double c = (W - 16) * 9 / 16;
  auto withText = cell<VideoViewCell>(*vc, 0);
  auto empty = cell<VideoViewCell>(*vc, 1);
  // A description box sits 60 below the cover's height when there is text, and 50 below with zero
  // height when there is none.
  EXPECT_EQ(withText->descriptionView()->frame(), gfx::Rect(16, c + 60, W - 32, 36));
  EXPECT_EQ(empty->descriptionView()->frame(), gfx::Rect(16, c + 50, W - 32, 0));
  // A reused card carries one description only.
  EXPECT_EQ(empty->contentView()->descendants<CTTextDisplayView>().size(), 1u);
  // The row without a description is the cover height plus 140.
  EXPECT_EQ(vc->heightForRowAtIndexPath(*vc->tableView, {0, 1}), c + 140);
  EXPECT_EQ(withText->PraiseLabel->text(), "5");
  EXPECT_EQ(withText->ViewNumberLabel->text(), "3");
  // On the first card the like, share and delete buttons are tagged 1 while the comment button is
  // tagged 0.
  EXPECT_EQ(withText->PraiseBtn->tag(), 1);
  EXPECT_EQ(withText->share_btn->tag(), 1);
  EXPECT_EQ(withText->delete_btn->tag(), 1);
  EXPECT_EQ(withText->comment_btn->tag(), 0);
  EXPECT_FALSE(withText->delete_btn->isHidden());

  // The comment button of the third card opens the third video.
  ASSERT_TRUE(touch().tap(shown<VideoViewCell>(*vc, 2)->comment_btn));
  // The player screen receives the id of the card whose comment button was tapped.
  EXPECT_EQ(top()->storyboardIdentifier(), "player");
  EXPECT_EQ(top()->value("video_id").text(), "3");
}

TEST_F(MineTest, DeleteActsOnTheTappedVideoAndItNeverComesBack) {
  auto vc = myVideos(ids(101, 2));
  // "取消": nothing is sent, the list stays.
  ASSERT_TRUE(touch().tap(shown<VideoViewCell>(*vc, 1)->delete_btn));
  auto alert = ui::AlertView::topAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->title(), "温馨提示");
  EXPECT_EQ(alert->message(), "是否删除");
  EXPECT_EQ(ui::Application::shared().tintColor, kAccent);
  ASSERT_TRUE(tapAlertButton(0));
  EXPECT_EQ(sent("queryMyVideo"), 1u);
  EXPECT_EQ(vc->dataArr.size(), 2u);

  // Paged to page 3, a card of page 3 is deleted while the list is reloaded in another order.
  vc->refreshData_more();
  ASSERT_TRUE(server->respondJson(server->last(), ids(103, 2)));
  vc->refreshData_more();
  EXPECT_EQ(server->lastRequest().field("page_no"), "3");
  ASSERT_TRUE(server->respondJson(server->last(), ids(105, 2)));
  ASSERT_EQ(vc->dataArr.size(), 6u);
  // Row 5 holds video 106 when its delete is tapped.
  ASSERT_TRUE(touch().tap(shown<VideoViewCell>(*vc, 5)->delete_btn));
  // The list is reloaded before the confirmation is answered, so row 5 no longer exists; the
  // delete must still name video 106.
  vc->refreshData_new();
  ASSERT_TRUE(server->respondJson(server->last(), page({video(106), video(101)})));
  // Reloads sent so far, so any reload the confirmation itself causes is counted apart.
  const size_t reloads = sent("queryMyVideo");
  ASSERT_TRUE(tapAlertButton(1));
  const size_t del = server->last();
  EXPECT_NE(server->request(del).url.find("videoApi!delVideo.action"), std::string::npos);
  EXPECT_EQ(server->request(del).field("video_id"), "106");
  EXPECT_EQ(server->request(del).field("user_id"), "7");
  EXPECT_EQ(sent("queryMyVideo"), reloads);  // nothing reloads before the server deleted it

  ASSERT_TRUE(server->respondJson(del, kOk));
  // On success the deleted video goes from the local list at once, leaving 101 alone, and only
  // then is page 1 asked for again.
  ASSERT_EQ(vc->dataArr.size(), 1u);
  EXPECT_EQ(vc->dataArr[0].video_id, "101");
  EXPECT_EQ(sent("queryMyVideo"), reloads + 1);
  EXPECT_EQ(server->lastRequest().field("page_no"), "1");
  ASSERT_TRUE(server->respondJson(server->last(), page({video(101), video(102)})));
  EXPECT_EQ(vc->dataArr.size(), 2u);
  EXPECT_EQ(vc->tableView->numberOfRowsInSection(0), 2);
}

TEST_F(MineTest, CancellingTheDeleteKeepsThePagesScrolledTo) {
  auto vc = myVideos(ids(101, 2));
  vc->refreshData_more();
  ASSERT_TRUE(server->respondJson(server->last(), ids(103, 2)));
  ASSERT_EQ(vc->dataArr.size(), 4u);
  // Nothing may be sent by a cancelled delete.
  const size_t before = server->count();
  auto card = std::dynamic_pointer_cast<VideoViewCell>(vc->tableView->cellForRowAtIndexPath({0, 0}));
  ASSERT_NE(card, nullptr);
  ASSERT_TRUE(touch().tap(*card->delete_btn));
  ASSERT_NE(ui::AlertView::topAlert(), nullptr);
  ASSERT_TRUE(tapAlertButton(0));
  EXPECT_EQ(server->count(), before);
  EXPECT_EQ(vc->dataArr.size(), 4u);
  EXPECT_EQ(vc->tableView->numberOfRowsInSection(0), 4);
  // The next pull-up still asks for page 3.
  vc->refreshData_more();
  // Cancelling resets no paging: page 2 was the last loaded, so page 3 follows.
  EXPECT_EQ(server->lastRequest().field("page_no"), "3");
}

TEST_F(MineTest, ADoubleTapOnDeleteShowsOneAlertAndSendsOneDelete) {
  auto vc = myVideos(ids(101, 2));
  auto first = std::dynamic_pointer_cast<VideoViewCell>(vc->tableView->cellForRowAtIndexPath({0, 0}));
  auto second = std::dynamic_pointer_cast<VideoViewCell>(vc->tableView->cellForRowAtIndexPath({0, 1}));
  ASSERT_TRUE(first && second);
  // Counts every visible alert, so a second one stacked under the first is caught where topAlert
  // would show just one.
  auto alerts = [] { return ui::Application::shared().visibleAlerts.size(); };

  ASSERT_TRUE(touch().tap(*first->delete_btn));
  // While the confirmation is up, a second tap on the same delete makes no second alert.
  secondFingerOn(*first->delete_btn);  // a second finger on the card
  EXPECT_EQ(alerts(), 1u);
  ASSERT_TRUE(tapAlertButton(0));
  // Cancelled: the button works again.
  ASSERT_TRUE(touch().tap(*first->delete_btn));
  EXPECT_EQ(alerts(), 1u);
  ASSERT_TRUE(tapAlertButton(1));
  EXPECT_EQ(sent("delVideo"), 1u);
  // While the delete is out, no card's delete does anything.
  ASSERT_TRUE(touch().tap(*first->delete_btn));
  secondFingerOn(*second->delete_btn);
  EXPECT_EQ(alerts(), 0u);
  EXPECT_EQ(sent("delVideo"), 1u);

  // A refusal frees it again (once the reload that follows it is answered).
  ASSERT_TRUE(server->respondJsonTo("delVideo", {{"status", 0}, {"msg", "删除失败"}}));
  ASSERT_TRUE(server->respondJsonTo("queryMyVideo", ids(101, 2)));
  EXPECT_EQ(vc->dataArr.size(), 2u);
  // Lets a second of timed UI run before the card is tapped.
  advance(1);
  auto card = std::dynamic_pointer_cast<VideoViewCell>(vc->tableView->cellForRowAtIndexPath({0, 0}));
  ASSERT_NE(card, nullptr);
  ASSERT_TRUE(touch().tap(*card->delete_btn));
  EXPECT_EQ(alerts(), 1u);
}

TEST_F(MineTest, TheDeleteIsTheDotsAtTheCardsBottomRightWhereTheHelpTextSaysItIs) {
  auto vc = myVideos(ids(101, 2));
  auto card = std::dynamic_pointer_cast<VideoViewCell>(vc->tableView->cellForRowAtIndexPath({0, 0}));
  ASSERT_NE(card, nullptr);
  const ui::Button& dots = *card->delete_btn;
  EXPECT_EQ(dots.currentTitle(), "⋯");
  // Bottom right of the card: below the cover, right of every other control, inside the row.
  const gfx::Rect d = dots.convertRectToView(dots.bounds(), card.get());
  const gfx::Rect cover = card->VideoImg->convertRectToView(card->VideoImg->bounds(), card.get());
  EXPECT_GE(d.minY(), cover.maxY());
  for (const auto* other : {card->PraiseBtn.get(), card->comment_btn.get(), card->share_btn.get()}) {
    const gfx::Rect o = other->convertRectToView(other->bounds(), card.get());
    EXPECT_GE(d.minX(), o.maxX());
    EXPECT_FALSE(d.intersects(o));
  }
  // max edges are exclusive, hence the minus one on the far corner.
  EXPECT_TRUE(card->bounds().contains({d.minX(), d.minY()}));
  EXPECT_TRUE(card->bounds().contains({d.maxX() - 1, d.maxY() - 1}));
  EXPECT_LE(d.maxX(), card->cellview->frame().maxX());
  // A finger there opens the delete confirmation.
  ASSERT_TRUE(touch().tap(*card->delete_btn));
  ASSERT_NE(ui::AlertView::topAlert(), nullptr);
  EXPECT_EQ(ui::AlertView::topAlert()->message(), "是否删除");

  // Another user's cards have no delete: the share button takes the corner.
  ASSERT_TRUE(tapAlertButton(0));
  auto page = open<FriendPageViewController>("FriendPage", "8");
  // Another user's page with one video.
  ASSERT_TRUE(server->respondJsonTo("queryMyVideo", ids(1, 1)));
  auto theirs = cell<VideoViewCell>(*page, 0);
  ASSERT_NE(theirs, nullptr);
  EXPECT_TRUE(theirs->delete_btn->isHidden());
  // The share button's right edge, in the card view's coordinates, matches where the dots end,
  // e.g. dots ending at 367 in the card with the card view starting at 8 put the share's right
  // edge at 359.
  EXPECT_EQ(theirs->share_btn->frame().maxX(), d.maxX() - card->cellview->frame().minX());
}

TEST_F(MineTest, LikeStepsTheCountAndColours) {
  auto vc = myVideos(ids(101, 1));
  auto card = std::dynamic_pointer_cast<VideoViewCell>(vc->tableView->cellForRowAtIndexPath({0, 0}));
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->PraiseLabel->textColor(), kGrey);
  ASSERT_TRUE(touch().tap(card->PraiseBtn));
  // Not asserted: a tap on a button with a like under way sends nothing more.
  touch().tap(card->PraiseBtn);  // under way: nothing more
  EXPECT_EQ(sent("addVideoPraise"), 1u);
  // On one's own list, the liked user is the signed-in "7", not the row's author 9.
  EXPECT_EQ(server->lastRequest().field("by_user_id"), "7");
  ASSERT_TRUE(server->respondJson(server->last(), kOk));
  EXPECT_EQ(card->PraiseLabel->text(), "6");
  EXPECT_EQ(card->PraiseLabel->textColor(), kAccent);
  EXPECT_EQ(imageName(card->PraiseBtn->imageForState(ui::StateNormal)), "已点赞");
  EXPECT_EQ(events("like"), 1u);

  ASSERT_TRUE(touch().tap(card->PraiseBtn));
  EXPECT_NE(server->lastRequest().url.find("delVideoPraise"), std::string::npos);
  ASSERT_TRUE(server->respondJson(server->last(), kOk));
  EXPECT_EQ(card->PraiseLabel->text(), "5");
  EXPECT_EQ(card->PraiseLabel->textColor(), kGrey);
  EXPECT_EQ(imageName(card->PraiseBtn->imageForState(ui::StateNormal)), "点赞");
  // The model changes too, so a reused card shows 5.
  EXPECT_EQ(vc->dataArr[0].like_nums, "5");

  // A refused like changes nothing.
  ASSERT_TRUE(touch().tap(card->PraiseBtn));
  // A refusal's message reaches the user as a toast.
  ASSERT_TRUE(server->respondJson(server->last(), Json{{"status", 0}, {"msg", "不行"}}));
  EXPECT_EQ(card->PraiseLabel->text(), "5");
  EXPECT_EQ(toasts(), std::vector<std::string>{"不行"});
}

TEST_F(MineTest, SpanTapOpensMarkAndPlayerClosesWhenTheScreenGoes) {
  // A description with one "#" span carrying "Cat".
  auto vc = myVideos(page({video(1, 7, "#{Cat} 好看")}));
  auto card = std::dynamic_pointer_cast<VideoViewCell>(vc->tableView->cellForRowAtIndexPath({0, 0}));
  ASSERT_NE(card, nullptr);
  tapSpan(*card->descriptionView());  // the same touch selects the row
  EXPECT_EQ(top()->storyboardIdentifier(), "Mark");
  EXPECT_EQ(top()->value("searchType").text(), "#");
  EXPECT_EQ(top()->value("searchText").text(), "Cat");
  // The span's touch opens the Mark screen but starts no playback.
  EXPECT_TRUE(sim->opened().empty());
  nav->popViewController(false);

  ASSERT_TRUE(tapRow(*vc, 0));
  ASSERT_NE(vc->player.player(), nullptr);
  // Inline playback sits over the cover, 46 below the card's top, and counts no play on starting.
  EXPECT_EQ(vc->player.player()->frame(), gfx::Rect(8, 46, W - 16, (W - 16) * 9 / 16));
  EXPECT_EQ(sent("updateVideoPlayNums"), 0u);
  // Covering the list with another screen drops the player.
  nav->pushViewController(std::make_shared<ui::ViewController>(), false);
  EXPECT_EQ(vc->player.player(), nullptr);
}

TEST_F(MineTest, LikedVideosFollowOnceForEveryRowOfTheAuthor) {
  auto vc = open<PraiseViewController>("Praise");
  EXPECT_NE(server->lastRequest().url.find("videoApi!queryMyPraiseVideo.action"), std::string::npos);
  EXPECT_EQ(server->lastRequest().field("user_id"), "7");
  EXPECT_EQ(server->lastRequest().field("page_no"), "1");
  // Row 2's author is the string "9" and it has no description; row 3's author is 4.
  ASSERT_TRUE(
      server->respondJson(server->last(), page({video(1, 9), video(2, "9", ""), video(3, 4), video(4, 9)})));
  vc->tableView->layoutIfNeeded();
  const double c = (W - 16) * 9 / 16;
  // The liked-videos row is the cover height plus 151 with a description, plus 127 without.
  EXPECT_EQ(vc->heightForRowAtIndexPath(*vc->tableView, {0, 0}), c + 151);
  EXPECT_EQ(vc->heightForRowAtIndexPath(*vc->tableView, {0, 1}), c + 127);
  EXPECT_EQ(vc->share->copy().qzoneTitle, ShareCopy::Title::Describe);

  auto row = std::dynamic_pointer_cast<PraiseCell>(vc->tableView->cellForRowAtIndexPath({0, 0}));
  ASSERT_NE(row, nullptr);
  ASSERT_TRUE(touch().tap(row->fucos_btn));
  // The second tap comes while the follow is out and sends nothing.
  ASSERT_TRUE(touch().tap(row->fucos_btn));
  EXPECT_EQ(sent("addConcern"), 1u);
  EXPECT_EQ(server->lastRequest().field("guest_id"), "9");
  ASSERT_TRUE(server->respondJson(server->last(), kOk));
  // A follow marks every row whose author is 9, the numeric and the string ids alike, and leaves
  // author 4's row alone.
  for (int i : {0, 1, 3}) EXPECT_EQ(vc->dataArr[static_cast<size_t>(i)].is_concern, "1") << i;
  EXPECT_EQ(vc->dataArr[2].is_concern, "0");
  EXPECT_EQ(imageName(row->fucos_btn->imageForState(ui::StateNormal)), "已关注-1");
  EXPECT_EQ(events("focus"), 1u);

  ASSERT_TRUE(touch().tap(row->PraiseBut));
  // Here the liked user is the row's author, 9.
  EXPECT_EQ(server->lastRequest().field("by_user_id"), "9");
  ASSERT_TRUE(server->respondJson(server->last(), kOk));
  EXPECT_EQ(row->PraiseNumberLb->text(), "6");
  EXPECT_EQ(row->PraiseNumberLb->textColor(), kAccent);

  ASSERT_TRUE(tapRow(*vc, 0));
  ASSERT_NE(vc->player.player(), nullptr);
  // Playback sits 66 below the row's top, lower than on a video card.
  EXPECT_EQ(vc->player.player()->frame(), gfx::Rect(8, 66, W - 16, c));

  // The avatar opens the author's page.
  ASSERT_TRUE(touch().tap(row->img_btn));
  auto author = std::dynamic_pointer_cast<FriendPageViewController>(top());
  ASSERT_NE(author, nullptr);
  EXPECT_EQ(author->user_id, "9");
  nav->popViewController(false);

  // The row without a description is drawn within its height: its strip of buttons is touched there,
  // not through the next row.
  vc->tableView->scrollToRowAtIndexPath({0, 1}, ui::TableViewScrollPosition::Top, false);
  vc->tableView->layoutIfNeeded();
  auto bare = std::dynamic_pointer_cast<PraiseCell>(vc->tableView->cellForRowAtIndexPath({0, 1}));
  ASSERT_NE(bare, nullptr);
  for (auto& b : {bare->PraiseBut, bare->share_btn, bare->comment_btn}) EXPECT_TRUE(touch().reach(*b));
}

TEST_F(MineTest, UserPageHeaderAndFollowInEitherReplyOrder) {
  auto vc = open<FriendPageViewController>("FriendPage", "8");
  // The header request and the list request go out together.
  ASSERT_EQ(server->count(), 2u);
  EXPECT_NE(server->request(0).url.find("appUserAction!getUserInfo.action"), std::string::npos);
  // For the header, guest_id is the signed-in viewer and user_id the page's owner; the follow
  // request below sends the owner as guest_id.
  EXPECT_EQ(server->request(0).field("guest_id"), "7");
  EXPECT_EQ(server->request(0).field("user_id"), "8");
  EXPECT_EQ(server->request(1).field("search_id"), "8");
  // Before the header nothing is known of the follow state, so the tap sends nothing.
  touch().tap(vc->care_btn);  // no header yet: nothing is known of the follow state
  EXPECT_EQ(server->count(), 2u);

  // The list first, then the header.
  ASSERT_TRUE(server->respondJson(1, ids(1, 2)));
  ASSERT_TRUE(server->respondJson(0, header(0)));
  EXPECT_EQ(vc->name->text(), "小八");
  EXPECT_EQ(vc->title(), "小八");
  EXPECT_EQ(vc->video_nums->text(), "4");
  EXPECT_EQ(vc->praise_nums->text(), "12");
  // A null fans count leaves the label empty.
  EXPECT_EQ(vc->fans_nums->text(), "");
  EXPECT_EQ(vc->tableView->tableHeaderView(), vc->bgview);
  EXPECT_EQ(vc->care_btn->titleForState(ui::StateNormal), "关注");
  EXPECT_EQ(imageName(vc->care_btn->imageForState(ui::StateNormal)), "主页加关注");
  EXPECT_TRUE(cell<VideoViewCell>(*vc, 0)->delete_btn->isHidden());

  // The tap waits a second, after the loading hint is gone.
  advance(1);  // the loading hint goes
  ASSERT_TRUE(touch().tap(vc->care_btn));
  EXPECT_NE(server->lastRequest().url.find("addConcern"), std::string::npos);
  EXPECT_EQ(server->lastRequest().field("guest_id"), "8");
  ASSERT_TRUE(server->respondJson(server->last(), kOk));
  EXPECT_EQ(vc->care_btn->titleForState(ui::StateNormal), "已关注");
  EXPECT_EQ(vc->care_btn->imageForState(ui::StateNormal), nullptr);
  // The follow state is also written to user defaults.
  EXPECT_EQ(base::UserDefaults::standard().stringForKey("is_concern"), "1");
  EXPECT_EQ(events("focus"), 1u);

  ASSERT_TRUE(touch().tap(vc->care_btn));
  ASSERT_NE(ui::AlertView::topAlert(), nullptr);
  EXPECT_EQ(ui::AlertView::topAlert()->title(), "是否确认取消关注");
  // Unfollowing asks first; cancel sends nothing.
  ASSERT_TRUE(tapAlertButton(0));
  EXPECT_EQ(sent("deleteConcern"), 0u);
  ASSERT_TRUE(touch().tap(vc->care_btn));
  ASSERT_TRUE(tapAlertButton(1));
  ASSERT_TRUE(server->respondJson(server->last(), kOk));
  EXPECT_EQ(vc->care_btn->titleForState(ui::StateNormal), "关注");
  EXPECT_EQ(base::UserDefaults::standard().stringForKey("is_concern"), "0");

  // A like names the owner; the next page asks for the header again, header first this time.
  ASSERT_TRUE(touch().tap(shown<VideoViewCell>(*vc, 0)->PraiseBtn));
  // On a user's page the liked user is the page's owner, 8.
  EXPECT_EQ(server->lastRequest().field("by_user_id"), "8");
  // A pull-up asks for the header again along with the next page.
  vc->refreshData_more();
  ASSERT_TRUE(server->respondJsonTo("getUserInfo", header(0, 9)));
  ASSERT_TRUE(server->respondJsonTo("queryMyVideo", ids(3, 1)));
  EXPECT_EQ(vc->video_nums->text(), "9");
  EXPECT_EQ(vc->dataArr.size(), 3u);
}

TEST_F(MineTest, EachUserPageKeepsItsOwnFollowState) {
  auto a = open<FriendPageViewController>("FriendPage", "8");
  // User 8 followed, sent as the string "1".
  ASSERT_TRUE(server->respondJsonTo("getUserInfo", header("1")));
  auto b = open<FriendPageViewController>("FriendPage", "9");
  ASSERT_TRUE(server->respondJsonTo("getUserInfo", header(0)));
  // Defaults hold only the last header's state, which says "not followed".
  EXPECT_EQ(base::UserDefaults::standard().stringForKey("is_concern"), "0");
  nav->popViewController(false);
  advance(1);                             // the loading hint goes
  // Page a still acts on its own state: the confirmation to unfollow, and the request names user
  // 8.
  ASSERT_TRUE(touch().tap(a->care_btn));  // this page's user is followed: the confirmation, for user 8
  ASSERT_NE(ui::AlertView::topAlert(), nullptr);
  ASSERT_TRUE(tapAlertButton(1));
  EXPECT_EQ(server->lastRequest().field("guest_id"), "8");
  EXPECT_NE(server->lastRequest().url.find("deleteConcern"), std::string::npos);

  // One's own page: nothing to follow.
  auto own = open<FriendPageViewController>("FriendPage", "7");
  // The pending header request is answered directly; the page's list stays unanswered.
  ASSERT_TRUE(server->respondJson(*server->findPending("getUserInfo"), header(0)));
  const size_t before = server->count();
  advance(1);  // the loading hint goes
  ASSERT_TRUE(touch().tap(own->care_btn));
  // One's own page sends no follow and shows a notice instead.
  EXPECT_EQ(server->count(), before);
  EXPECT_EQ(toasts(), std::vector<std::string>{"您不能关注自己"});

  // The header's buttons.
  advance(1);  // the notice goes
  ASSERT_TRUE(touch().tap(own->care_list_btn));
  EXPECT_EQ(top()->storyboardIdentifier(), "FriendCare");
  EXPECT_EQ(top()->title(), "关注的人");
  // Both list buttons open FriendCare; the followed users' list carries concern_type "1".
  EXPECT_EQ(top()->value("concern_type").text(), "1");
  nav->popViewController(false);
  ASSERT_TRUE(touch().tap(own->fans_list_btn));
  EXPECT_EQ(top()->title(), "粉丝");
  EXPECT_EQ(top()->value("user_id").text(), "7");
  nav->popViewController(false);
  ASSERT_TRUE(touch().tap(own->avatar_btn));
  EXPECT_EQ(top()->storyboardIdentifier(), "FriendDate");
  EXPECT_EQ(top()->value("user_id").text(), "7");
}

TEST_F(MineTest, RepliesAServerShouldNotSend) {
  auto vc = myVideos(ids(1, 2));
  // A reply missing its list, one with a null list, and one that is not an object.
  for (const Json& bad : {Json{{"status", 1}}, Json{{"status", 1}, {"video_list", nullptr}}, Json("x")}) {
    vc->refreshData_new();
    ASSERT_TRUE(server->respondJson(server->last(), bad));
    // Each is ignored: the two rows already shown stay.
    EXPECT_EQ(vc->dataArr.size(), 2u) << bad.dump();
    EXPECT_EQ(vc->tableView->numberOfRowsInSection(0), 2);
  }
  EXPECT_EQ(toasts().back(), "数据加载失败");
  // Buttons of rows gone after a reload do nothing.
  const size_t before = server->count();
  // Index 9 lies beyond the two rows, so each handler must do nothing.
  vc->click_btn(9);
  vc->share_btn(9);
  vc->delete_btn(9);
  vc->comment_click(9);
  EXPECT_EQ(server->count(), before);
  EXPECT_EQ(ui::AlertView::topAlert(), nullptr);
  EXPECT_EQ(top(), vc);

  // A header without its map: no follow state, the button does nothing.
  auto page = open<FriendPageViewController>("FriendPage", "8");
  // Status arrives as the string "1" and there is no map.
  ASSERT_TRUE(server->respondJsonTo("getUserInfo", Json{{"status", "1"}}));
  EXPECT_FALSE(page->concern().has_value());
  const size_t sentBefore = server->count();
  advance(1);  // the loading hint goes
  ASSERT_TRUE(touch().tap(page->care_btn));
  EXPECT_EQ(server->count(), sentBefore);
}

TEST_F(MineTest, AWeiboShareIsRecordedOnMyVideosOnly) {
  // Each case opens one list and shares its second video.
  const struct {
    bool mine;
    const char* video;
    bool recorded;
  } cases[] = {{true, "102", true}, {false, "202", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.video);
    // Each case starts from the root so no earlier screen is left on top.
    nav->popToRootViewController(false);
    std::shared_ptr<VideoListViewController> screen;
    if (c.mine) {
      screen = myVideos(ids(101, 2));
    } else {
      screen = open<FriendPageViewController>("FriendPage", "8");
      ASSERT_TRUE(server->respondJsonTo("queryMyVideo", ids(201, 2)));
    }
    advance(1);  // the loading hint goes
    services::SocialKit::reset();
    // SocialKit and the server are emptied so the counts below cover only this share.
    server->clear();
    auto card = shown<VideoViewCell>(*screen, 1);
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(touch().tap(card->share_btn));
    // The share button records which row was chosen.
    EXPECT_EQ(screen->select_num, 1);
    ASSERT_TRUE(screen->share->item().has_value());
    EXPECT_EQ(screen->share->item()->video_id, c.video);
    advance(0.3);  // the panel rises
    // The panel's button tagged 3, once it has risen.
    ASSERT_TRUE(touch().tap(screen->share->photoshentView()->buttonWithTag(3)));
    // Waits up to five seconds for the share to reach SocialKit, then lets any request it causes
    // go out.
    ASSERT_TRUE(loop().runUntil([] { return !services::SocialKit::shared().shares().empty(); }, 5.0));
    runUntilIdle();
    // A record request follows only on one's own list.
    EXPECT_EQ(sent("recordShare"), c.recorded ? 1u : 0u);
    if (c.recorded) {
      EXPECT_EQ(server->request(*server->find("recordShare")).field("type"), "weibo");
    }
  }
}

}  // namespace
}  // namespace velmor
