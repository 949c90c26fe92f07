#pragma once
// The loading and toast overlay: a view that covers its host view and shows a box with a spinner and
// a label, a label alone, or a custom view. It is hidden until show(); hide() fades it out (the
// view is hidden when the fade ends) and, with removeFromSuperViewOnHide, takes it out of the tree.
// Delayed hides run on the main run loop's clock.

#include <memory>
#include <string>

#include "platform/base/RunLoop.h"
#include "platform/ui/Control.h"

namespace ui {

class ProgressHud : public View {
 public:
  enum class Mode { Indeterminate, Text, CustomView };
  // Length of the show and hide fades.
  static constexpr double kAnimationDuration = 0.3;

  ProgressHud();
  ~ProgressHud() override;

  // A new overlay over `view`, shown. Its size follows the host's bounds.
  static std::shared_ptr<ProgressHud> showHUDAddedTo(View& view, bool animated);
  // The newest overlay directly on `view`, or nullptr.
  static ProgressHud* HUDForView(View& view);
  // Hides the newest overlay on `view`; false when there is none.
  static bool hideHUDForView(View& view, bool animated);

  Mode mode() const { return mode_; }
  void setMode(Mode m);
  const std::string& labelText() const { return label_->text(); }
  void setLabelText(std::string text);
  // Space between the box's edge and its content.
  double margin() const { return margin_; }
  void setMargin(double m);
  // Shift of the box from the centre of the overlay, downwards when positive.
  double yOffset() const { return yOffset_; }
  void setYOffset(double y);
  // The overlay's own colour: the box behind the spinner and label.
  Color color() const { return color_; }
  void setColor(Color c);
  // Dims the whole area under the overlay.
  bool dimBackground() const { return dim_; }
  void setDimBackground(bool d);
  bool removeFromSuperViewOnHide = false;
  // Shown in CustomView mode.
  std::shared_ptr<View> customView() const { return custom_; }
  void setCustomView(std::shared_ptr<View> v);
  // Touches under the overlay are blocked unless this is turned off.
  void setBlocksTouches(bool b) { setUserInteractionEnabled(b); }
  bool blocksTouches() const { return userInteractionEnabled(); }

  void show(bool animated);
  void hide(bool animated);
  // Hides after `delay` seconds of the main loop's clock; a later show() cancels it.
  void hide(bool animated, double delay);
  // True from show() until hide() (also while the fade-out runs, the overlay counts as hidden).
  bool isVisible() const { return visible_; }

  // The parts, for tests and the renderer.
  View& box() const { return *box_; }
  Label& label() const { return *label_; }
  View& spinner() const { return *spinner_; }

  void layoutSubviews() override;
  void didMoveToSuperview() override;

 private:
  void relayout();
  void finishHide(uint64_t generation);

  Mode mode_ = Mode::Indeterminate;
  double margin_ = 20;
  double yOffset_ = 0;
  Color color_ = Color::black().withAlpha(0.8);
  bool dim_ = false;
  bool visible_ = false;
  uint64_t generation_ = 0;
  std::shared_ptr<View> box_;
  std::shared_ptr<Label> label_;
  std::shared_ptr<View> spinner_;
  std::shared_ptr<View> custom_;
  base::TimerRef delayedHide_;
};

}  // namespace ui
