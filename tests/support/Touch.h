#pragma once
// The event generator for GoogleTest: the same touches as ui::EventGenerator, answered as assertion
// results, so that EXPECT_TRUE(touch().tap(button)) prints which view took the touch instead.

#include <memory>
#include <string_view>

#include <gtest/gtest.h>

#include "platform/ui/EventGenerator.h"
#include "platform/ui/Picker.h"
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
  ::testing::AssertionResult swipeBack() { return check(ui::EventGenerator::swipeBack()); }
  ::testing::AssertionResult typeText(std::string_view text) {
    return check(ui::EventGenerator::typeText(text));
  }
  ::testing::AssertionResult reach(ui::View& v, ui::Point* at = nullptr) {
    return check(ui::EventGenerator::reach(v, at));
  }
  // A finger drawn up or down wheel `component` of `picker` until `row` lies in its middle, as a
  // person turns it (from the reachable middle of the wheel, a row height per row).
  ::testing::AssertionResult turnWheel(ui::PickerView& picker, int component, int row) {
    const int from = picker.selectedRowInComponent(component);
    if (from < 0) return ::testing::AssertionFailure() << "wheel " << component << " has no rows to turn";
    auto rows = picker.visibleRowViews(component);
    if (rows.empty() || !rows.front())
      return ::testing::AssertionFailure() << "wheel " << component << " shows no rows";
    ui::Point at;
    if (auto r = reach(picker, &at); !r) return r;
    auto root = this->root();
    const ui::Rect column = rows.front()->convertRectToView(rows.front()->bounds(), root.get());
    at.x = column.midX();
    auto d = picker.delegate();
    const double rowHeight = d ? d->rowHeightForComponent(picker, component) : 32;
    return drag(at, {at.x, at.y - (row - from) * rowHeight}, 8);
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
