#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/CollectionView.h"
#include "platform/ui/Control.h"
#include "support/Fixture.h"

namespace {

using namespace ui;

// A two-column waterfall written against the layout hooks, as an app would write one: each item goes
// to the shorter column; its height is asked from a function.
struct Waterfall : CollectionViewLayout {
  std::function<double(int)> heightOf;
  EdgeInsets inset{10, 5, 10, 5};
  std::vector<Rect> frames;
  Size size;
  double itemWidth() const { return collectionView()->bounds().width() / 2 - 10; }
  void prepareLayout() override {
    frames.clear();
    double col[2] = {inset.top, inset.top};
    int n = collectionView()->numberOfItemsInSection(0);
    for (int i = 0; i < n; ++i) {
      int c = col[1] < col[0] ? 1 : 0;
      frames.emplace_back(inset.left + c * (itemWidth() + 10), col[c], itemWidth(), heightOf(i));
      col[c] += heightOf(i) + 10;
    }
    size = {collectionView()->bounds().width(), std::max(col[0], col[1]) + inset.bottom};
  }
  Size collectionViewContentSize() const override { return size; }
  std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(
      const IndexPath& ip) const override {
    if (ip.section != 0 || ip.row < 0 || ip.row >= static_cast<int>(frames.size())) return std::nullopt;
    return CollectionViewLayoutAttributes{ip, frames[static_cast<size_t>(ip.row)]};
  }
};

struct Items : CollectionViewDataSource, CollectionViewDelegate {
  int count = 20;
  std::vector<int> requested;
  std::vector<std::pair<int, CollectionViewCell*>> ended;
  std::vector<std::string> log;
  int numberOfItemsInSection(CollectionView&, int) override { return count; }
  std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& cv,
                                                             const IndexPath& ip) override {
    requested.push_back(ip.item());
    return cv.dequeueReusableCell("card", ip);
  }
  void didEndDisplayingCell(CollectionView&, CollectionViewCell& c, const IndexPath& ip) override {
    ended.emplace_back(ip.item(), &c);
  }
  void didSelectItemAtIndexPath(CollectionView&, const IndexPath& ip) override {
    log.push_back("select " + std::to_string(ip.item()));
  }
};

class CollectionTest : public testsupport::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    layout->heightOf = [](int i) { return i % 2 ? 150.0 : 100.0; };
    collection = std::make_shared<CollectionView>(Rect(0, 0, 320, 300), layout);
    collection->registerCell<CollectionViewCell>("card");
    collection->setDataSource(items);
    collection->setDelegate(items);
  }
  std::vector<int> visible() {
    std::vector<int> out;
    for (auto& ip : collection->visibleItems()) out.push_back(ip.item());
    return out;
  }
  std::shared_ptr<Waterfall> layout = std::make_shared<Waterfall>();
  std::shared_ptr<Items> items = std::make_shared<Items>();
  std::shared_ptr<CollectionView> collection;
};

TEST_F(CollectionTest, ALayoutWrittenAgainstTheHooksPlacesAndShowsItsItems) {
  // Column 0 (x 5): 0 (10-110), 2 (120-220), 4 (230-330)...; column 1 (x 165): 1 (10-160), 3 (170-320)...
  EXPECT_EQ(collection->layoutAttributesForItemAtIndexPath({0, 1})->frame, Rect(165, 10, 150, 150));
  EXPECT_EQ(collection->layoutAttributesForItemAtIndexPath({0, 3})->frame, Rect(165, 170, 150, 150));
  EXPECT_EQ(visible(), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(collection->cellForItemAtIndexPath({0, 3})->frame(), Rect(165, 170, 150, 150));
  EXPECT_GT(collection->contentSize().height, 1000);
  EXPECT_EQ(collection->indexPathForItemAtPoint({200, 200}), (IndexPath{0, 3}));
  EXPECT_FALSE(collection->indexPathForItemAtPoint({160, 5}));  // the gap above the columns

  // A layout invalidated after its host changed the heights is prepared again.
  layout->heightOf = [](int) { return 400.0; };
  layout->invalidateLayout();
  EXPECT_EQ(visible(), (std::vector<int>{0, 1}));
}

TEST_F(CollectionTest, ScrollingEndsDisplayingAndReusesCells) {
  auto before = collection->visibleCells();
  std::set<CollectionViewCell*> all;
  for (auto& c : before) all.insert(c.get());
  items->requested.clear();
  collection->flingTo({0, 600});
  EXPECT_EQ(visible(), (std::vector<int>{9, 10, 11, 12, 13, 14}));
  EXPECT_EQ(items->ended.size(), 5u);
  EXPECT_EQ(items->requested, (std::vector<int>{9, 10, 11, 12, 13, 14}));
  // Five of the six cells now showing are the five that left; one had to be made.
  int reused = 0;
  for (auto& c : collection->visibleCells()) reused += all.count(c.get()) ? 1 : 0;
  EXPECT_EQ(reused, 5);

  items->count = 2;
  collection->reloadData();
  collection->setContentOffset({0, 0});
  EXPECT_EQ(visible(), (std::vector<int>{0, 1}));
  EXPECT_EQ(collection->cellForItemAtIndexPath({0, 5}), nullptr);
}

// Inserted items leave the cells on screen with their items, at their new places, and keep the
// selection; only the items that come into view are asked for. Counts that do not add up reload.
TEST_F(CollectionTest, InsertedItemsKeepTheCellsOnScreen) {
  auto first = collection->cellForItemAtIndexPath({0, 0});
  auto fourth = collection->cellForItemAtIndexPath({0, 3});
  collection->selectItem({0, 3}, false, CollectionViewScrollPosition::None);
  items->requested.clear();
  const double height = collection->contentSize().height;

  items->count = 22;
  collection->insertItems({{0, 21}, {0, 20}});
  EXPECT_EQ(visible(), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(items->requested.empty());
  EXPECT_TRUE(items->ended.empty());
  EXPECT_EQ(collection->cellForItemAtIndexPath({0, 3}), fourth);
  EXPECT_GT(collection->contentSize().height, height + 100);
  // A page more at the end, in order (a pull-up): the same.
  items->count = 24;
  collection->insertItems({{0, 22}, {0, 23}});
  EXPECT_EQ(visible(), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(items->requested.empty());
  EXPECT_TRUE(items->ended.empty());
  EXPECT_EQ(collection->cellForItemAtIndexPath({0, 3}), fourth);
  EXPECT_EQ(collection->indexPathsForSelectedItems(), (std::vector<IndexPath>{{0, 3}}));
  EXPECT_EQ(collection->numberOfItemsInSection(0), 24);

  // Two at the top: the first item moves to row 2, the fourth (and its selection) to row 5, off screen.
  items->count = 26;
  collection->insertItems({{0, 0}, {0, 1}});
  EXPECT_EQ(visible(), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(items->requested, (std::vector<int>{0, 1}));
  EXPECT_EQ(collection->cellForItemAtIndexPath({0, 2}), first);
  EXPECT_EQ(collection->cellForItemAtIndexPath({0, 2})->frame(), Rect(5, 120, 150, 100));
  EXPECT_EQ(collection->indexPathsForSelectedItems(), (std::vector<IndexPath>{{0, 5}}));
  EXPECT_EQ(items->ended.size(), 2u);

  // One more said, six more there; or a row past the end: everything is asked for again.
  for (IndexPath wrong : {IndexPath{0, 26}, IndexPath{0, 40}, IndexPath{3, 0}}) {
    items->requested.clear();
    items->count = wrong.row == 26 ? 32 : 27;
    collection->insertItems({wrong});
    EXPECT_EQ(items->requested, (std::vector<int>{0, 1, 2, 3, 4})) << wrong.description();
    EXPECT_TRUE(collection->indexPathsForSelectedItems().empty());
  }
}

TEST_F(CollectionTest, TapsSelectItemsUnlessAControlTakesThem) {
  EXPECT_TRUE(collection->tapItem({0, 2}));
  EXPECT_FALSE(collection->tapItem({0, 19}));  // off screen
  EXPECT_EQ(items->log, (std::vector<std::string>{"select 2"}));
  EXPECT_EQ(collection->indexPathsForSelectedItems(), (std::vector<IndexPath>{{0, 2}}));

  auto card = collection->cellForItemAtIndexPath({0, 0});
  auto avatar = std::make_shared<Button>(Rect(0, 0, 40, 40));
  avatar->addTarget(ControlEvent::TouchUpInside, [&](Control&) { items->log.push_back("avatar"); });
  card->contentView()->addSubview(avatar);
  collection->tapItemAtPoint({10, 20});   // on the avatar
  collection->tapItemAtPoint({100, 80});  // on the cover
  EXPECT_EQ(items->log, (std::vector<std::string>{"select 2", "avatar", "select 0"}));
}

TEST_F(CollectionTest, FlowLayoutFillsLinesAndWraps) {
  auto flow = std::make_shared<CollectionViewFlowLayout>();
  flow->itemSize = {96, 50};
  flow->sectionInset = {5, 5, 5, 5};
  collection->setCollectionViewLayout(flow);
  collection->reloadData();
  struct Case {
    int item;
    Rect frame;
  };
  for (Case c : {Case{0, Rect(5, 5, 96, 50)}, Case{2, Rect(217, 5, 96, 50)}, Case{3, Rect(5, 65, 96, 50)}}) {
    EXPECT_EQ(collection->layoutAttributesForItemAtIndexPath({0, c.item})->frame, c.frame) << c.item;
  }
  EXPECT_EQ(collection->contentSize(), (Size{320, 5 + 7 * 50 + 6 * 10 + 5}));
}

}  // namespace
