/*
 * Exercises a table view wired to one object that is both its data source and its delegate,
 * checking which rows are laid out for a given offset, how leaving cells are ended and reused, how
 * reloads, inserts and deletes keep row indices in range, and how taps reach views inside a row
 * before selection. Rows answers the table and records what it was asked; TableTest builds a
 * 320×200 table with "row" cells registered before each test, and tests change the Rows counters
 * before the table calls that use them.
 */
#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/Gesture.h"
#include "platform/ui/Responder.h"
#include "platform/ui/TableView.h"
#include "support/Fixture.h"

namespace {

using namespace ui;

struct Rows : TableViewDataSource, TableViewDelegate {
  int sections = 1;
  int count = 100;
  // With the default 50-point rows a 200-point-high table shows exactly rows 0 to 3.
  std::function<double(int)> height = [](int) { return 50.0; };
  // The rows asked for cells, in order; used to prove that rows staying on screen are not asked
  // for again.
  std::vector<int> requested;
  // Each ended row paired with its cell pointer, so a test can match ended cells against reused
  // ones.
  std::vector<std::pair<int, TableViewCell*>> ended;
  std::vector<std::string> log;

  int numberOfSections(TableView&) override { return sections; }
  int numberOfRowsInSection(TableView&, int) override { return count; }
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, const IndexPath& ip) override {
    requested.push_back(ip.row);
    // The identifier must match the one registered in SetUp.
    auto cell = t.dequeueReusableCell("row", ip);
    cell->textLabel()->setText(std::to_string(ip.row));
    return cell;
  }
  std::string titleForHeaderInSection(TableView&, int s) override { return "section " + std::to_string(s); }
  double heightForRowAtIndexPath(TableView&, const IndexPath& ip) override { return height(ip.row); }
  void didEndDisplayingCell(TableView&, TableViewCell& c, const IndexPath& ip) override {
    ended.emplace_back(ip.row, &c);
  }
  void didSelectRowAtIndexPath(TableView&, const IndexPath& ip) override {
    log.push_back("select " + std::to_string(ip.row));
  }
  void didDeselectRowAtIndexPath(TableView&, const IndexPath& ip) override {
    log.push_back("deselect " + std::to_string(ip.row));
  }
};

// A view that follows touches itself, as a rich-text view with a tappable span does.
struct SpanView : View, Responder {
  // Not owned; the test points it at the Rows log, which outlives the span.
  std::vector<std::string>* log;
  explicit SpanView(std::vector<std::string>* l) : View(Rect(0, 0, 100, 20)), log(l) {}
  View& responderView() override { return *this; }
  // Returning true makes the table deliver began and ended to this view before it selects the row.
  bool handlesTouches() const override { return true; }
  void touchBegan(Point) override { log->push_back("span began"); }
  // The point is in the span's own coordinates: a table tap at x 30 over a span framed at x 10
  // logs 20.
  void touchEnded(Point p) override { log->push_back("span ended at " + std::to_string(int(p.x))); }
};

class TableTest : public testsupport::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    table = std::make_shared<TableView>(Rect(0, 0, 320, 200));
    table->registerCell<TableViewCell>("row");
    table->setDataSource(rows);
    table->setDelegate(rows);
  }
  // Keeps only row numbers, so it suits the single-section tests.
  std::vector<int> visibleRows() {
    std::vector<int> out;
    for (auto& ip : table->indexPathsForVisibleRows()) out.push_back(ip.row);
    return out;
  }
  std::shared_ptr<Rows> rows = std::make_shared<Rows>();
  std::shared_ptr<TableView> table;
};

TEST_F(TableTest, LaysOutOnlyTheRowsInItsBoundsForTheOffset) {
  // Rows alternate 40 and 60, so each pair is 100: 100 rows give a 5000-point content height and
  // row 5 starts at 240.
  rows->height = [](int r) { return r % 2 ? 60.0 : 40.0; };
  struct Case {
    double offset;
    std::vector<int> visible;
  };
  // At offset 130 the window spans 130 to 330, touching row 2 (100 to 140) through row 6 (300 to
  // 340); at 4800 it ends at the content's end with row 99.
  for (const Case& c : {Case{0, {0, 1, 2, 3}}, Case{130, {2, 3, 4, 5, 6}}, Case{4800, {96, 97, 98, 99}}}) {
    table->setContentOffset({0, c.offset});
    EXPECT_EQ(visibleRows(), c.visible) << "offset " << c.offset;
  }
  EXPECT_EQ(table->contentSize(), (Size{320, 5000}));
  EXPECT_EQ(table->rectForRowAtIndexPath({0, 5}), Rect(0, 240, 320, 60));
  EXPECT_EQ(table->indexPathForRowAtPoint({10, 245}), (IndexPath{0, 5}));
  // The rect of row 5 is still known (240 to 300), but at offset 4800 it has no cell.
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 5}), nullptr);  // not on screen now
  EXPECT_NE(table->cellForRowAtIndexPath({0, 97}), nullptr);
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 100}), nullptr);
  EXPECT_EQ(table->rectForRowAtIndexPath({0, 100}), Rect());
  // Each visible cell is laid out at its row.
  auto cell = table->cellForRowAtIndexPath({0, 97});
  EXPECT_EQ(cell->frame(), table->rectForRowAtIndexPath({0, 97}));
  EXPECT_EQ(table->indexPathForCell(cell.get()), (IndexPath{0, 97}));
}

TEST_F(TableTest, RowsThatLeaveEndDisplayingAndTheirCellsAreReused) {
  // Four 50-point rows fill the 200-point height.
  auto first = table->visibleCells();
  ASSERT_EQ(first.size(), 4u);
  std::set<TableViewCell*> leaving = {first[0].get(), first[1].get()};
  rows->requested.clear();

  // Moving 100 points takes rows 0 and 1 off the top and brings rows 4 and 5 in.
  table->dragBy(0, 100);
  EXPECT_EQ(visibleRows(), (std::vector<int>{2, 3, 4, 5}));
  ASSERT_EQ(rows->ended.size(), 2u);
  EXPECT_EQ(rows->ended[0].first, 0);
  EXPECT_EQ(rows->ended[1].first, 1);
  EXPECT_EQ(rows->requested, (std::vector<int>{4, 5}));  // rows that stayed are not asked again
  std::set<TableViewCell*> reused = {table->cellForRowAtIndexPath({0, 4}).get(),
                                     table->cellForRowAtIndexPath({0, 5}).get()};
  EXPECT_EQ(reused, leaving);
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 4})->textLabel()->text(), "4");
  // Cells off screen are not in the tree.
  EXPECT_EQ(table->descendants<TableViewCell>().size(), 4u);
}

TEST_F(TableTest, ReloadWithFewerRowsNeverAsksForARowPastTheEnd) {
  // 4000 / 50 puts row 80 at the top.
  table->setContentOffset({0, 4000});
  EXPECT_EQ(visibleRows(), (std::vector<int>{80, 81, 82, 83}));
  rows->count = 3;
  rows->requested.clear();
  rows->ended.clear();
  table->reloadData();
  // Three rows give 150 points of content, far above offset 4000, so nothing is visible until the
  // user scrolls.
  EXPECT_EQ(rows->ended.size(), 4u);  // every shown row ended displaying
  EXPECT_TRUE(visibleRows().empty());
  table->dragBy(0, 10);  // the user scrolls: the content springs back to the top
  EXPECT_EQ(visibleRows(), (std::vector<int>{0, 1, 2}));
  for (int r : rows->requested) EXPECT_LT(r, 3);
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 80}), nullptr);

  rows->count = 0;
  table->reloadData();
  EXPECT_TRUE(table->visibleCells().empty());
  // With no rows a tap has no row to hit and reports false.
  EXPECT_FALSE(table->tapRow({0, 0}));
}

TEST_F(TableTest, TapsSelectThroughTheDelegateAfterHandlersInsideTheRow) {
  EXPECT_TRUE(table->tapRow({0, 1}));
  EXPECT_TRUE(table->tapRow({0, 2}));
  // Selecting another row deselects the old one first.
  EXPECT_EQ(rows->log, (std::vector<std::string>{"select 1", "deselect 1", "select 2"}));
  EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 2}));
  EXPECT_TRUE(table->cellForRowAtIndexPath({0, 2})->isSelected());
  EXPECT_FALSE(table->tapRow({0, 50}));  // not on screen

  // A span inside a row handles the tap before the row is selected.
  rows->log.clear();
  auto cell = table->cellForRowAtIndexPath({0, 0});
  auto span = std::make_shared<SpanView>(&rows->log);
  span->setFrame(Rect(10, 10, 100, 20));
  cell->contentView()->addSubview(span);
  // Row 0 spans y 0 to 50; the point also lies inside the span's frame (x 10 to 110, y 10 to 30).
  EXPECT_TRUE(table->tapRowAtPoint({30, 15}));
  EXPECT_EQ(rows->log,
            (std::vector<std::string>{"span began", "span ended at 20", "deselect 2", "select 0"}));

  // A button consumes its tap: no selection. A tap recogniser sees the tap, then the row is selected.
  rows->log.clear();
  auto row3 = table->cellForRowAtIndexPath({0, 3});
  auto button = std::make_shared<Button>(Rect(200, 0, 50, 50));
  button->addTarget(ControlEvent::TouchUpInside, [&](Control&) { rows->log.push_back("button"); });
  row3->contentView()->addSubview(button);
  auto tapped = std::make_shared<View>(Rect(0, 0, 100, 50));
  auto tap = std::make_shared<TapGestureRecognizer>();
  tap->addTarget([&](GestureRecognizer&) { rows->log.push_back("gesture"); });
  tapped->addGestureRecognizer(tap);
  row3->contentView()->addSubview(tapped);
  // Row 3 spans y 150 to 200; x 210 falls in the button (200 to 250) and x 20 in the gesture view
  // (0 to 100).
  table->tapRowAtPoint({210, 160});
  table->tapRowAtPoint({20, 160});
  // The button's tap selects nothing, while the recogniser's tap still lets row 3 be selected.
  EXPECT_EQ(rows->log, (std::vector<std::string>{"button", "gesture", "deselect 0", "select 3"}));

  // A view laid over the rows (a sheet on the table) takes the tap; the row under it stays unselected.
  rows->log.clear();
  auto sheet = std::make_shared<View>(Rect(0, 0, 320, 480));
  auto sheetTap = std::make_shared<TapGestureRecognizer>();
  sheetTap->addTarget([&](GestureRecognizer&) { rows->log.push_back("sheet"); });
  sheet->addGestureRecognizer(sheetTap);
  table->addSubview(sheet);
  // The sheet covers the table from y 0 to 480, so this point hits it rather than row 2.
  table->tapRowAtPoint({20, 110});
  EXPECT_EQ(rows->log, (std::vector<std::string>{"sheet"}));
  sheet->removeFromSuperview();

  rows->log.clear();
  // With selection off, a tap logs neither a select nor a deselect.
  table->allowsSelection = false;
  table->tapRow({0, 1});
  EXPECT_TRUE(rows->log.empty());
}

TEST_F(TableTest, InsertAndDeleteMoveVisibleCellsWithoutAskingForThemAgain) {
  rows->count = 10;
  auto second = table->cellForRowAtIndexPath({0, 1});
  rows->requested.clear();

  // The data source count changes before insertRows so the two agree when the table checks.
  rows->count = 11;
  table->insertRows({{0, 0}});
  // The old row-1 cell moves to row 2 and only the new row 0 is requested.
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 2}), second);
  EXPECT_EQ(rows->requested, (std::vector<int>{0}));

  rows->count = 9;
  rows->requested.clear();
  rows->ended.clear();
  // Deleting the new row 0 and the old row 0 brings the cell of the old row 1 to index 0.
  table->deleteRows({{0, 0}, {0, 1}});
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 0}), second);
  EXPECT_EQ(rows->ended.size(), 2u);  // the two deleted rows
  EXPECT_EQ(visibleRows(), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(TableTest, SectionsHeadersAndTheTableHeaderTakeTheirSpace) {
  rows->sections = 2;
  rows->count = 2;
  table->sectionHeaderHeight = 20;
  auto header = std::make_shared<View>(Rect(0, 0, 1, 30));
  table->setTableHeaderView(header);
  // The 30-point table header plus the 20-point section header place the first row at 50.
  EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).y(), 50);
  // Section 0 ends at 50 + 2 × 50 = 150, and the second section header adds 20.
  EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}).y(), 170);
  EXPECT_EQ(header->frame().width(), 320);
  auto label = std::dynamic_pointer_cast<Label>(table->headerViewForSection(1));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "section 1");
  // The last section ends at 170 + 2 × 50 = 270.
  EXPECT_EQ(table->contentSize().height, 270);

  table->scrollToRowAtIndexPath({1, 1}, TableViewScrollPosition::Bottom, false);
  // Row (1, 1) spans 220 to 270; aligning its bottom with the 200-point view gives 270 - 200 = 70.
  EXPECT_EQ(table->contentOffset().y, 70);
}

}  // namespace
