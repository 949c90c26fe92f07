#pragma once
// A thin progress bar: a filled part (progress, 0..1) over a track.

#include "platform/ui/View.h"

namespace ui {

enum class ProgressViewStyle { Default, Bar };

class ProgressView : public View {
 public:
  explicit ProgressView(ProgressViewStyle style = ProgressViewStyle::Default) : style_(style) {}
  explicit ProgressView(const Rect& frame, ProgressViewStyle style = ProgressViewStyle::Default)
      : View(frame), style_(style) {}

  double progress() const { return progress_; }
  // Kept within 0..1; a value that is not a number is ignored.
  void setProgress(double p, bool animated = false);
  ProgressViewStyle style() const { return style_; }
  Color progressTintColor = Color::rgb(0, 122, 255);
  Color trackTintColor = Color::rgb(182, 182, 182);

  bool drawsContent() const override { return true; }
  void drawRect(gfx::DrawContext& c, const Rect& r) override;

 private:
  ProgressViewStyle style_;
  double progress_ = 0;
};

}  // namespace ui
