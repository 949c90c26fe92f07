#pragma once
// Steps a person takes that need more than a tap on a known view, in the free-function form the
// end-to-end and shell tests call: each is the event generator's own step (support/Touch.h).

#include <gtest/gtest.h>

#include "platform/ui/Alert.h"
#include "platform/ui/Picker.h"
#include "platform/ui/TableView.h"
#include "support/Touch.h"

namespace testsupport {

// Row `row` of `table` brought into view by a drag and touched.
inline ::testing::AssertionResult tapRow(EventGenerator& touch, ui::TableView& table, int row,
                                         int section = 0) {
  return touch.tapRow(table, row, section);
}

// A touch on button `index` of the alert on top (numbered as clickButtonAtIndex numbers them).
inline ::testing::AssertionResult tapAlertButton(EventGenerator& touch, int index) {
  auto alert = ui::AlertView::topAlert();
  if (!alert) return ::testing::AssertionFailure() << "no alert shows";
  return touch.tapButtonAtIndex(alert, index);
}

// A finger laid on the part of `v` a person can reach and drawn leftward across it.
inline ::testing::AssertionResult swipeLeft(EventGenerator& touch, ui::View& v) { return touch.swipeLeft(v); }

// Wheel `component` of `picker` turned to `row` by dragging it.
inline ::testing::AssertionResult turnWheel(EventGenerator& touch, ui::PickerView& picker, int component,
                                            int row) {
  return touch.turnWheel(picker, component, row);
}

}  // namespace testsupport
