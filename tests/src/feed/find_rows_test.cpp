// The rows of the find and follow feeds: content, cover crop, button tags, span taps and inline
// playback on the home screen's tables.
#include <cmath>

#include "platform/graphics/RecordingContext.h"
#include "tests/src/feed/find_follow_fixture.h"

namespace feedtest {
namespace {

using velmor::CDPVideoPlayer;
using velmor::PraiseCell;

class FindRowsTest : public FeedsTest {
 protected:
  std::shared_ptr<PraiseCell> findRow(int row) {
    findTable().layoutIfNeeded();
    return std::dynamic_pointer_cast<PraiseCell>(findTable().cellForRowAtIndexPath({0, row}));
  }
  size_t playReports() { return requestsTo("updateVideoPlayNums").size(); }
  // A finger on the first span of the row's description: the span's handler runs, then the row is
  // selected, in the platform's touch order.
  void tapSpan(PraiseCell& cell) {
    auto view = cell.descriptionView();
    ASSERT_NE(view, nullptr);
    gfx::RecordingContext drawn;  // the spans' places are those of the last draw
    view->drawRect(drawn, view->bounds());
    ASSERT_FALSE(view->keyRectDict().empty());
    const gfx::Rect r = view->keyRectDict().begin()->second;
    const gfx::Point p{r.midX(), view->bounds().height() - r.midY()};
    EXPECT_TRUE(touch().tapAt(view->convertPointToView(p, nullptr)));
  }
  // A finger on a part of a row that holds no control: the cover, or for the strip row its middle.
  testing::AssertionResult tapRow(ui::TableView& t, int row) {
    t.layoutIfNeeded();
    auto cell = t.cellForRowAtIndexPath({0, row});
    if (!cell) return testing::AssertionFailure() << "row " << row << " is not on screen";
    if (auto praise = std::dynamic_pointer_cast<PraiseCell>(cell)) return touch().tap(praise->VideoImg);
    return touch().tap(cell);
  }
};

TEST_F(FindRowsTest, RowShowsItsItem) {
  const auto now = static_cast<int64_t>(loop().now());
  feeds->showFind();
  ASSERT_TRUE(server->respondJsonTo("topList", tops(1, 1)));
  auto liked = video(1);
  liked["is_like"] = "1";
  liked["is_concern"] = 1;
  liked["like_nums"] = "12";
  liked["create_time"] = now - 7200;
  auto plain = video(2, "");
  plain["create_time"] = now - 10;
  ASSERT_TRUE(server->respondJsonTo("findList", {{"status", 1}, {"video_list", {liked, plain}}}));

  auto a = findRow(1);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->fucos_btn->currentImageName(), "已关注-1");
  EXPECT_EQ(a->PraiseBut->currentImageName(), "已点赞");
  EXPECT_EQ(a->PraiseNumberLb->textColor(), gfx::Color::rgb(244, 186, 11));
  EXPECT_EQ(a->PraiseNumberLb->text(), "12");
  EXPECT_EQ(a->ViewNumberLb->text(), "5");
  EXPECT_EQ(a->CommentNumberLb->text(), "1");
  EXPECT_EQ(a->TimeLb->text(), "2小时前");
  EXPECT_EQ(a->selectionStyle, ui::TableViewCellSelectionStyle::None);
  ASSERT_EQ(a->descriptionView()->text(), std::optional<std::string>("看看"));

  findTable().setContentOffset({0, 300});
  auto b = findRow(2);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->fucos_btn->currentImageName(), "关注-1");
  EXPECT_EQ(b->PraiseBut->currentImageName(), "点赞");
  EXPECT_EQ(b->PraiseNumberLb->textColor(), gfx::Color::rgb(98, 98, 98));
  EXPECT_EQ(b->TimeLb->text(), "刚刚");

  // A reused cell keeps one description.
  b->refreshUI(feeds->findArr()[0], PraiseCell::kWideCover);
  EXPECT_EQ(b->contentView()->descendants<velmor::CTTextDisplayView>().size(), 1u);
}

TEST_F(FindRowsTest, CoverCropIsClampedToThePicture) {
  struct Case {
    gfx::Size image;
    int type;
    gfx::Rect crop;  // empty: shown whole
  };
  const Case cases[] = {
      {{640, 360}, PraiseCell::kWideCover, {}},                  // already 16:9
      {{400, 400}, PraiseCell::kWideCover, {0, 92, 384, 216}},   // middle band
      {{1000, 200}, PraiseCell::kWideCover, {0, 0, 984, 200}},   // band taller than the picture
      {{10, 100}, PraiseCell::kWideCover, {}},                   // narrower than the margin
      {{300, 200}, PraiseCell::kSquareCover, {}},                // between 1:1 and 2:1
      {{400, 100}, PraiseCell::kSquareCover, {150, 0, 84, 84}},  // wide: a centred square
      {{200, 300}, PraiseCell::kSquareCover, {0, 0, 200, 284}},  // tall: cut at the left edge
      {{20, 8}, PraiseCell::kSquareCover, {}},                   // nothing left
      {{100, 0}, PraiseCell::kSquareCover, {}},                  // no height
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.image.width << "x" << c.image.height << " type " << c.type);
    const gfx::Rect r = PraiseCell::coverCropRect(c.image, c.type);
    if (c.crop.isEmpty()) {
      EXPECT_TRUE(r.isEmpty());
    } else {
      EXPECT_EQ(r, c.crop);
    }
  }

  // The pixels of the rectangle, at the picture's scale.
  const int pw = 160, ph = 40;  // 80 x 20 points at scale 2: square crop (30, 0, 4, 4)
  std::vector<uint8_t> rgba(pw * ph * 4);
  for (int y = 0; y < ph; ++y) {
    for (int x = 0; x < pw; ++x) {
      rgba[(y * pw + x) * 4] = static_cast<uint8_t>(x);
      rgba[(y * pw + x) * 4 + 1] = static_cast<uint8_t>(y);
    }
  }
  auto image = std::make_shared<gfx::Image>(pw, ph, rgba, 2.0);
  auto cut = PraiseCell::cropCover(image, PraiseCell::kSquareCover);
  ASSERT_EQ(cut->pixelWidth(), 8);
  ASSERT_EQ(cut->pixelHeight(), 8);
  EXPECT_EQ(cut->scale(), 2.0);
  EXPECT_EQ(cut->rgba()[0], 60);
  EXPECT_EQ(cut->rgba()[(7 * 8 + 7) * 4 + 1], 7);
  // 4:1 at 16:9: the band is cut to the picture's height.
  EXPECT_EQ(PraiseCell::cropCover(image, PraiseCell::kWideCover)->size(), (gfx::Size{64, 20}));
  auto wide = std::make_shared<gfx::Image>(32, 18, std::vector<uint8_t>(32 * 18 * 4), 1.0);
  EXPECT_EQ(PraiseCell::cropCover(wide, PraiseCell::kWideCover), wide) << "16:9 is shown whole";
}

TEST_F(FindRowsTest, ButtonsCarryTheRowTags) {
  loadFind(4);
  findTable().setContentOffset({0, 900});
  auto cell = findRow(3);  // index 2
  ASSERT_NE(cell, nullptr);
  // Reloads hand the same cells out again; their targets must not pile up.
  findTable().reloadData();
  cell = findRow(3);
  for (auto* b : {cell->PraiseBut.get(), cell->img_btn.get(), cell->share_btn.get(), cell->fucos_btn.get()}) {
    EXPECT_TRUE(touch().tap(b)) << b->tag();
  }
  EXPECT_EQ(rowButtons, (std::vector<int>{2, 10002, 100002, 1000002}));

  ASSERT_TRUE(touch().tap(cell->comment_btn));
  EXPECT_EQ(cell->comment_btn->tag(), 10002);
  EXPECT_EQ(top()->storyboardIdentifier(), "player");
  EXPECT_EQ(top()->value("url").text(), "http://v/102.mp4");
  EXPECT_EQ(top()->value("video_id").text(), "102");
}

TEST_F(FindRowsTest, SpanTapOpensTheResultsAndNeverTouchesPlayback) {
  signIn();
  feeds->showFind();
  ASSERT_TRUE(server->respondJsonTo("topList", tops(1, 1)));
  ASSERT_TRUE(server->respondJsonTo("findList", {{"status", 1}, {"video_list", {video(1, "#{Cat} 好看")}}}));
  auto cell = findRow(1);
  ASSERT_NE(cell, nullptr);

  tapSpan(*cell);  // the same touch selects the row
  EXPECT_EQ(top()->storyboardIdentifier(), "Mark");
  EXPECT_EQ(top()->value("searchType").text(), "#");
  EXPECT_EQ(top()->value("searchText").text(), "Cat");
  EXPECT_EQ(top()->title(), "Cat");
  EXPECT_TRUE(sim->opened().empty());
  EXPECT_FALSE(feeds->is_at());
  nav->popViewController(false);

  // Playing: a span tap neither pauses nor restarts.
  ASSERT_TRUE(tapRow(findTable(), 1));
  ASSERT_NE(feeds->player().player(), nullptr);
  tapSpan(*cell);
  EXPECT_TRUE(feeds->is_player());
  EXPECT_EQ(sim->opened().size(), 1u);
  EXPECT_NE(feeds->player().player()->status(), CDPVideoPlayer::StatusPaused);
}

TEST_F(FindRowsTest, SpanTapSignedOutOpensLoginAndPlaysNothing) {
  feeds->showFind();
  ASSERT_TRUE(server->respondJsonTo("topList", tops(1, 1)));
  ASSERT_TRUE(server->respondJsonTo("findList", {{"status", 1}, {"video_list", {video(1, "@{Tom} 好看")}}}));
  auto cell = findRow(1);
  ASSERT_NE(cell, nullptr);
  nav->setNavigationBarHidden(true);
  tapSpan(*cell);
  EXPECT_EQ(top()->storyboardIdentifier(), "Login");
  EXPECT_FALSE(nav->isNavigationBarHidden());
  EXPECT_TRUE(sim->opened().empty());
}

TEST_F(FindRowsTest, OnlyTheFindFeedReportsPlays) {
  loadFind(2);
  ASSERT_TRUE(tapRow(findTable(), 0));  // the strip row plays nothing
  EXPECT_EQ(feeds->player().player(), nullptr);
  ASSERT_TRUE(tapRow(findTable(), 1));
  EXPECT_EQ(feeds->select_index(), 1);
  EXPECT_EQ(feeds->player().player()->frame(), gfx::Rect(8, 66, W - 16, (W - 16) * 9 / 16));
  EXPECT_EQ(requestsTo("updateVideoPlayNums"), std::vector<std::string>{"video_id=100"});
  EXPECT_TRUE(hints().empty());

  signIn();
  loadFollow(2);
  feeds->closePlayer();
  ASSERT_TRUE(tapRow(focusTable(), 1));
  EXPECT_EQ(feeds->player().player()->frame(), gfx::Rect(8, 66, W - 16, W - 16));
  EXPECT_EQ(sim->last()->url(), "http://v/201.mp4");
  EXPECT_EQ(playReports(), 1u);
}

TEST_F(FindRowsTest, PlayerClosesOnCommentTapPageChangeAndDisappearance) {
  loadFind(3);
  using Step = std::function<void()>;
  const std::pair<const char*, Step> steps[] = {
      {"comment",
       [&] {
         auto row = std::dynamic_pointer_cast<PraiseCell>(findTable().cellForRowAtIndexPath({0, 1}));
         ASSERT_NE(row, nullptr);
         EXPECT_TRUE(touch().tap(row->comment_btn));
       }},
      {"page change", [&] { feeds->pageChanged(); }},
      {"disappear", [&] { feeds->viewWillDisappear(); }},
      {"reload", [&] { findTable().reloadData(); }},
  };
  for (const auto& [name, step] : steps) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(tapRow(findTable(), 1));
    auto media = sim->last();
    ASSERT_TRUE(media->isOpen());
    step();
    EXPECT_EQ(feeds->select_index(), -1);
    EXPECT_FALSE(media->isOpen());
    while (nav->viewControllers().size() > 1) nav->popViewController(false);
    findTable().layoutIfNeeded();
  }
}

}  // namespace
}  // namespace feedtest
