// The hot page scrolled to its end by a finger: the record button lies over the page's foot, and every
// card and the footer's words come to rest above it.
#include <memory>
#include <string>

#include "platform/ui/CollectionView.h"
#include "platform/ui/Refresh.h"
#include "src/feed/HotCell.h"
#include "src/feed/HotFeed.h"
#include "support/Pull.h"
#include "tests/src/feed/home_fixture.h"

namespace velmor::testing {
namespace {

class HotRecordButtonRoomTest : public HomeFixture {};

TEST_F(HotRecordButtonRoomTest, AtTheEndEveryCardAndTheFooterRestAboveTheRecordButton) {
  signIn("7");
  launch();
  answerTypes({11});
  base::Json list = base::Json::array();
  // Cover heights cycle through 340, 380 and 300 (300 + 40 * (id % 3)), so the two waterfall
  // columns end at different heights.
  for (int id = 100; id < 109; ++id)
    list.push_back({{"video_id", id},
                    {"video_url", "http://v/" + std::to_string(id) + ".mp4"},
                    {"video_describe", "一段很长的描述，开头几个字最容易被挡住"},
                    {"author_name", "作者"},
                    {"cover_width", 400},
                    {"cover_hieght", 300 + 40 * (id % 3)}});
  ASSERT_TRUE(server->respondJsonTo("hotList", {{"status", 1}, {"video_list", list}}));
  advance(1);
  auto cell = std::dynamic_pointer_cast<HotCell>(home->hotFeed->tableView->cellForRowAtIndexPath({0, 0}));
  ASSERT_NE(cell, nullptr);
  auto& page = *cell->collection;

  // The page is dragged to its end by touch, so it rests where scrolling itself leaves it rather
  // than at an offset the test chose.
  ASSERT_TRUE(testsupport::scrollToEnd(touch(), page));
  ASSERT_FALSE(home->btn->isHidden());
  const gfx::Rect button = home->btn->convertRectToView(home->btn->bounds(), nullptr);
  const auto cards = page.visibleCells();
  ASSERT_FALSE(cards.empty());
  for (const auto& card : cards) {
    const gfx::Rect r = card->convertRectToView(card->bounds(), nullptr);
    // Each visible card's bottom, in window coordinates, must lie at or above the button's top,
    // with half a point allowed for rounding.
    EXPECT_LE(r.maxY(), button.minY() + 0.5) << "a card ends under the record button";
  }
  const auto& words = page.refreshFooter()->stateLabel();
  const gfx::Rect footer = words.convertRectToView(words.bounds(), nullptr);
  EXPECT_LE(footer.maxY(), button.minY() + 0.5);
  // The footer label must also show an uncovered part on screen and still hold its idle pull-up
  // text.
  EXPECT_FALSE(touch().visibleRect(words).isEmpty());
  EXPECT_EQ(words.text(), "上拉加载更多");
}

}  // namespace
}  // namespace velmor::testing
