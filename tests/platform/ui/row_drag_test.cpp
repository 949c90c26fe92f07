// A table row dragged sideways by a finger in the window (through the window's touch dispatcher, held
// between moves): the row follows the finger over its actions while the finger moves, and on release
// stays open when more than half of them show, else closes.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/TableView.h"
#include "platform/ui/TouchDispatcher.h"
#include "platform/ui/Window.h"
#include "support/Fixture.h"

namespace {

using namespace ui;

// Rows 50 high; two actions (148 points) on every row but row 3.
struct Rows : TableViewDataSource, TableViewDelegate {
  std::vector<std::string> log;
  int numberOfRowsInSection(TableView&, int) override { return 8; }
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, const IndexPath&) override {
    return t.dequeueReusableCell("row");
  }
  std::vector<TableViewRowAction> editActionsForRowAtIndexPath(TableView&, const IndexPath& ip) override {
    if (ip.row == 3) return {};
    return {{"置顶", Color::rgb(200, 200, 200),
             [this](const IndexPath& r) { log.push_back("top " + std::to_string(r.row)); }},
            {"删除", Color::rgb(255, 59, 48),
             [this](const IndexPath& r) { log.push_back("delete " + std::to_string(r.row)); }}};
  }
  void didSelectRowAtIndexPath(TableView&, const IndexPath& ip) override {
    log.push_back("select " + std::to_string(ip.row));
  }
};

class RowDragTest : public testsupport::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    window = std::make_shared<Window>(Rect(0, 0, 375, 667));
    window->makeKeyAndVisible();
    table = std::make_shared<TableView>(Rect(0, 64, 375, 603));
    table->registerCell<TableViewCell>("row");
    rows = std::make_shared<Rows>();
    table->setDataSource(rows);
    table->setDelegate(rows);
    table->rowHeight = 50;
    window->addSubview(table);
    window->layoutIfNeeded();
  }
  // How far row `row`'s content has slid aside.
  double revealed(int row) {
    auto cell = table->cellForRowAtIndexPath(IndexPath::forRow(row, 0));
    return cell ? -cell->contentView()->frame().x() : -1;
  }
  // A finger on row `row` moved sideways by each of `moves` in turn (from where it landed), the
  // row's reveal read after each move; then lifted where it was.
  std::vector<double> drag(int row, const std::vector<double>& moves) {
    TouchDispatcher d(window);
    const Point from{250, 64 + 50.0 * row + 25};
    std::vector<double> seen;
    d.touchBegan(from);
    for (double dx : moves) {
      advance(1.0 / 60);
      d.touchMoved({from.x + dx, from.y + 1});
      seen.push_back(revealed(row));
    }
    d.touchEnded({from.x + moves.back(), from.y + 1});
    advance(1);
    return seen;
  }
  std::shared_ptr<Window> window;
  std::shared_ptr<TableView> table;
  std::shared_ptr<Rows> rows;
};

TEST_F(RowDragTest, TheRowFollowsTheFingerAndOpensOrClosesByHowFarItWent) {
  // Short of half the actions: it followed, and closes.
  EXPECT_EQ(drag(2, {-20, -40, -60}), (std::vector<double>{20, 40, 60}));
  EXPECT_FALSE(table->rowWithOpenActions());
  EXPECT_EQ(revealed(2), 0);
  EXPECT_TRUE(table->rowActionButtons().empty());

  // Past half: it stays open with both actions showing, and never slides further than they go.
  EXPECT_EQ(drag(2, {-40, -90, -200}), (std::vector<double>{40, 90, 148}));
  EXPECT_EQ(table->rowWithOpenActions(), IndexPath::forRow(2, 0));
  EXPECT_EQ(revealed(2), 148);

  // The open row dragged back to the right follows from where it stood, and closes short of half.
  EXPECT_EQ(drag(2, {30, 100}), (std::vector<double>{118, 48}));
  EXPECT_FALSE(table->rowWithOpenActions());
  EXPECT_EQ(revealed(2), 0);

  // A row without actions does not move; a rightward drag on a closed row opens nothing.
  EXPECT_EQ(drag(3, {-50, -150}), (std::vector<double>{0, 0}));
  EXPECT_EQ(drag(4, {50, 150}), (std::vector<double>{0, 0}));
  EXPECT_FALSE(table->rowWithOpenActions());
  EXPECT_TRUE(rows->log.empty());
}

TEST_F(RowDragTest, AnOpenedRowsActionRunsFromATouchAndAnotherRowsDragClosesIt) {
  drag(1, {-60, -120});
  ASSERT_EQ(table->rowWithOpenActions(), IndexPath::forRow(1, 0));
  drag(5, {-60, -120});
  EXPECT_EQ(table->rowWithOpenActions(), IndexPath::forRow(5, 0));
  EXPECT_EQ(revealed(1), 0);
  ASSERT_EQ(table->rowActionButtons().size(), 2u);
  ASSERT_TRUE(touch().tap(table->rowActionButtons()[1]));
  EXPECT_EQ(rows->log, std::vector<std::string>{"delete 5"});
  EXPECT_EQ(revealed(5), 0);
}

// A drag that starts on a button inside the row (a cover to press) moves the row all the same, and
// the button's press is called off.
TEST_F(RowDragTest, ADragStartingOnAButtonInTheRowMovesTheRow) {
  auto cell = table->cellForRowAtIndexPath(IndexPath::forRow(2, 0));
  ASSERT_TRUE(cell);
  auto cover = std::make_shared<Button>();
  cover->setFrame(Rect(230, 5, 40, 40));
  int pressed = 0;
  cover->addTarget(ControlEvent::TouchUpInside, [&](Control&) { ++pressed; });
  cell->contentView()->addSubview(cover);
  EXPECT_EQ(drag(2, {-40, -90, -200}), (std::vector<double>{40, 90, 148}));
  EXPECT_EQ(table->rowWithOpenActions(), IndexPath::forRow(2, 0));
  EXPECT_EQ(pressed, 0);
  EXPECT_FALSE(cover->isHighlighted());
}

}  // namespace
