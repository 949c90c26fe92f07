#pragma once
// Every setting of the rich-text view and its markup parser: font, colours, emoji and icon sizes,
// line spacing and count, underlines and the touch highlight.

#include <memory>

#include "platform/graphics/Geometry.h"
#include "platform/text/Font.h"

namespace velmor {

class CTTextStyleModel {
 public:
  gfx::Color textColor = gfx::Color::black();
  text::Font font = text::Font::systemFont(17);
  double fontSpace = 0;
  gfx::Size faceSize{25, 25};
  double faceOffset = 6;
  gfx::Size tagImgSize{14, 14};
  double lineSpace = 0;
  long numberOfLines = -1;  // negative: all lines
  bool urlUnderLine = false;
  bool emailUnderLine = false;
  bool phoneUnderLine = false;
  double highlightBackgroundRadius = 0;
  gfx::Color highlightBackgroundColor = gfx::Color::white(0.9);
  double highlightBackgroundOffset = 0;
  double highlightBackgroundAdjustHeight = 0;
  bool autoHeight = false;
  gfx::Color atColor = kBlue;
  gfx::Color subjectColor = kBlue;
  gfx::Color keyColor = kBlue;
  gfx::Color urlColor = kBlue;
  gfx::Color emailColor = kBlue;
  gfx::Color phoneColor = kBlue;

  bool isAutoHeight() const { return autoHeight; }

  // The description style of the hot-feed cards (system font 13, line spacing 4) and of the video
  // rows (system font 15, line spacing 1); every caller gets its own copy.
  static std::shared_ptr<CTTextStyleModel> cardStyle();
  static std::shared_ptr<CTTextStyleModel> rowStyle();

  bool operator==(const CTTextStyleModel&) const = default;

 private:
  static constexpr gfx::Color kBlue{0, 0, 1, 1};
};

}  // namespace velmor
