// A find or follow reply that is no longer wanted still takes away the loading hint its request showed.
#include "tests/src/feed/find_follow_fixture.h"

namespace velmor::testing {
namespace {

class ReviewHints : public feedtest::FeedsTest {
 protected:
  static void signOut() { base::UserDefaults::standard().setObject("", "user_id"); }
};

TEST_F(ReviewHints, ASupersededFindReplyHidesItsHint) {
  signIn();
  loadFind(2);
  feeds->showFollow();
  feeds->refreshData_find_new();  // from the hidden find table
  ASSERT_EQ(shownHints(), std::vector<std::string>{"数据加载中"});
  signOut();
  feeds->userChanged();  // the find reply on its way is dropped
  ASSERT_TRUE(server->respondJsonTo("findList", page(300, 2)));
  advance(1);
  EXPECT_TRUE(shownHints().empty());
  EXPECT_EQ(rows(findTable()), 3);  // top row and the two rows from before
}

TEST_F(ReviewHints, ASupersededFollowReplyHidesItsHint) {
  signIn();
  loadFollow(2);
  feeds->requestData_focus();
  ASSERT_EQ(shownHints(), std::vector<std::string>{"数据加载中"});
  signOut();
  feeds->userChanged();
  ASSERT_TRUE(server->respondJsonTo("concernList", page(300, 2)));
  advance(1);
  EXPECT_TRUE(shownHints().empty());
  EXPECT_EQ(rows(focusTable()), 0);
}

}  // namespace
}  // namespace velmor::testing
