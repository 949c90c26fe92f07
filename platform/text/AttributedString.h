#pragma once
// A UTF-16 text with attribute runs: font, colour, kerning, paragraph style, underline, a fixed-size
// placeholder box, and app-defined text keys. Locations and lengths are UTF-16 units.

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/text/Font.h"

namespace text {

struct Range {
  size_t location = 0;
  size_t length = 0;
  size_t end() const { return location + length; }
  // True when the two ranges share at least one unit.
  bool overlaps(const Range& o) const {
    return length > 0 && o.length > 0 && location < o.end() && o.location < end();
  }
  bool contains(size_t i) const { return i >= location && i < end(); }
  bool operator==(const Range&) const = default;
};

enum class LineBreakMode { ByWordWrapping, ByCharWrapping };

struct ParagraphStyle {
  double lineSpacing = 0;
  LineBreakMode lineBreakMode = LineBreakMode::ByWordWrapping;
  bool operator==(const ParagraphStyle&) const = default;
};

// A box of fixed size that the layout reserves in place of the glyph of the character carrying it.
struct Placeholder {
  double width = 0;
  double ascent = 0;
  double descent = 0;  // negative below the baseline, as font descenders are
  bool operator==(const Placeholder&) const = default;
};

struct Attributes {
  Font font;
  gfx::Color foregroundColor = gfx::Color::black();
  double kern = 0;
  ParagraphStyle paragraphStyle;
  bool underline = false;
  std::optional<Placeholder> placeholder;
  std::map<std::string, std::string> custom;

  // The value of an app-defined key, or nullptr.
  const std::string* customValue(const std::string& key) const {
    auto it = custom.find(key);
    return it == custom.end() ? nullptr : &it->second;
  }
  bool operator==(const Attributes&) const = default;
};

class AttributedString {
 public:
  struct Run {
    Range range;
    const Attributes* attributes;
  };

  AttributedString() = default;
  AttributedString(std::u16string text, Attributes attributes);
  AttributedString(std::string_view utf8, Attributes attributes);

  const std::u16string& string() const { return text_; }
  size_t length() const { return text_.size(); }
  std::u16string substring(Range r) const;

  // The attributes at `index` (must be below length()), and the run they cover.
  const Attributes& attributesAt(size_t index, Range* effective = nullptr) const;
  // Runs in order; adjacent runs always differ.
  std::vector<Run> runs() const;

  // Edits the attributes over `r` (clamped to the text).
  void editAttributes(Range r, const std::function<void(Attributes&)>& edit);
  void setForegroundColor(Range r, gfx::Color c);
  void setUnderline(Range r, bool on);
  void setCustom(Range r, const std::string& key, const std::string& value);
  void setPlaceholder(Range r, const Placeholder& p);

  // Replaces the characters in `r` (clamped) by `with`. The new characters take the attributes of the
  // first replaced character (of the one before when `r` is empty, of the first one when at 0); later
  // attributes move with their characters.
  void replaceCharacters(Range r, std::u16string_view with);

 private:
  struct Piece {
    size_t length;
    Attributes attributes;
  };
  Range clamp(Range r) const;
  // Splits so that a piece starts at `index`; returns that piece's position.
  size_t splitAt(size_t index);
  void coalesce();

  std::u16string text_;
  std::vector<Piece> pieces_;   // lengths sum to text_.size(); empty text has no pieces
  Attributes emptyAttributes_;  // what an emptied text keeps for a later insertion
};

}  // namespace text
