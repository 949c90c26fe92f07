#include <map>
#include <string>
#include <vector>

#include "platform/ui/Refresh.h"
#include "platform/ui/ScrollView.h"
#include "support/Fixture.h"

namespace {

using namespace ui;

// Records every scroll callback with the name of the scroll view that sent it.
struct ScrollLog : ScrollViewDelegate {
  std::vector<std::string> calls;
  std::map<const ScrollView*, std::string> names;
  std::string name(ScrollView& s) { return names.count(&s) ? names[&s] : "?"; }
  void scrollViewDidScroll(ScrollView& s) override { calls.push_back(name(s) + ".scroll"); }
  void scrollViewWillBeginDragging(ScrollView& s) override { calls.push_back(name(s) + ".beginDrag"); }
  void scrollViewDidEndDragging(ScrollView& s, bool decelerate) override {
    calls.push_back(name(s) + (decelerate ? ".endDrag(decelerate)" : ".endDrag"));
  }
  void scrollViewDidEndDecelerating(ScrollView& s) override { calls.push_back(name(s) + ".endDecelerating"); }
  void scrollViewDidEndScrollingAnimation(ScrollView& s) override {
    calls.push_back(name(s) + ".endAnimation");
  }
};

class ScrollTest : public testsupport::PlatformTest {
 protected:
  std::shared_ptr<ScrollView> make(const std::string& name, Size content) {
    auto s = std::make_shared<ScrollView>(Rect(0, 0, 100, 200));
    s->setContentSize(content);
    s->setDelegate(log);
    log->names[s.get()] = name;
    return s;
  }
  std::shared_ptr<ScrollLog> log = std::make_shared<ScrollLog>();
};

TEST_F(ScrollTest, CallbacksComeInFingerOrderAndNameTheirSender) {
  auto list = make("list", {100, 1000});
  auto strip = make("strip", {600, 0});

  EXPECT_TRUE(list->dragBy(0, 50));
  EXPECT_EQ(list->contentOffset(), (Point{0, 50}));
  EXPECT_TRUE(strip->flingTo({250, 0}));
  EXPECT_EQ(strip->contentOffset(), (Point{250, 0}));
  EXPECT_EQ(log->calls,
            (std::vector<std::string>{"list.beginDrag", "list.scroll", "list.endDrag", "strip.beginDrag",
                                      "strip.endDrag(decelerate)", "strip.scroll", "strip.endDecelerating"}));

  // A strip with no height does not move vertically; a drag past the end springs back.
  log->calls.clear();
  strip->dragBy(400, 30);
  EXPECT_EQ(strip->contentOffset(), (Point{500, 0}));
  EXPECT_EQ(log->calls,
            (std::vector<std::string>{"strip.beginDrag", "strip.scroll", "strip.endDrag(decelerate)",
                                      "strip.scroll", "strip.endDecelerating"}));

  // Without bouncing the drag stops at the edge.
  list->bounces = false;
  list->scrollTo({0, -80});
  EXPECT_EQ(list->contentOffset(), (Point{0, 0}));

  list->scrollEnabled = false;
  EXPECT_FALSE(list->dragBy(0, 10));
}

TEST_F(ScrollTest, AnimatedOffsetIsSetAtOnceAndReportsItsEndOnTheClock) {
  auto list = make("list", {100, 1000});
  list->setContentOffset({0, 300}, true);
  EXPECT_EQ(list->contentOffset(), (Point{0, 300}));
  EXPECT_TRUE(list->isScrollAnimating());
  advance(0.29);
  EXPECT_EQ(log->calls, (std::vector<std::string>{"list.scroll"}));
  advance(0.02);
  EXPECT_EQ(log->calls, (std::vector<std::string>{"list.scroll", "list.endAnimation"}));
  EXPECT_FALSE(list->isScrollAnimating());

  // An animation replaced by another reports only the last end; a scroll view that went reports none.
  log->calls.clear();
  list->setContentOffset({0, 100}, true);
  list->setContentOffset({0, 200}, true);
  advance(0.5);
  EXPECT_EQ(log->calls, (std::vector<std::string>{"list.scroll", "list.scroll", "list.endAnimation"}));
  list->setContentOffset({0, 0}, true);
  list.reset();
  advance(0.5);
}

TEST_F(ScrollTest, PagingComesToRestOnAPage) {
  struct Case {
    double drag;
    double rest;
  };
  for (Case c : {Case{40, 0}, Case{60, 100}, Case{140, 100}, Case{-30, 0}, Case{980, 500}}) {
    auto pager = make("pager", {600, 200});
    pager->pagingEnabled = true;
    pager->dragBy(c.drag, 0);
    EXPECT_EQ(pager->contentOffset().x, c.rest) << "drag " << c.drag;
  }
  auto pager = make("pager", {600, 200});
  pager->pagingEnabled = true;
  log->calls.clear();
  pager->flingTo({230, 0});
  EXPECT_EQ(pager->contentOffset().x, 200);
  EXPECT_EQ(log->calls.back(), "pager.endDecelerating");
}

TEST_F(ScrollTest, PullControlsRunTheirActionsOncePerPull) {
  auto list = make("list", {100, 50});  // shorter than the view: pulls still work with a control
  int refreshed = 0, more = 0;
  auto header = RefreshHeader::attach(*list, [&] { ++refreshed; });
  auto footer = RefreshFooter::attach(*list, [&] { ++more; });
  EXPECT_EQ(header->scrollView(), list.get());

  EXPECT_TRUE(list->pullDown());
  EXPECT_EQ(refreshed, 1);
  EXPECT_TRUE(header->isRefreshing());
  EXPECT_EQ(list->contentOffset(), (Point{0, 0}));  // sprang back
  list->pullDown();                                 // still refreshing: no second run
  EXPECT_EQ(refreshed, 1);
  header->endRefreshing();
  EXPECT_FALSE(header->isRefreshing());

  EXPECT_TRUE(footer->pullUp());
  EXPECT_EQ(more, 1);
  footer->endRefreshing();

  // A short drag does not reach the threshold.
  list->dragBy(0, -20);
  EXPECT_EQ(refreshed, 1);

  // A header that ends itself from its action can be pulled again at once; beginRefreshing runs it too.
  header->setAction([&] {
    ++refreshed;
    header->endRefreshing();
  });
  header->beginRefreshing();
  list->pullDown();
  EXPECT_EQ(refreshed, 3);

  // Without bouncing nothing can be pulled.
  list->bounces = false;
  list->pullDown();
  EXPECT_EQ(refreshed, 3);

  list->setRefreshHeader(nullptr);
  EXPECT_EQ(header->scrollView(), nullptr);
  EXPECT_TRUE(header->pullDown());  // detached: the control's pull runs the action itself
  EXPECT_EQ(refreshed, 4);
}

}  // namespace
