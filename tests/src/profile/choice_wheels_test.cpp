// The choice sheet's wheels as a person sees and touches them: the sex wheel and the two area wheels
// stand in the middle of the sheet with a band on the chosen row, a touch on the row below the band
// turns a wheel, and a touch beside the wheels turns none.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/Picker.h"
#include "platform/ui/TableView.h"
#include "src/profile/MyDateTableViewController.h"
#include "src/profile/PickerChoiceView.h"
#include "support/Fixture.h"

namespace velmor {
namespace {

using base::Json;

const Json kAreas = {
    {"status", "1"},
    {"areaList",
     {{{"areaId", 1},
       {"areaName", "浙江"},
       {"cityList", {{{"areaId", 11}, {"areaName", "杭州"}}, {{"areaId", 12}, {"areaName", "宁波"}}}}},
      {{"areaId", 2}, {"areaName", "四川"}, {"cityList", {{{"areaId", 21}, {"areaName", "成都"}}}}}}}};

class ChoiceWheelsTest : public testsupport::ScreenTest {
 protected:
  // The sheet of my profile's row `row`, opened by a touch on the row.
  PickerChoiceView* openSheet(int row) {
    signIn("7");
    page = open<MyDateTableViewController>("MyDate");
    server->respondJsonTo("getUserById", {{"status", "1"}, {"user", {{"nick_name", "小明"}}}});
    advance(1);
    auto& table = *page->tableView();
    table.scrollToRowAtIndexPath({0, row}, ui::TableViewScrollPosition::Middle, false);
    table.layoutIfNeeded();
    EXPECT_TRUE(touch().tap(table.cellForRowAtIndexPath({0, row})));
    advance(PickerChoiceView::kSlideDuration);
    auto found = page->view()->descendants<PickerChoiceView>();
    return found.empty() ? nullptr : found.front();
  }
  // Where the wheels and the band lines of `picker` show, in the window's coordinates.
  ui::Rect wheelsSpan(ui::PickerView& picker) {
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (int c = 0; c < picker.numberOfComponents(); ++c)
      for (const auto& v : picker.visibleRowViews(c)) {
        const ui::Rect r = touch().visibleRect(*v);
        if (r.isEmpty()) continue;
        x0 = std::min(x0, r.minX()), y0 = std::min(y0, r.minY());
        x1 = std::max(x1, r.maxX()), y1 = std::max(y1, r.maxY());
      }
    return x1 > x0 ? ui::Rect(x0, y0, x1 - x0, y1 - y0) : ui::Rect();
  }
  std::vector<ui::Rect> bandLines(ui::PickerView& picker) {
    std::vector<ui::Rect> out;
    for (auto* v : picker.descendants<ui::View>())
      if (v->accessibilityIdentifier() == "selectionBand") out.push_back(touch().visibleRect(*v));
    return out;
  }
  std::shared_ptr<MyDateTableViewController> page;
};

TEST_F(ChoiceWheelsTest, WheelsStandInTheMiddleWithABandOnTheChosenRow) {
  const struct {
    const char* what;
    int row;
    int wheels;
    double wheelWidth;
  } cases[] = {{"sex", 5, 1, 110}, {"area", 9, 2, 150}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto* sheet = openSheet(c.row);
    ASSERT_NE(sheet, nullptr);
    if (c.wheels == 2) server->respondJsonTo("queryAreaList", kAreas);
    auto& picker = *sheet->pickerV;
    ASSERT_EQ(picker.numberOfComponents(), c.wheels);
    const ui::Rect shown = touch().visibleRect(picker);
    const ui::Rect span = wheelsSpan(picker);
    EXPECT_NEAR(span.midX(), shown.midX(), 0.5);
    EXPECT_NEAR(span.width(), c.wheels * c.wheelWidth, 0.5);

    // A band of two lines per wheel across the wheel, one at each edge of the chosen row.
    const auto lines = bandLines(picker);
    ASSERT_EQ(lines.size(), 2u * c.wheels);
    for (const auto& l : lines) {
      EXPECT_NEAR(l.width(), c.wheelWidth, 0.5);
      EXPECT_NEAR(std::abs(l.midY() - shown.midY()), 25, 1);
    }

    // A touch beside the wheels turns nothing; one on the row below the band turns the wheel.
    const int before = picker.selectedRowInComponent(0);
    ASSERT_TRUE(touch().tapAt({shown.x() + 20, shown.midY() + 50}));
    EXPECT_EQ(picker.selectedRowInComponent(0), before);
    ASSERT_TRUE(touch().tapAt({span.x() + c.wheelWidth / 2, shown.midY() + 50}));
    EXPECT_EQ(picker.selectedRowInComponent(0), before + 1);

    ASSERT_TRUE(touch().tap(sheet->cancelBtn));
    advance(PickerChoiceView::kSlideDuration);
    nav->popViewController(false);
    advance(1);
  }
}

}  // namespace
}  // namespace velmor
