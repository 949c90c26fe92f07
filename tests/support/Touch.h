#pragma once
// The event generator for GoogleTest: the same touches as ui::EventGenerator, answered as assertion
// results, so that EXPECT_TRUE(touch().tap(button)) prints which view took the touch instead.

#include <algorithm>
#include <memory>
#include <string_view>

#include <gtest/gtest.h>

#include "platform/ui/Alert.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/EventGenerator.h"
#include "platform/ui/Picker.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Window.h"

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
  ::testing::AssertionResult drag(ui::View& on, ui::Point by, int steps = 10, double stepSeconds = 1.0 / 60) {
    return check(ui::EventGenerator::drag(on, by, steps, stepSeconds));
  }
  template <class T>
  ::testing::AssertionResult drag(const std::shared_ptr<T>& on, ui::Point by, int steps = 10,
                                  double stepSeconds = 1.0 / 60) {
    if (!on) return ::testing::AssertionFailure() << "no view to drag on";
    return drag(*on, by, steps, stepSeconds);
  }
  ::testing::AssertionResult swipeBack() { return check(ui::EventGenerator::swipeBack()); }
  // A held finger: press, then move and lift (the clock runs between them as the test advances it).
  ::testing::AssertionResult press(ui::View& on, ui::Point local) {
    return check(ui::EventGenerator::press(on, local));
  }
  ::testing::AssertionResult move(ui::Point to) { return check(ui::EventGenerator::move(to)); }
  ::testing::AssertionResult lift() { return check(ui::EventGenerator::lift()); }
  // Rows and items chosen by touching them (scrolled into view by a drag first).
  ::testing::AssertionResult tapRow(ui::TableView& t, const ui::IndexPath& ip) {
    return check(ui::EventGenerator::tapRow(t, ip));
  }
  ::testing::AssertionResult tapRow(ui::TableView& t, int row, int section = 0) {
    return tapRow(t, ui::IndexPath::forRow(row, section));
  }
  ::testing::AssertionResult tapItem(ui::CollectionView& c, const ui::IndexPath& ip) {
    return check(ui::EventGenerator::tapItem(c, ip));
  }
  ::testing::AssertionResult tapItem(ui::CollectionView& c, int item, int section = 0) {
    return tapItem(c, ui::IndexPath::forItem(item, section));
  }
  ::testing::AssertionResult swipeRow(ui::TableView& t, const ui::IndexPath& ip) {
    return check(ui::EventGenerator::swipeRow(t, ip));
  }
  ::testing::AssertionResult swipeRow(ui::TableView& t, int row, int section = 0) {
    return swipeRow(t, ui::IndexPath::forRow(row, section));
  }
  ::testing::AssertionResult scrollToShow(ui::ScrollView& s, ui::Rect rect) {
    return check(ui::EventGenerator::scrollToShow(s, rect));
  }
  ::testing::AssertionResult turnWheel(ui::PickerView& p, int component, int row) {
    return check(ui::EventGenerator::turnWheel(p, component, row));
  }
  // An alert's or a sheet's button by its index (as clickButtonAtIndex numbers them), touched.
  ::testing::AssertionResult tapButtonAtIndex(ui::ButtonPanel& panel, int index) {
    const auto& buttons = panel.buttonViews();
    if (index < 0 || static_cast<size_t>(index) >= buttons.size() || !buttons[static_cast<size_t>(index)])
      return ::testing::AssertionFailure() << "the panel \"" << panel.title() << "\" shows no button " << index;
    return tap(buttons[static_cast<size_t>(index)]);
  }
  template <class T>
  ::testing::AssertionResult tapButtonAtIndex(const std::shared_ptr<T>& panel, int index) {
    if (!panel) return ::testing::AssertionFailure() << "no panel shows to touch button " << index << " of";
    return tapButtonAtIndex(static_cast<ui::ButtonPanel&>(*panel), index);
  }
  // The one button or label titled so that a person can reach (an alert's, a sheet's), touched.
  ::testing::AssertionResult tapTitled(std::string_view title) {
    return check(ui::EventGenerator::tapTitled(title));
  }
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

// The keyboard as the desktop shell hosts it: a window over the screen's lower part holding the first
// responder's accessory bar above its input view (the emoji keyboard, say), touched through its own
// hit testing. show() places what the keyboard holds now; call it again after the keyboard changed.
class KeyboardTouch {
 public:
  KeyboardTouch()
      : window_(std::make_shared<ui::Window>(ui::Rect())),
        touch_(std::make_unique<EventGenerator>(window_)) {}
  ::testing::AssertionResult show() {
    auto* input = dynamic_cast<ui::TextInput*>(ui::Responder::current());
    const ui::Rect frame = ui::Responder::keyboardFrame();
    if (!input || frame.isEmpty()) return ::testing::AssertionFailure() << "no keyboard is up";
    window_ = std::make_shared<ui::Window>(frame);
    double y = 0;
    if (auto accessory = input->inputAccessoryView()) {
      accessory->removeFromSuperview();
      accessory->setFrame(ui::Rect(0, 0, frame.width(), accessory->frame().height()));
      y = accessory->frame().height();
    }
    if (auto keys = input->inputView()) {
      keys->removeFromSuperview();
      keys->setFrame(ui::Rect(0, y, keys->frame().width(), keys->frame().height()));
      window_->addSubview(keys);
    }
    if (auto accessory = input->inputAccessoryView()) window_->addSubview(accessory);
    touch_ = std::make_unique<EventGenerator>(window_);
    return ::testing::AssertionSuccess();
  }
  // Touches on the keyboard, in its window's coordinates.
  EventGenerator& touch() { return *touch_; }
  const std::shared_ptr<ui::Window>& window() const { return window_; }

 private:
  std::shared_ptr<ui::Window> window_;
  std::unique_ptr<EventGenerator> touch_;
};

}  // namespace testsupport
