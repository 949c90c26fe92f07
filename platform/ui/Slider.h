#pragma once
// A horizontal slider: a value between a minimum and a maximum, a thumb and two track tints.
// Tests and the shell drive it as a finger does: beginTracking, trackTo, endTracking.

#include <map>

#include "platform/ui/Control.h"

namespace ui {

class Slider : public Control {
 public:
  using Control::Control;

  double value() const { return value_; }
  // Kept within minimum..maximum; a value that is not a number is ignored. Sends no event.
  void setValue(double v, bool animated = false);
  double minimumValue() const { return min_; }
  double maximumValue() const { return max_; }
  void setMinimumValue(double v);
  void setMaximumValue(double v);
  // Continuous: ValueChanged while the finger moves; otherwise once, when it lifts.
  void setContinuous(bool c) { continuous_ = c; }

  void setThumbImage(gfx::ImageRef img, unsigned state = StateNormal) { thumbs_[state] = std::move(img); }
  gfx::ImageRef thumbImage(unsigned state = StateNormal) const;
  gfx::ImageRef currentThumbImage() const { return thumbImage(state()); }
  Color minimumTrackTintColor = Color::rgb(0, 122, 255);
  Color maximumTrackTintColor = Color::rgb(182, 182, 182);

  // The value under a point of the track, in the slider's own coordinates.
  double valueForLocation(Point p) const;
  // A finger on the slider: touch down, moves, and the lift inside or outside.
  void beginTracking();
  void trackTo(double v);
  void endTracking(bool inside = true);

  bool drawsContent() const override { return true; }
  // The track, filled up to the thumb, and the thumb (its image, or a white disc).
  void drawRect(gfx::DrawContext& c, const Rect& r) override;

 private:
  double value_ = 0, min_ = 0, max_ = 1;
  bool continuous_ = true;
  bool tracking_ = false;
  bool changedWhileTracking_ = false;
  std::map<unsigned, gfx::ImageRef> thumbs_;
};

}  // namespace ui
