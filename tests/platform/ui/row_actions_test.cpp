// Row actions of a table: a leftward swipe shows the delegate's titled actions on the row, a tap on
// one runs it with its row, and a tap elsewhere, a scroll or a reload closes the row; one row is open
// at a time. Rows the data source lets be edited get one "删除" action that commits the delete.
#include <string>
#include <vector>

#include "platform/ui/TableView.h"
#include "support/Fixture.h"

namespace {

using namespace ui;

struct Source : TableViewDataSource, TableViewDelegate {
  int count = 20;
  bool editable = false;
  bool withActions = true;
  std::vector<std::string> log;

  int numberOfRowsInSection(TableView&, int) override { return count; }
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, const IndexPath&) override {
    return t.dequeueReusableCell("row");
  }
  std::vector<TableViewRowAction> editActionsForRowAtIndexPath(TableView&, const IndexPath& ip) override {
    if (!withActions || ip.row == 3) return {};
    return {{"置顶", Color::rgb(200, 200, 200),
             [this](const IndexPath& r) { log.push_back("top " + std::to_string(r.row)); }},
            {"删除", Color::rgb(255, 59, 48),
             [this](const IndexPath& r) { log.push_back("delete " + std::to_string(r.row)); }}};
  }
  bool canEditRowAtIndexPath(TableView&, const IndexPath& ip) override { return editable && ip.row != 1; }
  void commitEditingStyle(TableView& t, TableViewCellEditingStyle style, const IndexPath& ip) override {
    log.push_back("commit " + std::to_string(static_cast<int>(style)) + " " + std::to_string(ip.row));
    --count;
    t.deleteRows({ip});
  }
  void didSelectRowAtIndexPath(TableView&, const IndexPath& ip) override {
    log.push_back("select " + std::to_string(ip.row));
  }
};

class RowActionsTest : public testsupport::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    table = std::make_shared<TableView>(Rect(0, 0, 320, 200));
    table->registerCell<TableViewCell>("row");
    source = std::make_shared<Source>();
    table->setDataSource(source);
    table->setDelegate(source);
    table->rowHeight = 50;
    table->layoutIfNeeded();
  }
  std::vector<std::string> titles() const {
    std::vector<std::string> out;
    for (auto& b : table->rowActionButtons()) out.push_back(b->currentTitle());
    return out;
  }
  std::shared_ptr<TableView> table;
  std::shared_ptr<Source> source;
};

TEST_F(RowActionsTest, ASwipeShowsTheActionsAndATapRunsOneWithItsRow) {
  ASSERT_TRUE(table->swipeRow(IndexPath::forRow(2, 0)));
  EXPECT_EQ(titles(), (std::vector<std::string>{"置顶", "删除"}));
  EXPECT_EQ(table->rowWithOpenActions(), IndexPath::forRow(2, 0));
  // The buttons sit at the row's right end, first action leftmost.
  EXPECT_EQ(table->rowActionButtons()[1]->frame().maxX(), 320);
  EXPECT_LT(table->rowActionButtons()[0]->frame().x(), table->rowActionButtons()[1]->frame().x());
  // The row's content slides aside to uncover them, and comes back when the row closes.
  auto cell = table->cellForRowAtIndexPath(IndexPath::forRow(2, 0));
  EXPECT_EQ(cell->contentView()->frame().maxX(), table->rowActionButtons()[0]->frame().x());

  // A tap on the button, as the window delivers it through the table.
  const Point onDelete{300, 2 * 50 + 25};
  EXPECT_TRUE(table->tapRowAtPoint(onDelete));
  EXPECT_EQ(source->log, std::vector<std::string>{"delete 2"});
  EXPECT_FALSE(table->rowWithOpenActions());
  EXPECT_TRUE(table->rowActionButtons().empty());
  EXPECT_EQ(cell->contentView()->frame().x(), 0);

  // A row without actions does not open.
  EXPECT_FALSE(table->swipeRow(IndexPath::forRow(3, 0)));
  EXPECT_FALSE(table->swipeRowAtPoint({100, 3 * 50 + 10}));
}

TEST_F(RowActionsTest, ATapElsewhereAScrollOrAReloadClosesAndOnlyOneRowIsOpen) {
  ASSERT_TRUE(table->swipeRow(IndexPath::forRow(0, 0)));
  ASSERT_TRUE(table->swipeRow(IndexPath::forRow(1, 0)));
  EXPECT_EQ(table->rowWithOpenActions(), IndexPath::forRow(1, 0));
  EXPECT_EQ(table->rowActionButtons().size(), 2u);
  for (auto* cell : {table->cellForRowAtIndexPath(IndexPath::forRow(0, 0)).get()}) {
    for (auto& sub : cell->subviews()) EXPECT_EQ(dynamic_cast<Button*>(sub.get()), nullptr);
  }

  // A tap on another row only closes: no selection, no action.
  EXPECT_TRUE(table->tapRowAtPoint({100, 125}));
  EXPECT_FALSE(table->rowWithOpenActions());
  EXPECT_TRUE(source->log.empty());

  ASSERT_TRUE(table->swipeRow(IndexPath::forRow(1, 0)));
  table->setContentOffset({0, 10});
  EXPECT_FALSE(table->rowWithOpenActions());

  ASSERT_TRUE(table->swipeRow(IndexPath::forRow(1, 0)));
  auto cell = table->cellForRowAtIndexPath(IndexPath::forRow(1, 0));
  table->reloadData();
  EXPECT_FALSE(table->rowWithOpenActions());
  for (auto& sub : cell->subviews()) EXPECT_EQ(dynamic_cast<Button*>(sub.get()), nullptr);
  EXPECT_FALSE(table->tapRowAction(0));
}

TEST_F(RowActionsTest, AnEditableRowWithoutActionsGetsADeleteThatCommits) {
  source->withActions = false;
  EXPECT_FALSE(table->swipeRow(IndexPath::forRow(0, 0)));  // not editable
  source->editable = true;
  EXPECT_FALSE(table->swipeRow(IndexPath::forRow(1, 0)));  // the data source refuses this one
  ASSERT_TRUE(table->swipeRow(IndexPath::forRow(2, 0)));
  EXPECT_EQ(titles(), std::vector<std::string>{"删除"});
  ASSERT_TRUE(table->tapRowAction(0));
  EXPECT_EQ(source->log, std::vector<std::string>{"commit 1 2"});
  EXPECT_EQ(table->numberOfRowsInSection(0), 19);
}

}  // namespace
