// The hot page: types and their pages, the per-type cache, paging, replies that come late or cannot be
// read, the card sizes and layout, and what a tap on each part of a card does.
#include <cmath>

#include "platform/graphics/Jpeg.h"
#include "platform/services/ImageLoader.h"
#include "platform/text/Fonts.h"
#include "src/feed/HotCell.h"
#include "src/feed/HotCollectionViewCell.h"
#include "src/feed/WaterfallLayout.h"
#include "src/model/DefaultsKeys.h"
#include "src/richtext/CTTextStyleModel.h"
#include "src/ui/ToolClassController.h"
#include "tests/src/feed/bad_pages.h"
#include "support/OffMainThreadFiles.h"
#include "tests/src/feed/home_fixture.h"

namespace velmor::testing {
namespace {

class HotTest : public HomeFixture {
 protected:
  HotFeed& feed() { return *home->hotFeed; }

  // n cards with ids from `first`; `describe` for every card.
  static base::Json cards(int n, int first, const std::string& describe = "好看") {
    base::Json list = base::Json::array();
    const long now = static_cast<long>(ToolClassController::getnowtime());
    for (int i = 0; i < n; ++i) {
      const int id = first + i;
      list.push_back({{"video_id", id},
                      {"video_url", "http://media.example/v" + std::to_string(id) + ".mp4"},
                      {"video_cover", ""},
                      {"video_describe", describe},
                      {"create_time", now - 300},
                      {"play_nums", 1200},
                      {"author_id", 500 + id},
                      {"author_name", "作者" + std::to_string(id)},
                      {"author_avatar", ""},
                      {"is_concern", i == 0 ? 1 : 0},
                      {"cover_width", 400},
                      {"cover_hieght", 300}});
    }
    return list;
  }
  // Answers the oldest open hotList request; its type and page are checked first.
  void answerHot(long type, long page, const base::Json& list) {
    auto i = server->findPending("hotList");
    ASSERT_TRUE(i.has_value());
    ASSERT_EQ(server->request(*i).field("type_id"), std::to_string(type));
    ASSERT_EQ(server->request(*i).field("page_no"), std::to_string(page));
    server->respondJson(*i, {{"status", 1}, {"video_list", list}});
  }
  // The page of the pager at `row`, when it is on screen.
  std::shared_ptr<HotCell> page(int row) {
    return std::dynamic_pointer_cast<HotCell>(feed().tableView->cellForRowAtIndexPath({0, row}));
  }
  std::vector<std::string> shownIds(int row) {
    std::vector<std::string> ids;
    if (auto p = page(row)) {
      for (const auto& m : p->dataArr()) ids.push_back(m.video_id);
    }
    return ids;
  }
  static std::vector<std::string> ids(int n, int first) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back(std::to_string(first + i));
    return out;
  }
  // Pages of the pager turned by a finger drawn across the cards, one page a swipe.
  void swipeTo(int row) {
    for (int turns = 0; turns < 8; ++turns) {
      const int at = static_cast<int>(std::lround(feed().tableView->contentOffset().y / W));
      if (at == row) return;
      const bool next = row > at;
      ASSERT_TRUE(touch().reach(*feed().tableView)) << "the pager cannot be touched";
      ASSERT_TRUE(touch().drag({next ? W - 40 : 40, 400}, {next ? 40 : W - 40, 400}, 8));
      advance(1);  // the pager settles on its page
    }
    FAIL() << "the pager did not reach page " << row;
  }
  // The pager turned while the loading hint takes every touch: only code can turn it then, as when a
  // reply comes so late that the page changed some other way.
  void turnPager(int row) {
    ASSERT_FALSE(touch().reach(*feed().tableView));
    feed().tableView->flingTo({0, row * W});
  }

  // Launched, types 11, 12, 13, and page 1 of type 11 shown.
  void start(const std::string& user = "7") {
    signIn(user);
    launch();
    answerTypes({11, 12, 13});
    answerHot(11, 1, cards(3, 100));
  }
};

TEST_F(HotTest, ACachedTypeShowsAtOnceAndAnUnvisitedOneAsksForItsFirstPage) {
  start();
  EXPECT_EQ(shownIds(0), ids(3, 100));
  const size_t requests = sent("hotList");

  swipeTo(1);
  EXPECT_EQ(feed().type_id, 12);
  EXPECT_EQ(loadingHint(), "数据加载中");
  ASSERT_EQ(sent("hotList"), requests + 1);
  EXPECT_EQ(lastSent("hotList").field("user_id"), "7");
  answerHot(12, 1, cards(2, 200));
  EXPECT_EQ(loadingHint(), "");
  EXPECT_EQ(shownIds(1), ids(2, 200));

  // Back by a swipe and by a tab: both types are cached, nothing is asked and no hint shows.
  swipeTo(0);
  EXPECT_EQ(feed().type_id, 11);
  EXPECT_EQ(feed().collectionArr.size(), 3u);
  EXPECT_EQ(shownIds(0), ids(3, 100));
  for (auto* tab : home->mainScrollView->descendants<ui::Button>()) {
    if (tab->tag() == 2) EXPECT_TRUE(touch().tap(tab));
  }
  advance(0.3);
  EXPECT_EQ(feed().type_id, 12);
  EXPECT_EQ(feed().tableView->contentOffset().y, W);
  EXPECT_EQ(shownIds(1), ids(2, 200));
  EXPECT_EQ(sent("hotList"), requests + 1);
  EXPECT_EQ(loadingHint(), "");
  EXPECT_EQ(feed().hotPage_no(), 1);
}

TEST_F(HotTest, AnotherUserOnReturnGetsTheirOwnFollowFlags) {
  start("7");
  swipeTo(1);
  answerHot(12, 1, cards(2, 200));
  ASSERT_EQ(feed().allData_dic.size(), 2u);

  tapTitle(5);  // away to the message centre
  signIn("8");
  nav->popViewController(false);
  // The previous user's pages are gone; the current type is asked for again, for the new user.
  EXPECT_TRUE(feed().allData_dic.empty());
  EXPECT_EQ(lastSent("hotList").field("user_id"), "8");
  EXPECT_EQ(loadingHint(), "");
  EXPECT_EQ(shownIds(1), ids(2, 200));  // shown until the new page arrives
  base::Json flipped = cards(2, 200);
  flipped[0]["is_concern"] = 0;
  flipped[1]["is_concern"] = 1;
  answerHot(12, 1, flipped);
  ASSERT_EQ(feed().collectionArr.size(), 2u);
  EXPECT_EQ(feed().collectionArr[1].is_concern, "1");
  EXPECT_EQ(feed().allData_dic.size(), 1u);

  // Back on the first type, which is no longer cached: it loads again too.
  swipeTo(0);
  answerHot(11, 1, cards(3, 100));
  EXPECT_EQ(lastSent("hotList").field("user_id"), "8");
}

TEST_F(HotTest, ALateReplyRenewsItsOwnTypeAndLeavesTheShownOneAlone) {
  signIn("7");
  launch();
  answerTypes({11, 12});
  ASSERT_TRUE(server->findPending("hotList"));  // page 1 of 11, still on its way
  swipeTo(1);
  answerHot(11, 1, cards(3, 100));  // arrives after the switch to 12
  EXPECT_EQ(feed().type_id, 12);
  EXPECT_TRUE(feed().collectionArr.empty());
  EXPECT_TRUE(shownIds(1).empty());
  EXPECT_EQ(feed().allData_dic["11"].size(), 3u);
  answerHot(12, 1, cards(2, 200));
  EXPECT_EQ(shownIds(1), ids(2, 200));

  // A later page of 11 that comes after the switch goes nowhere.
  swipeTo(0);
  EXPECT_EQ(shownIds(0), ids(3, 100));
  page(0)->collection->pullUp();
  turnPager(1);
  answerHot(11, 2, cards(2, 103));
  EXPECT_EQ(feed().allData_dic["11"].size(), 3u);
  EXPECT_EQ(shownIds(1), ids(2, 200));
  swipeTo(0);
  EXPECT_EQ(shownIds(0), ids(3, 100));
}

TEST_F(HotTest, OnlyTheNewestFirstPageOfTheSignedInUserRenewsTheCache) {
  start("7");
  // Two pull-downs answered in reverse order: the older page, late, is neither shown nor cached.
  ASSERT_TRUE(page(0)->collection->pullDown());
  ASSERT_TRUE(page(0)->collection->pullDown());
  std::vector<size_t> open;
  for (size_t i : server->pending()) {
    if (server->request(i).url.find("hotList") != std::string::npos) open.push_back(i);
  }
  ASSERT_EQ(open.size(), 2u);
  server->respondJson(open[1], {{"status", 1}, {"video_list", cards(2, 300)}});
  server->respondJson(open[0], {{"status", 1}, {"video_list", cards(4, 100)}});
  EXPECT_EQ(shownIds(0), ids(2, 300));
  ASSERT_EQ(feed().allData_dic["11"].size(), 2u);
  EXPECT_EQ(feed().allData_dic["11"][0].video_id, "300");

  // A first page asked for the previous user, answered after the change, leaves the emptied cache
  // alone (its follow flags are that user's).
  swipeTo(1);    // type 12 asked for by user 7
  turnPager(0);  // back on 11, shown from the cache
  ASSERT_TRUE(server->findPending("hotList"));
  nav->pushViewController(std::make_shared<ui::ViewController>(), false);  // away, as code leaves it
  signIn("8");
  nav->popViewController(false);
  ASSERT_TRUE(feed().allData_dic.empty());
  answerHot(12, 1, cards(2, 200));
  EXPECT_EQ(feed().allData_dic.count("12"), 0u);
  answerHot(11, 1, cards(3, 100));  // the new user's page
  EXPECT_EQ(feed().allData_dic.size(), 1u);
  EXPECT_EQ(feed().allData_dic.count("11"), 1u);
}

TEST_F(HotTest, PullsPageTheCurrentTypeAndOnlyItsPageShowsTheLaterPages) {
  start();
  swipeTo(1);
  answerHot(12, 1, cards(2, 200));
  swipeTo(0);

  auto collection = page(0)->collection;
  ASSERT_TRUE(collection->pullUp());
  EXPECT_FALSE(collection->refreshFooter()->isRefreshing());  // ended at once
  EXPECT_EQ(loadingHint(), "数据加载中");
  answerHot(11, 2, cards(2, 103, "周末和朋友们一起去爬山，空气特别好，山顶的风景让人心情舒畅"));
  EXPECT_EQ(feed().hotPage_no(), 2);
  EXPECT_EQ(shownIds(0), ids(5, 100));
  // The cards shown before keep their places and the new ones take theirs below.
  std::vector<double> heights;
  for (const auto& card : page(0)->dataArr())
    heights.push_back(HotCollectionViewCell::metrics(card, W).itemHeight);
  EXPECT_NE(heights[0], heights[4]);
  const auto placed = WaterfallLayout::place(heights, W, 2, W / 2 - 10, {10, 5, 10, 5}, 10);
  page(0)->collection->layoutIfNeeded();
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(page(0)->collection->layoutAttributesForItemAtIndexPath(ui::IndexPath::forItem(i, 0))->frame,
              placed.frames[static_cast<size_t>(i)]);
  }
  EXPECT_EQ(feed().allData_dic["11"].size(), 3u);  // the cache keeps page 1 only
  // The neighbour shows its own type, also when refilled now.
  feed().tableView->reloadData();
  feed().tableView->setContentOffset({0, 0.5 * W});
  EXPECT_EQ(shownIds(1), ids(2, 200));
  feed().tableView->setContentOffset({0, 0});

  // A failed page is asked for again; a pull-down starts over.
  ASSERT_TRUE(page(0)->collection->pullUp());
  ASSERT_TRUE(server->fail(*server->findPending("hotList")));
  EXPECT_EQ(toasts(), std::vector<std::string>{"数据加载失败"});
  page(0)->collection->pullUp();
  EXPECT_EQ(lastSent("hotList").field("page_no"), "3");
  server->respondJson(*server->findPending("hotList"), {{"status", 0}, {"msg", "没有更多了"}});
  ASSERT_TRUE(page(0)->collection->pullDown());
  EXPECT_FALSE(page(0)->collection->refreshHeader()->isRefreshing());
  answerHot(11, 1, cards(1, 900));
  EXPECT_EQ(shownIds(0), ids(1, 900));
  EXPECT_EQ(feed().allData_dic["11"].size(), 1u);
}

TEST_F(HotTest, TypeListsThatAreMissingOrUnreadableGiveNoPages) {
  launch();
  ASSERT_TRUE(server->respondJsonTo("typeList", {{"status", 1}}));
  EXPECT_TRUE(feed().type_list.empty());
  EXPECT_EQ(feed().tableView->numberOfRowsInSection(0), 0);
  ASSERT_NE(home->mainScrollView, nullptr);
  EXPECT_EQ(home->mainScrollView->descendants<ui::Button>().size(), 0u);
  EXPECT_EQ(loadingHint(), "");

  // Entries that are not objects are skipped; ids written as text are read as numbers.
  EXPECT_EQ(HotFeed::mapTypeList(
                base::Json::parse(R"({"type_list": [7, {"week_cover": "搞笑", "video_id": "3"}]})"))
                .front()
                .video_id,
            3);
  EXPECT_TRUE(HotFeed::mapTypeList(base::Json::parse("[1, 2]")).empty());
}

TEST_F(HotTest, CardSizesFollowTheCoverAndTheDescription) {
  const double c = 0.75 * (W / 2 - 10);
  struct Case {
    bool empty;
    double t;
    double band, textY, textHeight;
  } cases[] = {
      {true, 0, 10, c + 54, 2},
      {false, 15, 40, c + 59, 32},
      {false, 16, 36, c + 54, 28},
      {false, 31, 51, c + 54, 43},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.t);
    const HotCardMetrics m = HotCollectionViewCell::metricsFor(k.empty, k.t, 0.75, W);
    EXPECT_DOUBLE_EQ(m.band, k.band);
    EXPECT_DOUBLE_EQ(m.itemHeight, k.band + c + 50);
    EXPECT_EQ(m.textFrame, gfx::Rect(8, k.textY, W / 2 - 26, k.textHeight));
  }

  // The ratio comes from the stored size; a size that gives none gets a fixed one, never infinity.
  struct Ratio {
    const char* width;
    const char* height;
    double r;
  } ratios[] = {{"400", "300", 0.75},
                {"200", "300", 1.5},
                {"0", "300", HotCollectionViewCell::kMissingCoverRatio},
                {"", "300", HotCollectionViewCell::kMissingCoverRatio},
                {"abc", "", HotCollectionViewCell::kMissingCoverRatio},
                {"400", "0", 0},
                // Read as numbers are read anywhere: leading space, trailing text, exponents, zeros.
                {" 400", "300px", 0.75},
                {"4e2", "0300", 0.75},
                {"540", "960.5", 960.5 / 540},
                {"-400", "300", HotCollectionViewCell::kMissingCoverRatio},
                {"1000000000000000000000", "5e20", 0.5}};
  for (const Ratio& k : ratios) {
    HotModel model;
    model.cover_width = k.width;
    model.cover_hieght = k.height;
    EXPECT_DOUBLE_EQ(HotCollectionViewCell::coverRatio(model), k.r) << k.width << " x " << k.height;
  }

  // The description is measured at 13 points in W/2 - 26 x 44.
  HotModel model;
  model.cover_width = "400";
  model.cover_hieght = "300";
  model.video_describe = "今天天气真好";
  const double t = ToolClassController::setTitle(model.video_describe, {W / 2 - 26, 44}, 13);
  EXPECT_GT(t, 0);
  EXPECT_DOUBLE_EQ(HotCollectionViewCell::metrics(model, W).itemHeight,
                   HotCollectionViewCell::metricsFor(false, t, 0.75, W).itemHeight);

  // The card keeps its measure, but a description edited in place (to one of the same length) is
  // measured again.
  auto measureOf = [&](const std::string& d) {
    return ToolClassController::setTitle(d, {W / 2 - 26, 44}, 13);
  };
  const std::string oneLine = "好好好好好好好好";           // 24 bytes
  const std::string twoLines = "mmmmmmmmmmmmmmmmmmmmmmmm";  // 24 bytes
  ASSERT_NE(measureOf(oneLine), measureOf(twoLines));
  for (const std::string& d : {oneLine, twoLines, oneLine}) {
    model.video_describe = d;
    EXPECT_DOUBLE_EQ(HotCollectionViewCell::metrics(model, W).t, measureOf(d)) << d;
    EXPECT_DOUBLE_EQ(HotCollectionViewCell::metrics(model, W).t, measureOf(d)) << d;
  }
}

TEST_F(HotTest, TheWaterfallFillsTheShortestColumn) {
  const gfx::EdgeInsets insets{10, 5, 10, 5};
  const double w = W / 2 - 10;
  auto p = WaterfallLayout::place({100, 50, 30, 80, NAN, -5}, W, 2, w, insets, 10);
  const std::vector<gfx::Rect> expected = {
      {5, 10, w, 100},         {W / 2 + 5, 10, w, 50}, {W / 2 + 5, 70, w, 30},
      {W / 2 + 5, 110, w, 80}, {5, 120, w, 0},         {5, 130, w, 0},
  };
  EXPECT_EQ(p.frames, expected);
  EXPECT_DOUBLE_EQ(p.contentHeight, 200);
  EXPECT_DOUBLE_EQ(WaterfallLayout::place({}, W, 2, w, insets, 10).contentHeight, 20);

  // On a page: the cards' frames come from their metrics, and only the ones in view get cells.
  start();
  auto collection = page(0)->collection;
  collection->layoutIfNeeded();
  const double h = HotCollectionViewCell::metrics(feed().collectionArr[0], W).itemHeight;
  EXPECT_EQ(collection->layoutAttributesForItemAtIndexPath(ui::IndexPath::forItem(2, 0))->frame,
            gfx::Rect(5, 10 + h + 10, w, h));
  EXPECT_EQ(collection->visibleItems().size(), 3u);
  collection->setContentOffset({0, 10 + h + 5});
  EXPECT_EQ(collection->visibleItems(), std::vector<ui::IndexPath>{ui::IndexPath::forItem(2, 0)});
}

// The waterfall finds the items in a rectangle by a search in each column; it must find exactly the
// items a test of every one finds, in order: after pages were added to it, with items of no height,
// and with a negative spacing (items that overlap in their column).
TEST_F(HotTest, TheWaterfallFindsTheItemsInARectAsATestOfEveryItemWould) {
  struct Source : ui::CollectionViewDataSource, WaterfallLayoutDelegate {
    std::vector<double> heights;
    size_t unchanged = 0;
    int numberOfItemsInSection(ui::CollectionView&, int) override { return static_cast<int>(heights.size()); }
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView&,
                                                                   const ui::IndexPath&) override {
      return nullptr;
    }
    double heightForItemAtIndexPath(ui::CollectionView&, WaterfallLayout&, const ui::IndexPath& ip) override {
      return heights[static_cast<size_t>(ip.item())];
    }
    size_t itemsUnchangedSinceLastLayout(ui::CollectionView&, WaterfallLayout&) override { return unchanged; }
  };
  auto source = std::make_shared<Source>();
  auto layout = std::make_shared<WaterfallLayout>();
  layout->columnCount = 3;
  layout->itemWidth = W / 3 - 10;
  layout->sectionInset = {10, 5, 10, 5};
  layout->delegate = source;
  // No room on screen: no cells, only the layout.
  auto collection = std::make_shared<ui::CollectionView>(gfx::Rect(0, 0, W, 0), layout);
  collection->setDataSource(source);
  const auto heightOf = [](size_t i) { return i % 9 == 4 ? 0.0 : i % 13 == 7 ? NAN : 40.0 + 37.0 * (i % 6); };
  for (double spacing : {10.0, 0.0, -25.0}) {
    layout->itemSpacing = spacing;
    source->heights.clear();
    source->unchanged = 0;
    for (int pages = 1; pages <= 2; ++pages) {
      // A page added after the items laid out before.
      while (source->heights.size() < 40u * static_cast<size_t>(pages))
        source->heights.push_back(heightOf(source->heights.size()));
      collection->reloadData();
      source->unchanged = source->heights.size();
      std::vector<gfx::Rect> frames;
      for (size_t i = 0; i < source->heights.size(); ++i)
        frames.push_back(
            collection->layoutAttributesForItemAtIndexPath(ui::IndexPath::forItem(static_cast<int>(i), 0))
                ->frame);
      for (double y = -30; y < collection->contentSize().height + 60; y += 47) {
        for (double extent : {0.0, 0.5, 563.0}) {
          for (const gfx::Rect& r :
               {gfx::Rect(0, y, W, extent), gfx::Rect(W / 3, y, 20, extent), gfx::Rect(W, y, 10, extent)}) {
            std::vector<int> expected, found;
            for (size_t i = 0; i < frames.size(); ++i) {
              const gfx::Rect& f = frames[i];
              const bool inside = f.height() > 0 ? f.intersects(r)
                                                 : (f.minY() >= r.minY() && f.minY() < r.maxY() &&
                                                    f.maxX() > r.minX() && f.minX() < r.maxX());
              if (inside) expected.push_back(static_cast<int>(i));
            }
            for (const auto& a : layout->layoutAttributesForElementsInRect(r))
              found.push_back(a.indexPath.item());
            ASSERT_EQ(found, expected) << "spacing " << spacing << " pages " << pages << " rect y " << y
                                       << " x " << r.x() << " extent " << extent;
          }
        }
      }
    }
  }
}

TEST_F(HotTest, ACardTapPlaysButItsDescriptionNeverDoes) {
  start();
  // The first card: a topic at the start of its description.
  feed().collectionArr.mutableAt(0).video_describe = "#{旅行} 去海边";
  page(0)->refreshUI(feed().collectionArr);
  auto collection = page(0)->collection;
  collection->layoutIfNeeded();
  auto card = std::dynamic_pointer_cast<HotCollectionViewCell>(collection->cellForItemAtIndexPath({0, 0}));
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->num->text(), "1200");
  EXPECT_EQ(card->time_lb->text(), "5分钟前");
  EXPECT_EQ(card->name_lb->text(), "作者100");
  EXPECT_EQ(card->focus_btn->currentImageName(), "已关注-1");
  EXPECT_EQ(card->img->imageName(), "占底图片");
  EXPECT_EQ(card->img_heigth, 0.75 * (W / 2 - 10));

  auto at = [&](ui::View& v, gfx::Point p) { return v.convertPointToView(p, nullptr); };
  const auto text = card->textView();
  const double line = text::fontMetrics(text->styleModel()->font).lineHeight + text->styleModel()->lineSpace;
  const gfx::Point onSpan = at(*text, {6, line / 2});
  const gfx::Point onPlainText = at(*text, {text->bounds().width() - 4, line / 2});

  // Plain description text: nothing; a span: the tag results, not the video.
  EXPECT_TRUE(touch().tapAt(onPlainText));
  EXPECT_EQ(depth(), 1u);
  EXPECT_TRUE(touch().tapAt(onSpan));
  EXPECT_EQ(topScene(), "Mark");
  EXPECT_EQ(nav->topViewController()->value("searchType").description(), "#");
  EXPECT_EQ(nav->topViewController()->value("searchText").description(), "旅行");
  EXPECT_EQ(nav->topViewController()->title(), "旅行");
  EXPECT_EQ(defaults().stringForKey(defaults::click_title), "");
  nav->popViewController(false);

  // The follow icon: nothing. The avatar: the author's page. The cover: the video page.
  EXPECT_TRUE(touch().tap(card->focus_btn));
  EXPECT_EQ(depth(), 1u);
  EXPECT_TRUE(touch().tap(card->img_btn));
  EXPECT_EQ(topScene(), "FriendPage");
  EXPECT_EQ(nav->topViewController()->value("user_id").description(), "600");
  nav->popViewController(false);
  EXPECT_TRUE(touch().tapAt(at(*card->img, {20, 20})));
  ASSERT_EQ(topScene(), "player");
  EXPECT_EQ(nav->topViewController()->value("url").description(), "http://media.example/v100.mp4");
  EXPECT_EQ(nav->topViewController()->value("video_id").description(), "100");
}

TEST_F(HotTest, TheTurnedPagerHandsAScreenTouchToTheCardUnderIt) {
  start();
  auto collection = page(0)->collection;
  collection->layoutIfNeeded();
  auto card = std::dynamic_pointer_cast<HotCollectionViewCell>(collection->cellForItemAtIndexPath({0, 1}));
  ASSERT_NE(card, nullptr);
  // The second card's avatar: right column, below the top of the pager.
  auto* window = ui::Application::shared().keyWindow();
  const gfx::Point onScreen = card->img_btn->convertPointToView({18, 18}, nullptr);
  EXPECT_NEAR(onScreen.x, W / 2 + 5 + 8 + 18, 1e-9);
  EXPECT_NEAR(onScreen.y, 104 + 10 + card->img_heigth + 9 + 18, 1e-9);
  EXPECT_EQ(window->hitTest(onScreen), card->img_btn.get());
}

TEST_F(HotTest, TapsResolveAgainstTheListThePageShows) {
  start();
  swipeTo(1);
  answerHot(12, 1, cards(2, 200));
  swipeTo(0);
  // Page 1 shows type 12 while 11 is current: codes past its end do nothing.
  feed().tableView->setContentOffset({0, 0.5 * W});
  auto neighbour = page(1);
  ASSERT_NE(neighbour, nullptr);
  for (long code : {3L, 10002L + 1, 100000L + 5, 0L}) {
    feed().clickhotindex(*neighbour, code);
    EXPECT_EQ(depth(), 1u) << code;
  }
  // A finger on the first card of the half-turned page shows that page's video.
  neighbour->collection->layoutIfNeeded();
  auto card =
      std::dynamic_pointer_cast<HotCollectionViewCell>(neighbour->collection->cellForItemAtIndexPath({0, 0}));
  ASSERT_NE(card, nullptr);
  ASSERT_TRUE(touch().tapAt(card->img->convertPointToView({20, 20}, nullptr)));
  ASSERT_EQ(topScene(), "player");
  EXPECT_EQ(nav->topViewController()->value("video_id").description(), "200");
}

TEST_F(HotTest, ASpanTapWhileSignedOutAsksForLogin) {
  start("");
  feed().collectionArr.mutableAt(0).video_describe = "@{小明} 好看";
  page(0)->refreshUI(feed().collectionArr);
  auto collection = page(0)->collection;
  collection->layoutIfNeeded();
  auto card = std::dynamic_pointer_cast<HotCollectionViewCell>(collection->cellForItemAtIndexPath({0, 0}));
  ASSERT_NE(card, nullptr);
  const auto text = card->textView();
  const double line = text::fontMetrics(text->styleModel()->font).lineHeight + text->styleModel()->lineSpace;
  ASSERT_TRUE(touch().tapAt(text->convertPointToView({6, line / 2}, nullptr)));  // on the span
  EXPECT_EQ(topScene(), "Login");
  EXPECT_FALSE(nav->isNavigationBarHidden());
}

// Page and type replies a server should not send: nothing crashes, an unreadable page keeps the list.
// The screen owns its hot page; a page's reply that comes after the screen has gone (the app torn
// down while it was out) finds nobody to tell and touches nothing of the screen.
TEST_F(HotTest, AHotReplyAfterTheScreenHasGoneIsDropped) {
  signIn("7");
  launch();
  answerTypes({11});
  const auto hot = server->findPending("hotList");
  ASSERT_TRUE(hot.has_value());
  std::weak_ptr<ViewController> screen = home;
  ui::Application::shared().terminate();
  home.reset();
  delegate.reset();
  nav.reset();
  window.reset();
  ui::Application::reset();
  // The screen's own replies hold it while they are out; once they end it goes.
  for (size_t i : server->pending()) {
    if (i != *hot) server->fail(i);
  }
  ASSERT_TRUE(screen.expired());
  EXPECT_TRUE(server->respondJson(*hot, {{"status", 1}, {"video_list", cards(3, 100)}}));
}

// Scrolling the waterfall and a page arriving never touch the disk on the main thread: a picture not
// in memory is looked for, read and kept on disk by the loader's own threads.
TEST_F(HotTest, ScrollingAndPagesLeaveTheDiskToTheLoadersThreads) {
  auto files = std::make_shared<testsupport::OffMainThreadFiles>();
  services::ImageFiles::setShared(files);
  auto& loader = services::ImageLoader::shared();
  const std::string jpeg = *gfx::encodeJpeg(gfx::Image(8, 6, std::vector<uint8_t>(8 * 6 * 4, 120)), 0.8);
  // Each card with a cover and an avatar of its own.
  auto pictured = [](int n, int first) {
    base::Json list = cards(n, first, "周末和朋友们一起去爬山，空气特别好[微笑] #{旅行:12}");
    for (auto& card : list) {
      const std::string id = base::describe(card["video_id"]);
      card["video_cover"] = "http://pic.example/cover" + id + ".jpg";
      card["author_avatar"] = "http://pic.example/avatar" + id + ".jpg";
    }
    return list;
  };
  // Answers every picture asked for until none is on its way.
  auto servePictures = [&] {
    for (int round = 0; round < 200; ++round) {
      ASSERT_TRUE(loop().runUntil(
          [&] { return server->findPending("pic.example").has_value() || loader.pendingLoads() == 0; }, 5.0));
      auto i = server->findPending("pic.example");
      if (!i) return;
      server->respond(*i, 200, jpeg);
    }
  };
  signIn("7");
  launch();
  answerTypes({11});
  answerHot(11, 1, pictured(10, 100));
  servePictures();
  const int writtenFirst = files->writes;
  EXPECT_GT(writtenFirst, 0);

  // Down the list, then back up with the memory cache emptied: the pictures come from disk.
  auto collection = page(0)->collection;
  collection->flingTo({0, collection->maximumContentOffset().y});
  servePictures();
  EXPECT_GT(collection->contentOffset().y, 100);
  EXPECT_GT(files->writes, writtenFirst);
  loader.clearMemory();
  collection->flingTo({0, 0});
  servePictures();
  EXPECT_GT(files->reads, 0);
  const auto* cover = collection->descendants<HotCollectionViewCell>().front()->img.get();
  EXPECT_NE(cover->image(), gfx::Image::named("占底图片"));

  // A pull-up at the end brings the next page and its pictures.
  collection->flingTo({0, collection->maximumContentOffset().y});
  servePictures();
  ASSERT_TRUE(collection->pullUp());
  ASSERT_EQ(sent("hotList"), 2u);
  // The cards on screen stay as they are while the page is added below them.
  collection->layoutIfNeeded();
  const auto onScreen = collection->visibleCells();
  ASSERT_FALSE(onScreen.empty());
  auto last = std::dynamic_pointer_cast<HotCollectionViewCell>(onScreen.back());
  ASSERT_NE(last, nullptr);
  const auto lastText = last->textView();
  answerHot(11, 2, pictured(10, 200));
  collection = page(0)->collection;
  collection->layoutIfNeeded();
  EXPECT_EQ(last->textView(), lastText);
  EXPECT_TRUE(collection->indexPathForCell(last.get()).has_value());
  servePictures();
  EXPECT_EQ(shownIds(0).size(), 20u);
  EXPECT_GT(files->lookups, 20);
  services::ImageFiles::resetShared();
}

class HotBadPageTest : public HomeFixture, public ::testing::WithParamInterface<feedreplies::Hostile> {
 protected:
  HotFeed& feed() { return *home->hotFeed; }
  std::shared_ptr<HotCell> page(int row) {
    return std::dynamic_pointer_cast<HotCell>(feed().tableView->cellForRowAtIndexPath({0, row}));
  }
  static base::Json cards(int n, int first) {
    base::Json list = base::Json::array();
    for (int i = 0; i < n; ++i) {
      list.push_back(
          {{"video_id", first + i}, {"cover_width", 400}, {"cover_hieght", 300}, {"video_describe", "好"}});
    }
    return list;
  }
  std::vector<std::string> shown() {
    std::vector<std::string> out;
    for (const auto& m : feed().collectionArr) out.push_back(m.video_id);
    return out;
  }
  // Lays out and taps every card the page shows now.
  void exercise() {
    feed().tableView->layoutIfNeeded();
    auto p = page(0);
    if (!p) return;
    p->collection->layoutIfNeeded();
    for (auto* card : p->collection->descendants<HotCollectionViewCell>()) card->layoutIfNeeded();
  }
};

TEST_P(HotBadPageTest, APageReplyNeverCrashesAndAnUnreadableOneKeepsTheList) {
  signIn("7");
  launch();
  answerTypes({11, 12});
  server->respondJson(*server->findPending("hotList"), {{"status", 1}, {"video_list", cards(3, 100)}});
  const auto before = shown();
  ASSERT_EQ(before.size(), 3u);

  ASSERT_TRUE(page(0)->collection->pullDown());
  auto i = server->findPending("hotList");
  ASSERT_TRUE(i.has_value());
  ASSERT_TRUE(server->respond(*i, 200, GetParam().body));
  exercise();
  if (GetParam().keepsList) {
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(hints().size(), 1u);  // a notice without a text: the reply has none
  }
  EXPECT_EQ(loadingHint(), "");
  // The pager can still page afterwards.
  ASSERT_TRUE(page(0)->collection->pullDown());
  EXPECT_TRUE(server->findPending("hotList").has_value());
}

TEST_P(HotBadPageTest, ATypeReplyNeverCrashes) {
  launch();
  auto i = server->findPending("typeList");
  ASSERT_TRUE(i.has_value());
  ASSERT_TRUE(server->respond(*i, 200, GetParam().body));
  exercise();
  EXPECT_EQ(static_cast<size_t>(feed().tableView->numberOfRowsInSection(0)), feed().type_list.size());
}

INSTANTIATE_TEST_SUITE_P(Replies, HotBadPageTest, ::testing::ValuesIn(feedreplies::kPages),
                         feedreplies::caseName);

}  // namespace
}  // namespace velmor::testing
