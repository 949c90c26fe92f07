#pragma once
// Steps a person takes that need more than a tap on a known view, made with the event generator: a
// table's row brought into view and touched, a button of the alert showing, a leftward swipe across a
// view (a table row's actions) and a wheel of a picker turned by drags.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/ui/Alert.h"
#include "platform/ui/Picker.h"
#include "platform/ui/TableView.h"
#include "support/Touch.h"

namespace testsupport {

// Row `row` of `table` scrolled into view and touched where a person touches it: the middle of the
// part of it that shows.
inline ::testing::AssertionResult tapRow(EventGenerator& touch, ui::TableView& table, int row,
                                         int section = 0) {
  const ui::IndexPath ip{section, row};
  table.scrollToRowAtIndexPath(ip, ui::TableViewScrollPosition::None, false);
  table.layoutIfNeeded();
  auto cell = table.cellForRowAtIndexPath(ip);
  if (!cell) return ::testing::AssertionFailure() << "row " << row << " shows no cell";
  return touch.tap(cell);
}

// A touch on button `index` of the alert on top (numbered as clickButtonAtIndex numbers them).
inline ::testing::AssertionResult tapAlertButton(EventGenerator& touch, int index) {
  auto alert = ui::AlertView::topAlert();
  if (!alert) return ::testing::AssertionFailure() << "no alert shows";
  const auto& buttons = alert->buttonViews();
  if (index < 0 || static_cast<size_t>(index) >= buttons.size())
    return ::testing::AssertionFailure() << "the alert has no button " << index;
  return touch.tap(buttons[static_cast<size_t>(index)]);
}

// A finger laid on the part of `v` a person can reach and drawn leftward across it.
inline ::testing::AssertionResult swipeLeft(EventGenerator& touch, ui::View& v) {
  ui::Point at;
  if (auto r = touch.reach(v, &at); !r) return r;
  const ui::Rect seen = touch.visibleRect(v);
  const double from = std::max(at.x, seen.maxX() - 10);
  return touch.drag({from, at.y}, {std::max(seen.x() + 1, from - 150), at.y});
}

// Turns wheel `component` of `picker` to `row` by dragging it up or down, a few rows a drag, as a
// person does; fails when the wheel cannot be reached or stops elsewhere.
inline ::testing::AssertionResult turnWheel(EventGenerator& touch, ui::PickerView& picker, int component,
                                            int row) {
  for (int guard = 0; guard < 1000; ++guard) {
    const int sel = picker.selectedRowInComponent(component);
    if (sel < 0) return ::testing::AssertionFailure() << "wheel " << component << " has no rows";
    if (sel == row) return ::testing::AssertionSuccess();
    ui::View* shown = nullptr;
    for (const auto& v : picker.visibleRowViews(component))
      if (v->alpha() >= 1) shown = v.get();
    if (!shown) return ::testing::AssertionFailure() << "wheel " << component << " shows no selected row";
    ui::Point at;
    if (auto r = touch.reach(*shown, &at); !r) return r;
    const double rowH = shown->bounds().height();
    const int step = std::clamp(row - sel, -3, 3);
    if (auto r = touch.drag(at, {at.x, at.y - step * rowH}); !r) return r;
    if (picker.selectedRowInComponent(component) == sel)
      return ::testing::AssertionFailure() << "a drag on wheel " << component << " did not turn it";
  }
  return ::testing::AssertionFailure() << "wheel " << component << " never came to row " << row;
}

}  // namespace testsupport
