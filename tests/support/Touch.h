#pragma once
// The event generator for GoogleTest: the same touches as ui::EventGenerator, answered as assertion
// results, so that EXPECT_TRUE(touch().tap(button)) prints which view took the touch instead.

#include <algorithm>
#include <memory>
#include <string_view>

#include <gtest/gtest.h>

#include "platform/ui/EventGenerator.h"

namespace testsupport {

class EventGenerator : public ui::EventGenerator {
 public:
  using ui::EventGenerator::EventGenerator;

  static ::testing::AssertionResult check(const ui::TouchResult& r) {
    if (r) return ::testing::AssertionSuccess() << r.message;
    return ::testing::AssertionFailure() << r.message;
  }
  ::testing::AssertionResult tap(ui::View& v) { return check(ui::EventGenerator::tap(v)); }
  ::testing::AssertionResult tap(ui::View* v) {
    if (!v) return ::testing::AssertionFailure() << "no view to tap";
    return tap(*v);
  }
  ::testing::AssertionResult tap(const std::shared_ptr<ui::View>& v) {
    return check(ui::EventGenerator::tap(v));
  }
  template <class T>
  ::testing::AssertionResult tap(const std::shared_ptr<T>& v) {
    return tap(std::static_pointer_cast<ui::View>(v));
  }
  ::testing::AssertionResult tapAt(ui::Point p) { return check(ui::EventGenerator::tapAt(p)); }
  ::testing::AssertionResult drag(ui::Point from, ui::Point to, int steps = 10,
                                  double stepSeconds = 1.0 / 60) {
    return check(ui::EventGenerator::drag(from, to, steps, stepSeconds));
  }
  ::testing::AssertionResult swipeBack() { return check(ui::EventGenerator::swipeBack()); }
  // A leftward swipe across the middle of `v` (a table row: it opens the row's actions), starting on
  // the part of it a person can reach; fails like tap() when nothing of it can be touched.
  ::testing::AssertionResult swipeLeft(ui::View& v) {
    ui::Point at;
    if (auto r = ui::EventGenerator::reach(v, &at); !r) return check(r);
    const ui::Rect seen = visibleRect(v);
    return drag({seen.maxX() - 8, at.y}, {std::max(seen.minX() + 8, seen.maxX() - 240), at.y});
  }
  template <class T>
  ::testing::AssertionResult swipeLeft(const std::shared_ptr<T>& v) {
    if (!v) return ::testing::AssertionFailure() << "no view to swipe";
    return swipeLeft(static_cast<ui::View&>(*v));
  }
  ::testing::AssertionResult typeText(std::string_view text) {
    return check(ui::EventGenerator::typeText(text));
  }
  ::testing::AssertionResult reach(ui::View& v, ui::Point* at = nullptr) {
    return check(ui::EventGenerator::reach(v, at));
  }
};

}  // namespace testsupport
