// The cells on screen of the table and the collection when their data source or delegate reloads the
// list from inside one of its own calls: the reload is done once the call returns, the list then shows
// the new rows, each in one cell, and no cell of the old rows is read after the reload let it go.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/CollectionView.h"
#include "platform/ui/TableView.h"
#include "support/Fixture.h"

namespace {

using namespace ui;

struct ReloadingRows : TableViewDataSource, TableViewDelegate {
  int count = 20;
  bool reloadInCell = false;
  bool reloadInActions = false;

  int numberOfRowsInSection(TableView&, int) override { return count; }
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, const IndexPath&) override {
    if (reloadInCell) {
      reloadInCell = false;
      count = 2;
      t.reloadData();
    }
    return t.dequeueReusableCell("row");
  }
  std::vector<TableViewRowAction> editActionsForRowAtIndexPath(TableView& t, const IndexPath&) override {
    if (reloadInActions) {
      reloadInActions = false;
      t.reloadData();
    }
    return {{"删除", Color::rgb(255, 59, 48), nullptr}};
  }
};

struct ReloadingItems : CollectionViewDataSource, CollectionViewDelegate {
  int count = 20;
  bool reloadInCell = false;
  int ended = 0;

  int numberOfItemsInSection(CollectionView&, int) override { return count; }
  std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& cv, const IndexPath& ip) override {
    if (reloadInCell) {
      reloadInCell = false;
      count = 3;
      cv.reloadData();
    }
    return cv.dequeueReusableCell("item", ip);
  }
  void didEndDisplayingCell(CollectionView&, CollectionViewCell&, const IndexPath&) override { ++ended; }
};

template <class Cell>
size_t distinct(const std::vector<std::shared_ptr<Cell>>& cells) {
  return std::set<std::shared_ptr<Cell>>(cells.begin(), cells.end()).size();
}

class VisibleRangeTest : public testsupport::PlatformTest {};

TEST_F(VisibleRangeTest, ATableReloadedFromInsideItsCallsShowsTheNewRowsOnce) {
  auto table = std::make_shared<TableView>(Rect(0, 0, 320, 200));
  table->registerCell<TableViewCell>("row");
  auto rows = std::make_shared<ReloadingRows>();
  table->setDataSource(rows);
  table->setDelegate(rows);
  table->rowHeight = 50;
  table->layoutIfNeeded();
  ASSERT_EQ(table->indexPathsForVisibleRows().size(), 4u);

  // A swipe whose actions reload the table opens the row as it shows after the reload.
  rows->reloadInActions = true;
  EXPECT_TRUE(table->swipeRow({0, 1}));
  EXPECT_EQ(table->rowWithOpenActions(), (IndexPath{0, 1}));
  ASSERT_EQ(table->rowActionButtons().size(), 1u);
  EXPECT_EQ(table->rowActionButtons()[0]->superview(), table->cellForRowAtIndexPath({0, 1}).get());

  // A row's cell that reloads the table with fewer rows: the table ends showing those.
  rows->reloadInCell = true;
  table->setContentOffset({0, 100}, false);
  table->setContentOffset({0, 0}, false);
  EXPECT_EQ(table->indexPathsForVisibleRows(), (std::vector<IndexPath>{{0, 0}, {0, 1}}));
  EXPECT_EQ(distinct(table->visibleCells()), 2u);
}

TEST_F(VisibleRangeTest, ACollectionReloadedFromInsideACellCallShowsTheNewItemsOnce) {
  auto collection = std::make_shared<CollectionView>(Rect(0, 0, 320, 200));
  collection->registerCell<CollectionViewCell>("item");
  auto items = std::make_shared<ReloadingItems>();
  items->reloadInCell = true;
  collection->setDataSource(items);
  collection->setDelegate(items);
  collection->layoutIfNeeded();

  EXPECT_EQ(collection->visibleItems(), (std::vector<IndexPath>{{0, 0}, {0, 1}, {0, 2}}));
  EXPECT_EQ(distinct(collection->visibleCells()), 3u);
  for (auto& cell : collection->visibleCells()) EXPECT_EQ(cell->superview(), collection.get());
}

}  // namespace
