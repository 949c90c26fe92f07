// Help: which rows of the list open a topic, and the topic page's text and box height.
#include <filesystem>
#include <fstream>

#include "src/settings/HelpTopics.h"
#include "src/settings/UsageDetailViewController.h"
#include "src/settings/UsageMethodsTableViewController.h"
#include "src/ui/ToolClassController.h"
#include "tests/src/settings/settings_fixture.h"

namespace velmor::testing {
namespace {

class HelpTest : public SettingsFixture {
 protected:
  void SetUp() override {
    SettingsFixture::SetUp();
    list = open<UsageMethodsTableViewController>("UsageMethods");
  }
  // Touches a row (one of no height cannot be touched); the opened topic, or nullptr.
  std::shared_ptr<UsageDetailViewController> select(int row) {
    auto& table = *list->tableView();
    // A row whose rect has zero height must refuse the tap and any other row must take it; the
    // tap's result is compared with that, so a hidden row that still reacts fails here.
    const bool shown = table.rectForRowAtIndexPath(ui::IndexPath::forRow(row, 0)).height() > 0;
    EXPECT_EQ(bool(touch().tapRow(table, row)), shown) << row;
    // The fixture's root plus the list make a depth of 2, so a third controller means the row
    // pushed a topic.
    if (depth() < 3) return nullptr;
    auto detail = std::dynamic_pointer_cast<UsageDetailViewController>(nav->viewControllers().back());
    // Popping without animation puts the list back on top for the next row, while the returned
    // pointer keeps the topic page alive for the checks.
    nav->popViewController(false);
    return detail;
  }
  std::shared_ptr<UsageMethodsTableViewController> list;
};

// Rows 2, 4, …, 22 are eleven even rows, and dropping row 8 leaves ten that open a topic.
TEST_F(HelpTest, EvenRowsTwoToTwentyTwoLessEightOpenTheirTopic) {
  // More than 22 rows are needed so the loop also reaches rows past the last topic row, which must
  // open nothing.
  ASSERT_GT(list->tableView()->numberOfRowsInSection(0), 22);
  for (int row = 0; row < list->tableView()->numberOfRowsInSection(0); ++row) {
    SCOPED_TRACE(row);
    const bool topic = row >= 2 && row <= 22 && row % 2 == 0 && row != 8;
    auto detail = select(row);
    ASSERT_EQ(detail != nullptr, topic);
    if (!detail) continue;
    EXPECT_EQ(detail->storyboardIdentifier(), "UsageDetail");
    // lb_num carries the tapped row to the topic page, and helpTopic is looked up by that same
    // row.
    EXPECT_EQ(detail->lb_num, row);
    ASSERT_NE(helpTopic(row), nullptr);
    EXPECT_EQ(detail->title(), helpTopic(row)->title);
    EXPECT_EQ(detail->content_Lb->text(), helpTopic(row)->text);
  }
  auto a = select(18);
  auto b = select(20);
  EXPECT_EQ(a->title(), "如何收藏我喜欢的视频");
  EXPECT_EQ(b->title(), "如何保存视频");
  // Rows 18 and 20 have different titles but exactly the same body text.
  EXPECT_EQ(a->content_Lb->text(), b->content_Lb->text());
  EXPECT_EQ(select(22)->content_Lb->text(),
            "进入自己的个人空间，点击视频右下角的【⋯】按钮就可以选择删除该视频哦。");
}

TEST_F(HelpTest, TopicTextIsSpacedAndItsBoxHoldsTheSpacedLines) {
  // This tap is not followed by a pop, so the topic page stays on top and keeps its laid-out
  // frames.
  ASSERT_TRUE(touch().tapRow(*list->tableView(), 10));
  auto detail = std::dynamic_pointer_cast<UsageDetailViewController>(nav->viewControllers().back());
  ASSERT_NE(detail, nullptr);
  const std::string& text = detail->content_Lb->text();
  EXPECT_EQ(text, helpTopic(10)->text);
  EXPECT_EQ(detail->content_Lb->lineSpacing(), 10);
  EXPECT_EQ(detail->content_Lb->textColor(), gfx::Color::rgb(98, 98, 98));
  // The width is the 375-point screen less 16, the height is left open at 10000, and 17 is the
  // font size.
  const double measured = ToolClassController::setTitle(text, {375 - 16, 10000}, 17);
  EXPECT_GT(measured, 40);  // several lines
  // The label fits the spaced lines, and the white box holds the label with 20 points above and below:
  // measured without the spacing, the last lines hung below it.
  const double label = detail->content_Lb->frame().height();
  EXPECT_GT(label, measured);
  EXPECT_EQ(detail->heigth_contans, label + 40);
  EXPECT_EQ(detail->content_view->frame().height(), label + 40);
  // The label's bottom edge must also fall inside the box's bounds, not only the heights add up.
  EXPECT_LE(detail->content_Lb->frame().maxY(), detail->content_view->bounds().height());
}

TEST_F(HelpTest, AnUnknownTopicKeepsTheLabelsOwnText) {
  auto detail = ui::Storyboard("Mine").instantiateAs<UsageDetailViewController>("UsageDetail");
  // lb_num is set by key before the view loads; row 8 has no topic entry.
  detail->setValue("lb_num", base::Value(base::Json(8)));
  // Loading the view first makes content_Lb exist, so the text set on the next line is in place
  // before the push.
  detail->view();
  detail->content_Lb->setText("说明");
  nav->pushViewController(detail, false);
  EXPECT_EQ(detail->content_Lb->text(), "说明");
  EXPECT_EQ(detail->heigth_contans, detail->content_Lb->frame().height() + 40);
}

// The entries that are dropped each fail at least one of these: being an object, having a numeric
// row, a title, or a text.
TEST_F(HelpTest, TopicsFileThatIsMissingOrOddGivesOnlyTheGoodEntries) {
  testsupport::TempDir dir;
  EXPECT_TRUE(readHelpTopics(dir.path() / "none.json").empty());
  const auto write = [&](const std::string& body) {
    // The temporary stream is flushed and closed at the end of this statement, before
    // readHelpTopics opens the file.
    std::ofstream(dir.path() / "t.json", std::ios::binary) << body;
    return readHelpTopics(dir.path() / "t.json");
  };
  EXPECT_TRUE(write("{not json").empty());
  EXPECT_TRUE(write(R"({"row":2})").empty());
  auto topics = write(R"([{"row":2,"title":"a","text":"b"},{"row":"x","text":"c"},7,{"row":4,"title":"d"}])");
  ASSERT_EQ(topics.size(), 1u);
  EXPECT_EQ(topics[0].row, 2);
  EXPECT_EQ(topics[0].text, "b");
}

}  // namespace
}  // namespace velmor::testing
