#pragma once
// A font as the screens name it: the system font at a point size, regular or bold.

#include <string>

namespace text {

struct Font {
  double pointSize = 17;
  bool bold = false;
  static Font systemFont(double size) { return {size, false}; }
  static Font boldSystemFont(double size) { return {size, true}; }
  bool operator==(const Font&) const = default;
};

}  // namespace text
