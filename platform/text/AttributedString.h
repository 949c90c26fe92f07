#pragma once
// A UTF-16 text with attribute runs: font, colour, kerning, paragraph style, underline, a fixed-size
// placeholder box, and app-defined text keys. Locations and lengths are UTF-16 units.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

// App-defined text keys and their values: a few per run, in order of key, shared between the runs
// that carry them (copying attributes copies a pointer; a change makes a copy of its own). The keys
// and values of many runs can lie in one shared block of text, each run's keys a slice of its
// entries, so that a parse keeps the keys of all its spans in one allocation.
class CustomKeys {
 public:
  using Entries = std::vector<std::pair<std::string, std::string>>;
  struct Block {
    struct Entry {
      uint32_t keyAt, keyLength, valueAt, valueLength;  // in `text`
    };
    std::string text;
    std::vector<Entry> entries;
    std::string_view key(const Entry& e) const { return std::string_view(text).substr(e.keyAt, e.keyLength); }
    std::string_view value(const Entry& e) const {
      return std::string_view(text).substr(e.valueAt, e.valueLength);
    }
  };

  CustomKeys() = default;
  // The `count` entries of `block` from `first` (in order of key).
  CustomKeys(std::shared_ptr<const Block> block, size_t first, size_t count)
      : block_(std::move(block)), first_(first), count_(count) {}

  // The value of `key`, if held.
  std::optional<std::string_view> find(std::string_view key) const;
  void set(std::string_view key, std::string_view value);
  // Sets every entry of `entries` (in order of key); when nothing else would remain, the entries
  // are shared rather than copied.
  void setAll(const std::shared_ptr<const Entries>& entries);
  void setAll(const CustomKeys& keys);
  bool empty() const { return count_ == 0; }
  size_t size() const { return count_; }
  bool operator==(const CustomKeys& o) const;

 private:
  const Block::Entry* begin() const { return block_->entries.data() + first_; }
  const Block::Entry* end() const { return begin() + count_; }
  // A block of its own holding `entries` (in order of key).
  void assign(const std::vector<std::pair<std::string_view, std::string_view>>& entries);

  std::shared_ptr<const Block> block_;
  size_t first_ = 0, count_ = 0;
};

struct Attributes {
  Font font;
  gfx::Color foregroundColor = gfx::Color::black();
  double kern = 0;
  ParagraphStyle paragraphStyle;
  bool underline = false;
  std::optional<Placeholder> placeholder;
  CustomKeys custom;

  // The value of an app-defined key, if set.
  std::optional<std::string_view> customValue(std::string_view key) const { return custom.find(key); }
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
  // Calls `each` with every run in order, without making a list of them.
  template <class Each>
  void forEachRun(Each&& each) const {
    size_t start = 0;
    for (const auto& p : pieces_) {
      each(Run{{start, p.length}, &p.attributes});
      start += p.length;
    }
  }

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

  // One change of a batch: the characters of `range` are replaced (when `replace` is set), taking the
  // attributes of the first replaced character as replaceCharacters does, and the attributes over
  // what then stands there are changed as given.
  struct Edit {
    Range range;
    bool replace = false;
    std::u16string replacement;
    std::optional<gfx::Color> foregroundColor;
    bool underline = false;  // set it; false leaves the underline as it is
    std::optional<Placeholder> placeholder;
    std::shared_ptr<const CustomKeys::Entries> custom;  // in order of key; may be null
  };
  // Applies a batch of edits whose ranges (in the text as it is now) are in order and do not overlap,
  // in one pass over the text and its runs: the same result as applying them one by one from the
  // last to the first, at the cost of one.
  void applyEdits(const std::vector<Edit>& edits);

  // A stretch of the text and its attributes.
  struct Piece {
    size_t length;
    Attributes attributes;
  };
  // Replaces the whole text and its attributes at once: `pieces` cover `text` in order (empty ones
  // are dropped, adjacent equal ones merged). When the text is empty, `emptied` (if given) is what a
  // later insertion takes.
  void assign(std::u16string text, std::vector<Piece> pieces, const Attributes* emptied = nullptr);
  // As assign, for pieces the caller knows to be non-empty and each unlike the next: nothing is
  // compared, and the text is copied into the room the old one leaves.
  void assignDistinct(std::u16string_view text, std::vector<Piece> pieces,
                      const Attributes* emptied = nullptr);

 private:
  Range clamp(Range r) const;
  // Splits so that a piece starts at `index`; returns that piece's position.
  size_t splitAt(size_t index);
  void coalesce();

  std::u16string text_;
  std::vector<Piece> pieces_;   // lengths sum to text_.size(); empty text has no pieces
  Attributes emptyAttributes_;  // what an emptied text keeps for a later insertion
};

}  // namespace text
