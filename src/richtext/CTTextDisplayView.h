#pragma once
// The view that shows a description with its markup rendered: lines at a fixed pitch, emoji and tag
// icons in the parser's placeholders, a highlight under a touched span, and the tapped span reported
// to the delegate as {"key", "value"}.
//
// Geometry follows the drawing frame of the original text system: origin at the view's bottom-left,
// y growing upwards; keyRectDict and keyAttributeDict hold rectangles in that frame. Touch points are
// given in the view's own (top-left) coordinates.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/RunLoop.h"
#include "platform/text/AttributedString.h"
#include "platform/ui/Responder.h"
#include "platform/ui/View.h"

namespace velmor {

class CTTextDisplayView;
class CTTextStyleModel;

// {"key": one of "#", "$", "@", "E", "U", "P", "T"; "value": the span's value}
using CTTextTapInfo = std::map<std::string, std::string>;

class CTTextDisplayViewDelegate {
 public:
  virtual ~CTTextDisplayViewDelegate() = default;
  // Optional: a span was tapped.
  virtual void ct_textDisplayView(CTTextDisplayView& view, const CTTextTapInfo& obj) {
    (void)view;
    (void)obj;
  }
};

class CTTextDisplayView : public ui::View, public ui::Responder {
 public:
  explicit CTTextDisplayView(const gfx::Rect& frame = {});

  // None (nullopt) draws nothing.
  const std::optional<std::string>& text() const { return text_; }
  void setText(std::optional<std::string> text);

  const std::shared_ptr<CTTextStyleModel>& styleModel() const { return styleModel_; }
  // Arms the height fit from the model's autoHeight; does not redraw. A null model is taken as the
  // defaults.
  void setStyleModel(std::shared_ptr<CTTextStyleModel> styleModel);

  void setDelegate(std::weak_ptr<CTTextDisplayViewDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<CTTextDisplayViewDelegate> delegate() const { return delegate_.lock(); }

  // The text with the style's base attributes over its whole length, before parsing.
  static text::AttributedString createAttributedStringWithText(const std::string& text,
                                                               const CTTextStyleModel& styleModel);
  // The height `text` needs within `rectSize`: lines x (line height + lineSpace) + lineSpace,
  // rounded; 0 for none. numberOfLines of 0 or more is taken as the line count.
  static double getRowHeightWithText(const std::optional<std::string>& text, gfx::Size rectSize,
                                     const CTTextStyleModel& styleModel);

  // Touches, in the view's coordinates. A touch sets the user default click_title to "1" when it
  // begins and back to "" when it ends or is cancelled; the end reports at most one span.
  void touchesBegan(gfx::Point p);
  void touchesMoved(gfx::Point p);
  void touchesEnded(gfx::Point p);
  void touchesCancelled();

  // The platform's touch delivery (ui::deliverTap) calls these.
  ui::View& responderView() override { return *this; }
  bool handlesTouches() const override { return true; }
  void touchBegan(gfx::Point p) override { touchesBegan(p); }
  void touchMoved(gfx::Point p) override { touchesMoved(p); }
  void touchEnded(gfx::Point p) override { touchesEnded(p); }
  void touchCancelled() override { touchesCancelled(); }

  bool drawsContent() const override { return true; }
  void drawRect(gfx::DrawContext& context, const gfx::Rect& dirty) override;

  // Hit areas and highlight shapes of the tappable spans by identity, in the drawing frame, as of the
  // last draw (or touch, which brings them up to date first).
  const std::map<std::string, gfx::Rect>& keyRectDict() const { return keyRectDict_; }
  const std::map<std::string, std::vector<gfx::Rect>>& keyAttributeDict() const { return keyAttributeDict_; }
  const std::optional<std::string>& currentKey() const { return currentKey_; }
  const std::optional<std::vector<gfx::Rect>>& currentKeyRectArray() const { return currentKeyRectArray_; }

 private:
  void initData();
  // Lays the text out and rebuilds the span tables; draws as well when given a context.
  void render(gfx::DrawContext* context);
  // The span whose hit area holds `p` (drawing frame); one at most.
  std::optional<std::string> spanAt(gfx::Point p) const;
  gfx::Point toDrawingFrame(gfx::Point p) const { return {p.x, bounds().height() - p.y}; }
  void startHeightFit(size_t lines, double lineHeight, double lineSpace);

  std::optional<std::string> text_;
  std::shared_ptr<CTTextStyleModel> styleModel_;
  std::weak_ptr<CTTextDisplayViewDelegate> delegate_;
  std::map<std::string, gfx::Rect> keyRectDict_;
  std::map<std::string, std::vector<gfx::Rect>> keyAttributeDict_;
  std::map<std::string, std::string> keyValues_;  // identity -> the value a tap reports
  std::optional<std::string> currentKey_;
  std::optional<std::vector<gfx::Rect>> currentKeyRectArray_;
  bool private_autoHeight_ = false;
  bool private_need_calc_height_ = false;
  base::TimerRef heightFit_;
};

}  // namespace velmor
