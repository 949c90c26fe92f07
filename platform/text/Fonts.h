#pragma once
// The font files behind text::Font and their metrics. One metrics source for the whole program:
// FreeType reads the files that scripts/setup installs. The system font is DejaVu Sans (bold: DejaVu
// Sans Bold); characters it lacks (Chinese, kana) take their glyphs and advances from a CJK fallback
// (WenQuanYi Micro Hei), and emoji from a colour emoji face (Noto Color Emoji), which also comes first
// for characters that show as emoji by default. The fallbacks never change a line's metrics.
//
// The files are found under /usr/share/fonts (and /usr/local/share/fonts); the environment variables
// VELMOR_FONT, VELMOR_FONT_BOLD, VELMOR_FONT_CJK and VELMOR_FONT_EMOJI name other files. A missing
// file leaves built-in stand-in metrics (0.6 em per character, 1 em for wide ones) so that nothing
// fails, and is logged once.
//
// Everything here is thread-safe: the emoji images are drawn off the main thread.

#include <cstdint>
#include <string>

#include "platform/text/Font.h"

namespace text {

// Which face a glyph comes from.
enum class FaceId : uint8_t { Regular = 0, Bold = 1, Cjk = 2, Emoji = 3 };
inline constexpr int kFaceCount = 4;

struct FontFiles {
  std::string regular;  // "" when no file was found
  std::string bold;
  std::string cjk;
  int cjkFaceIndex = 0;  // face within a collection (.ttc)
  std::string emoji;     // colour glyphs (bitmaps)
};

// The files in use, resolved once per process.
const FontFiles& fontFiles();
// The file and face index of one face ("" when it has none).
std::string fontFile(FaceId face, int* faceIndex = nullptr);

// Vertical metrics of a font at its point size, in points, unrounded.
struct FontMetrics {
  double ascender = 0;           // above the baseline, positive
  double descender = 0;          // below the baseline, negative (as font descenders are reported)
  double leading = 0;            // line gap
  double lineHeight = 0;         // ascender - descender + leading: the pitch of one line
  double underlinePosition = 0;  // centre of the underline relative to the baseline, negative = below
  double underlineThickness = 0;
};

FontMetrics fontMetrics(const Font& font);
double lineHeight(const Font& font);

}  // namespace text
