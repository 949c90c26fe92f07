/*
 * Tests Pager, which hands out PageRequests for a pull-down refresh and a pull-up loadMore and
 * decides whether each reply lands. PagedList pairs a pager with the items it fills: succeeded
 * appends a page, a refresh replaces the list, and a stale or already counted reply returns false.
 * Only one request is out at a time. failed restores the page number, so the same page is asked
 * for again, and a refresh supersedes a pending loadMore.
 */
#include "src/net/Paging.h"

#include <gtest/gtest.h>

namespace {

using velmor::Pager;
using List = std::vector<int>;

// A list screen's paging, with its items.
struct PagedList {
  Pager pager;
  List items;
  // Returns whether the page landed, so a test can see a reply that was dropped.
  bool load(const velmor::PageRequest& r, List page) { return pager.succeeded(r, items, std::move(page)); }
};

TEST(Paging, PagesCountFromOneAsTextAndPullUpExtends) {
  PagedList l;
  auto first = l.pager.refresh();
  // Page numbers start at 1 and go to the server as text.
  EXPECT_EQ(first.page_no(), "1");
  EXPECT_TRUE(l.load(first, {1, 2}));
  auto second = l.pager.loadMore();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->page_no(), "2");
  EXPECT_EQ(l.pager.page_no(), 2);
  EXPECT_TRUE(l.load(*second, {3}));
  EXPECT_EQ(l.items, (List{1, 2, 3}));

  auto again = l.pager.refresh();  // pull down
  EXPECT_TRUE(l.load(again, {9}));
  EXPECT_EQ(l.items, (List{9}));
}

TEST(Paging, RefusedFirstPageKeepsTheListAndThePageItShows) {
  PagedList l;
  l.load(l.pager.refresh(), {1, 2});
  l.load(*l.pager.loadMore(), {3, 4});
  // While the refresh is out, page_no reads 1. Failing it puts back 2, so the next pull-up asks
  // for page 3.
  auto r = l.pager.refresh();
  EXPECT_EQ(l.pager.page_no(), 1);
  l.pager.failed(r);
  EXPECT_EQ(l.items, (List{1, 2, 3, 4}));
  EXPECT_EQ(l.pager.page_no(), 2);
  EXPECT_EQ(l.pager.loadMore()->page, 3) << "the next pull-up continues after what is shown";
}

TEST(Paging, FailedPageIsAskedForAgain) {
  PagedList l;
  l.load(l.pager.refresh(), {1});
  auto two = l.pager.loadMore();
  l.pager.failed(*two);
  EXPECT_EQ(l.pager.page_no(), 1);
  auto retry = l.pager.loadMore();
  ASSERT_TRUE(retry);
  EXPECT_EQ(retry->page, 2);
  EXPECT_TRUE(l.load(*retry, {2}));
  EXPECT_EQ(l.items, (List{1, 2}));
}

TEST(Paging, FirstLoadFailedThenPullUpAsksForPageOne) {
  PagedList l;
  // When the very first load fails, the next pull-up asks for page 1 again and replaces the list.
  l.pager.failed(l.pager.refresh());
  EXPECT_EQ(l.pager.page_no(), 1);
  auto r = l.pager.loadMore();
  EXPECT_EQ(r->page, 1);
  EXPECT_TRUE(r->replacesList());
}

TEST(Paging, PullUpPastTheEndKeepsTheListAndCountsOn) {
  PagedList l;
  l.load(l.pager.refresh(), {1, 2});
  // An empty page leaves the items as they are, but the page number still moves on to 2, so the
  // next request is for page 3.
  l.load(*l.pager.loadMore(), {});
  EXPECT_EQ(l.items, (List{1, 2}));
  EXPECT_EQ(l.pager.page_no(), 2);
  EXPECT_EQ(l.pager.loadMore()->page, 3);
}

TEST(Paging, ReplySupersededByAPullDownIsDropped) {
  PagedList l;
  l.load(l.pager.refresh(), {1});
  auto more = l.pager.loadMore();
  auto fresh = l.pager.refresh();
  EXPECT_FALSE(l.load(*more, {2}));  // late page 2 must not land on the new page 1
  // Failing a stale request leaves the page number set by the newer refresh.
  l.pager.failed(*more);             // nor move the page number
  EXPECT_TRUE(l.pager.isCurrent(fresh));
  EXPECT_TRUE(l.load(fresh, {7}));
  EXPECT_EQ(l.items, (List{7}));
  EXPECT_FALSE(l.load(fresh, {8})) << "a reply counts once";
}

TEST(Paging, OnePageRequestAtATime) {
  PagedList l;
  auto r = l.pager.refresh();
  // loadMore returns nothing while the refresh is out.
  EXPECT_FALSE(l.pager.loadMore());
  EXPECT_TRUE(l.pager.isLoading());
  l.load(r, {1});
  EXPECT_TRUE(l.pager.loadMore());

  // cancel clears the loading state but keeps the page number.
  l.pager.cancel();  // e.g. the list switched to another type
  EXPECT_FALSE(l.pager.isLoading());
  EXPECT_EQ(l.pager.page_no(), 1);
}

}  // namespace
