// Another user's page pulled up past an empty page of videos: every pull-up asks for the next page
// and for the header again, so a header that failed twice still comes, and with it a "关注" that works.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/media/SimulatedEngine.h"
#include "platform/ui/Refresh.h"
#include "platform/ui/Storyboard.h"
#include "src/mine/FriendPageViewController.h"
#include "support/Fixture.h"
#include "support/Pull.h"

namespace velmor {
namespace {

base::Json videos(int n, int first) {
  base::Json list = base::Json::array();
  for (int i = 0; i < n; ++i) {
    const int id = first + i;
    list.push_back({{"video_id", id},
                    {"video_url", "http://v/" + std::to_string(id) + ".mp4"},
                    {"video_cover", ""},
                    {"video_describe", "看看"},
                    {"video_nontag_desc", "看看"},
                    {"create_time", 0},
                    {"play_nums", 3},
                    {"like_nums", 5},
                    {"comment_nums", 1},
                    {"is_like", 0},
                    {"author_id", 8}});
  }
  return {{"status", 1}, {"video_list", list}};
}

class FriendPagePullTest : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    sim = media::SimulatedEngine::install();
    signIn("7");
  }
  void TearDown() override {
    media::Engine::setFactory(nullptr);
    sim.reset();
    ScreenTest::TearDown();
  }
  // The open page request, which must ask for `page`; answered with `n` videos.
  void answerPage(int page, int n) {
    auto i = server->findPending("queryMyVideo");
    ASSERT_TRUE(i.has_value()) << "page " << page << " was not asked for";
    ASSERT_EQ(server->request(*i).field("page_no"), std::to_string(page));
    ASSERT_TRUE(server->respondJson(*i, videos(n, page * 100)));
  }
  void failHeader() {
    auto i = server->findPending("getUserInfo");
    ASSERT_TRUE(i.has_value()) << "the header was not asked for";
    ASSERT_TRUE(server->fail(*i));
  }
  std::shared_ptr<media::SimulatedEngine> sim;
};

TEST_F(FriendPagePullTest, EveryPullUpAsksForTheNextPageAndTheHeaderAgain) {
  auto page = ui::Storyboard("Mine").instantiateAs<FriendPageViewController>("FriendPage");
  ASSERT_NE(page, nullptr);
  page->setValue("user_id", base::Value(std::string("8")));
  nav->pushViewController(page, false);
  failHeader();
  answerPage(1, 2);
  advance(1);

  auto& table = *page->tableView;
  ASSERT_TRUE(testsupport::pullUp(touch(), table));
  failHeader();
  answerPage(2, 0);
  advance(1);
  EXPECT_EQ(table.refreshFooter()->stateLabel().text(), "没有更多了");
  EXPECT_FALSE(page->concern().has_value());

  ASSERT_TRUE(testsupport::pullUp(touch(), table));
  auto header = server->findPending("getUserInfo");
  ASSERT_TRUE(header.has_value()) << "the header was not asked for again";
  ASSERT_TRUE(server->respondJson(
      *header, {{"status", 1}, {"map", {{"nick_name", "小八"}, {"video_num", 2}, {"is_concern", 0}}}}));
  answerPage(3, 0);
  advance(1);
  ASSERT_TRUE(page->concern().has_value());

  // The header is back in view; its "关注" follows.
  ASSERT_TRUE(testsupport::scrollToStart(touch(), table));
  ASSERT_TRUE(touch().tap(page->care_btn));
  EXPECT_EQ(sent("addConcern"), 1u);
}

}  // namespace
}  // namespace velmor
