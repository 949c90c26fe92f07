// The home feeds after an empty later page: the footer says "没有更多了", and every further pull-up
// still asks for the next page; a page that brings cards shows them and the footer offers more again.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Refresh.h"
#include "src/feed/FindFollowFeeds.h"
#include "src/feed/HotCell.h"
#include "src/feed/HotFeed.h"
#include "src/feed/titleView.h"
#include "support/Pull.h"
#include "tests/src/feed/home_fixture.h"

namespace velmor::testing {
namespace {

class PullAfterEmptyPageTest : public HomeFixture {
 protected:
  static base::Json videos(int n, int first) {
    base::Json list = base::Json::array();
    for (int i = 0; i < n; ++i) {
      const int id = first + i;
      list.push_back({{"video_id", id},
                      {"video_url", "http://v/" + std::to_string(id) + ".mp4"},
                      {"video_cover", ""},
                      {"video_describe", "好看"},
                      {"create_time", 0},
                      {"play_nums", 1},
                      {"like_nums", 1},
                      {"comment_nums", 0},
                      {"is_like", 0},
                      {"is_concern", 0},
                      {"author_id", 500 + id},
                      {"author_name", "作者"},
                      {"author_avatar", ""},
                      {"cover_width", 400},
                      {"cover_hieght", 300}});
    }
    return list;
  }
  // Answers the open request to `op`, which must ask for `page`, with `n` items.
  void answerPage(const std::string& op, int page, int n, int first) {
    auto i = server->findPending(op);
    ASSERT_TRUE(i.has_value()) << op << " page " << page << " was not asked for";
    ASSERT_EQ(server->request(*i).field("page_no"), std::to_string(page));
    ASSERT_TRUE(server->respondJson(*i, {{"status", 1}, {"video_list", videos(n, first)}}));
    advance(0.5);
  }
  // Pages 2 (empty) and 3 (two items) of `list`, each asked for by a pull-up.
  void pullPastAnEmptyPage(ui::ScrollView& list, const std::string& op,
                           const std::function<size_t()>& shown) {
    ASSERT_NE(list.refreshFooter(), nullptr);
    ASSERT_TRUE(testsupport::pullUp(touch(), list));
    answerPage(op, 2, 0, 0);
    EXPECT_EQ(list.refreshFooter()->stateLabel().text(), "没有更多了");
    EXPECT_EQ(shown(), 3u);

    ASSERT_TRUE(testsupport::pullUp(touch(), list));
    answerPage(op, 3, 2, 300);
    EXPECT_EQ(shown(), 5u);
    EXPECT_EQ(list.refreshFooter()->stateLabel().text(), "上拉加载更多");
  }
};

TEST_F(PullAfterEmptyPageTest, TheHotPageAsksAgainAfterAnEmptyPage) {
  signIn("7");
  launch();
  answerTypes({11});
  answerPage("hotList", 1, 3, 100);
  auto cell = std::dynamic_pointer_cast<HotCell>(home->hotFeed->tableView->cellForRowAtIndexPath({0, 0}));
  ASSERT_NE(cell, nullptr);
  pullPastAnEmptyPage(*cell->collection, "hotList", [&] { return cell->dataArr().size(); });
}

TEST_F(PullAfterEmptyPageTest, TheFindPageAsksAgainAfterAnEmptyPage) {
  launch();
  answerTypes({11});
  answerPage("hotList", 1, 3, 100);
  ASSERT_TRUE(touch().tap(home->titleBar->buttonWithTag(3)));
  ASSERT_TRUE(server->respondJsonTo("topList", {{"status", "1"}}));
  answerPage("findList", 1, 3, 200);
  auto& table = *home->feeds->find_tableView();
  pullPastAnEmptyPage(table, "findList", [&] { return home->feeds->findArr().size(); });
}

}  // namespace
}  // namespace velmor::testing
