/*
 * Holds the drawing helpers the views share: tail truncation with an ellipsis, horizontal
 * alignment, a label-style text block, a spinner and picture drawing. drawTextBlock builds on
 * truncateTail and alignedX. Every picture drawn through drawPicture is first marked used.
 */
#include "platform/ui/Drawing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/text/TextLayout.h"
#include "platform/ui/Control.h"

namespace ui {

namespace {

constexpr const char* kEllipsis = "\xE2\x80\xA6";  // …

}  // namespace

std::string truncateTail(const std::string& s, const text::Font& font, double width) {
  // Text that fits is returned unchanged, with no ellipsis.
  if (text::measureWidth(s, font) <= width) return s;
  const double ell = text::measureWidth(kEllipsis, font);
  // Code point starts, then a binary search on the cut.
  std::vector<size_t> cuts;
  // A byte starts a code point unless it is a UTF-8 continuation byte (10xxxxxx). For example,
  // "héllo" gives starts 0, 1, 3, 4 and 5.
  for (size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) cuts.push_back(i);
  }
  size_t lo = 0, hi = cuts.size();  // number of code points kept
  while (lo < hi) {
    // lo is the most code points known to fit and hi the most that might. Rounding mid up lets lo
    // = mid always make progress.
    size_t mid = (lo + hi + 1) / 2;
    size_t bytes = mid < cuts.size() ? cuts[mid] : s.size();
    if (text::measureWidth(std::string_view(s).substr(0, bytes), font) + ell <= width)
      lo = mid;
    else
      hi = mid - 1;
  }
  // lo may be 0, which leaves only the ellipsis when not even one code point fits beside it.
  size_t bytes = lo < cuts.size() ? cuts[lo] : s.size();
  // The kept prefix loses its trailing spaces before the ellipsis is added.
  std::string out = s.substr(0, bytes);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out + kEllipsis;
}

double alignedX(TextAlignment a, double width, double lineWidth, double left) {
  switch (a) {
    case TextAlignment::Center:
      return left + (width - lineWidth) / 2;
    case TextAlignment::Right:
      return left + width - lineWidth;
    default:
      return left;
  }
}

void drawTextBlock(gfx::DrawContext& c, const std::string& s, const text::Font& font, gfx::Color color,
                   const gfx::Rect& r, TextAlignment align, int lines, LineBreakMode mode,
                   double lineSpacing) {
  // Empty text, a clear colour or a rect with no width draws nothing.
  if (s.empty() || color.isClear() || r.width() <= 0) return;
  const auto m = text::fontMetrics(font);
  if (lines == 1) {
    std::string line = s;
    if (auto nl = line.find_first_of("\r\n"); nl != std::string::npos) line.resize(nl);
    // Every truncating mode, head and middle included, cuts the tail here. Clip and the wrap modes
    // draw the line uncut.
    if (mode != LineBreakMode::Clip && mode != LineBreakMode::WordWrap && mode != LineBreakMode::CharWrap)
      line = truncateTail(line, font, r.width());
    const double w = text::measureWidth(line, font);
    // The line is centred vertically, and the baseline sits one ascender below its top.
    const double top = r.y() + (r.height() - m.lineHeight) / 2;
    c.drawText(line, font, color, {alignedX(align, r.width(), w, r.x()), top + m.ascender});
    return;
  }
  const auto wrap = mode == LineBreakMode::CharWrap ? text::WrapMode::Grapheme : text::WrapMode::LineBreak;
  auto layout = text::layoutLines(s, {r.width(), 0}, font, lineSpacing, wrap);
  size_t keep = layout.lines.size();
  // A lines value of 0 or less keeps every laid-out line.
  if (lines > 0) keep = std::min(keep, static_cast<size_t>(lines));
  // Only whole lines that fit the height (but always the first).
  while (keep > 1 && layout.lines[keep - 1].top + layout.lines[keep - 1].height > r.height() + 0.5) --keep;
  // keep is 0 only when the layout produced no lines.
  if (keep == 0) return;
  const auto& lastKept = layout.lines[keep - 1];
  const double blockH = lastKept.top + lastKept.height;
  // Only the kept block is centred vertically, not the full text.
  const double top = r.y() + (r.height() - blockH) / 2;
  for (size_t i = 0; i < keep; ++i) {
    const auto& ln = layout.lines[i];
    std::string text = s.substr(ln.utf8.start, ln.utf8.length());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    double w = ln.width;
    // Only the last kept line is cut with an ellipsis, and only when lines were dropped after it.
    if (i + 1 == keep && keep < layout.lines.size()) {
      text = truncateTail(text + kEllipsis + kEllipsis, font, r.width());
      w = text::measureWidth(text, font);
    }
    c.drawText(text, font, color, {alignedX(align, r.width(), w, r.x()), top + ln.baseline});
  }
}

void drawSpinner(gfx::DrawContext& c, const gfx::Rect& r, gfx::Color color) {
  const double cx = r.midX(), cy = r.midY();
  const double radius = std::min(r.width(), r.height()) / 2;
  if (radius <= 0) return;
  // For example, radius 20 gives spokes from 9 out to 18.2 that are 3.6 wide.
  const double inner = radius * 0.45, width = std::max(1.0, radius * 0.18);
  for (int i = 0; i < 12; ++i) {
    const double a = i * M_PI / 6;
    // Alpha rises from 25% on the first spoke to full strength on the twelfth.
    gfx::Color col = color.withAlpha(color.a * (0.25 + 0.75 * i / 11.0));
    c.strokeLine({cx + std::cos(a) * inner, cy + std::sin(a) * inner},
                 {cx + std::cos(a) * (radius - width / 2), cy + std::sin(a) * (radius - width / 2)}, col,
                 width);
  }
}

void drawPicture(gfx::DrawContext& c, const gfx::ImageRef& image, const gfx::Rect& r, gfx::ContentMode mode) {
  if (!image) return;
  // The image is marked used before drawing, whatever the size of the rect.
  image->markUsed();
  c.drawPicture(image, r, mode);
}

}  // namespace ui
