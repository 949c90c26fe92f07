/*
 * Declares a view that draws a spinner. Only the animating_ flag and visibility change when it
 * starts or stops, and hidesWhenStopped_ decides whether stopping hides it.
 */
#pragma once
// A spinning activity indicator. Stopped at first; hidden while stopped unless told otherwise.

#include "platform/ui/View.h"

namespace ui {

enum class ActivityIndicatorStyle { WhiteLarge, White, Gray };

class ActivityIndicator : public View {
 public:
  explicit ActivityIndicator(ActivityIndicatorStyle style = ActivityIndicatorStyle::White);
  explicit ActivityIndicator(const Rect& frame, ActivityIndicatorStyle style = ActivityIndicatorStyle::White);

  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }
  void setHidesWhenStopped(bool h);
  ActivityIndicatorStyle style() const { return style_; }
  // Asks for no redraw; the new style shows at the next display.
  void setStyle(ActivityIndicatorStyle s) { style_ = s; }
  // Spokes' colour; under Gray, the default white is drawn as a mid gray instead.
  Color color = Color::whiteColor();

  bool drawsContent() const override { return true; }
  void drawRect(gfx::DrawContext& c, const Rect& r) override;

 private:
  ActivityIndicatorStyle style_;
  bool animating_ = false;
  // Read by stopAnimating, and by setHidesWhenStopped while stopped.
  bool hidesWhenStopped_ = true;
};

}  // namespace ui
