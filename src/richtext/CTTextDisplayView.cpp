#include "src/richtext/CTTextDisplayView.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/base/Hash.h"
#include "platform/base/UserDefaults.h"
#include "platform/base/Utf16.h"
#include "platform/graphics/DrawContext.h"
#include "platform/text/Fonts.h"
#include "platform/text/TextLayout.h"
#include "src/model/DefaultsKeys.h"
#include "src/richtext/CTTextEmojiUtil.h"
#include "src/richtext/CTTextRun.h"

namespace velmor {

namespace {

// A description parsed and laid out at one width: what drawing, hit areas and heights read. All it
// holds sits in one allocation with it and its share count, so that making it and dropping it from
// the cache cost little.
struct Prepared {
  struct Piece {  // one attribute run of the parsed text, by layout run index
    gfx::Color color;
    uint32_t identityAt = 0, identityLength = 0;  // in `strings`
    uint32_t valueAt = 0, valueLength = 0;
    bool underline = false;
    bool placeholder = false;
  };
  using Line = text::BriefLine;          // from the top of the text
  using Fragment = text::BriefFragment;  // a piece of one run on one line, in `utf16`
  std::span<const Piece> pieces;
  std::span<const Line> lines;
  std::span<const Fragment> fragments;
  std::u16string_view utf16;  // the parsed text
  std::string_view strings;   // the spans' identities and values, one after another
  text::FontMetrics metrics;
  size_t blockSize = 0;  // the bytes after it that hold the above

  std::string_view identity(const Piece& p) const { return strings.substr(p.identityAt, p.identityLength); }
  std::string_view value(const Piece& p) const { return strings.substr(p.valueAt, p.valueLength); }
};

// Allocates what std::allocate_shared makes (a Prepared with its share count) with `extra` bytes
// after it, aligned for any of the Prepared's items, and says where they start.
template <class T>
struct WithRoomAfter {
  using value_type = T;
  size_t extra;
  std::byte** room;
  WithRoomAfter(size_t e, std::byte** r) : extra(e), room(r) {}
  template <class U>
  WithRoomAfter(const WithRoomAfter<U>& o) : extra(o.extra), room(o.room) {}
  T* allocate(size_t n) {
    const size_t head = (n * sizeof(T) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
                        alignof(std::max_align_t);
    auto* p = static_cast<std::byte*>(::operator new(head + extra));
    *room = p + head;
    return reinterpret_cast<T*>(p);
  }
  void deallocate(T* p, size_t) { ::operator delete(p); }
  template <class U>
  bool operator==(const WithRoomAfter<U>&) const {
    return true;
  }
};

// Room for `n` items in the block at `at` (rounded up to their alignment); `at` moves past them.
template <class T>
T* room(std::byte* block, size_t& at, size_t n) {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
  at = (at + alignof(T) - 1) / alignof(T) * alignof(T);
  T* out = reinterpret_cast<T*>(block + at);
  at += n * sizeof(T);
  return out;
}

// Copies `n` items into the block at `at`.
template <class T>
std::span<const T> place(std::byte* block, size_t& at, const T* items, size_t n) {
  T* out = room<T>(block, at, n);
  if (n) std::memcpy(static_cast<void*>(out), items, n * sizeof(T));
  return {out, n};
}

std::shared_ptr<const Prepared> prepareUncached(const std::string& textUtf8, const CTTextStyleModel& style,
                                                double width, size_t maxLines) {
  // The runs go straight from the parser to the layout, in the style's font and spacing, and their
  // text is kept in the parser's UTF-16: a fragment becomes UTF-8 only when it is drawn. Working
  // buffers are kept per thread; the result gets one block.
  thread_local text::RunBuilder runs;
  thread_local text::BriefLayout layout;
  thread_local std::vector<Prepared::Piece> pieces;
  thread_local std::string strings;
  runs.clear();
  pieces.clear();
  strings.clear();
  const double kern = static_cast<float>(style.fontSpace);
  const auto& emojis = CTTextEmojiUtil::shareInstance().emojis();
  CTTextRun::parseRuns(textUtf8, style, emojis.get(), [&](const CTTextRun::ParsedRun& run) {
    Prepared::Piece piece;
    piece.color = run.color;
    piece.underline = run.underline;
    piece.placeholder = run.placeholder.has_value();
    if (run.span) {
      piece.identityAt = static_cast<uint32_t>(strings.size());
      piece.identityLength = static_cast<uint32_t>(run.identity.size());
      strings += run.identity;
      // A span's value is a stretch of its identity: it is read from there, not kept twice.
      const auto identity = reinterpret_cast<uintptr_t>(run.identity.data());
      const auto value = reinterpret_cast<uintptr_t>(run.value.data());
      if (value >= identity && value + run.value.size() <= identity + run.identity.size()) {
        piece.valueAt = piece.identityAt + static_cast<uint32_t>(value - identity);
      } else {
        piece.valueAt = static_cast<uint32_t>(strings.size());
        strings += run.value;
      }
      piece.valueLength = static_cast<uint32_t>(run.value.size());
    }
    pieces.push_back(piece);
    if (run.placeholder) {
      runs.addBox(run.text, style.font,
                  text::Box{run.placeholder->width, run.placeholder->ascent, run.placeholder->descent});
    } else {
      runs.addText(run.text, style.font, kern);
    }
  });
  // Rich text breaks by characters (grapheme clusters), never by words.
  runs.layout(layout, {width, 0}, style.lineSpace, maxLines);
  const std::u16string_view utf16 = runs.utf16();
  const size_t lineCount = layout.lines.size(), fragmentCount = layout.fragments.size();
  const size_t blockSize = pieces.size() * sizeof(Prepared::Piece) + lineCount * sizeof(Prepared::Line) +
                           fragmentCount * sizeof(Prepared::Fragment) + utf16.size() * sizeof(char16_t) +
                           strings.size() + 4 * 8;
  std::byte* block = nullptr;
  auto out = std::allocate_shared<Prepared>(WithRoomAfter<Prepared>(blockSize, &block));
  out->blockSize = blockSize;
  size_t at = 0;
  out->pieces = place(block, at, pieces.data(), pieces.size());
  out->lines = place(block, at, layout.lines.data(), lineCount);
  out->fragments = place(block, at, layout.fragments.data(), fragmentCount);
  const auto text = place(block, at, utf16.data(), utf16.size());
  out->utf16 = std::u16string_view(text.data(), text.size());
  const auto keys = place(block, at, strings.data(), strings.size());
  out->strings = std::string_view(keys.data(), keys.size());
  out->metrics = text::fontMetrics(style.font);
  return out;
}

using base::Hash128;
using base::hashBytes;

// Every style field that changes the parse or the line breaks, and the width.
struct StyleFields {
  double values[35];
  bool operator==(const StyleFields& o) const { return std::memcmp(values, o.values, sizeof values) == 0; }
};
StyleFields styleFields(const CTTextStyleModel& s, double width) {
  StyleFields f{};
  double* v = f.values;
  *v++ = width;
  *v++ = s.font.pointSize;
  *v++ = static_cast<double>(s.font.bold | (s.urlUnderLine << 1) | (s.emailUnderLine << 2) |
                             (s.phoneUnderLine << 3));
  *v++ = s.fontSpace;
  *v++ = s.faceSize.width;
  *v++ = s.tagImgSize.width;
  *v++ = s.lineSpace;
  for (const auto* c :
       {&s.textColor, &s.atColor, &s.subjectColor, &s.keyColor, &s.urlColor, &s.emailColor, &s.phoneColor}) {
    for (double d : {c->r, c->g, c->b, c->a}) *v++ = d;
  }
  return f;
}

// The style's identity: lists ask with one style again and again, so the last one is kept per thread.
uint64_t styleId(const CTTextStyleModel& s, double width) {
  thread_local StyleFields last{};
  thread_local uint64_t lastId = 0;
  thread_local bool known = false;
  const StyleFields f = styleFields(s, width);
  if (!known || !(f == last)) {
    last = f;
    lastId = hashBytes(f.values, sizeof f.values).place;
    known = true;
  }
  return lastId;
}

// Lists lay out the same descriptions again on every reload, draw and height query: the most
// recently used ones are kept, keyed by a hash of the text and the style's identity. The table is
// allocated once: a miss evicts the least recently used entry in place.
class PreparedCache {
 public:
  static constexpr uint32_t kMaxEntries = 512;

  struct Key {
    Hash128 text;
    uint64_t style;
    size_t lines;  // laid out at most; 0: all
    bool operator==(const Key&) const = default;
  };

  PreparedCache() {
    entries_.reserve(kMaxEntries);
    free_.reserve(kMaxEntries);
    slots_.fill(kNone);
  }

  std::shared_ptr<const Prepared> find(const Key& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    const uint32_t e = slots_[slotOf(key)];
    if (e == kNone) return nullptr;
    touch(e);
    return entries_[e].prepared;
  }

  // `bytes`: about what the layout holds. One that alone takes more than the budget is not kept.
  void insert(const Key& key, std::shared_ptr<const Prepared> p, size_t bytes) {
    // Evicted layouts are dropped after the lock: usually one, more when a long text comes in.
    std::shared_ptr<const Prepared> dropped;
    std::vector<std::shared_ptr<const Prepared>> moreDropped;
    auto drop = [&](std::shared_ptr<const Prepared>&& old) {
      if (!dropped) {
        dropped = std::move(old);
      } else {
        moreDropped.push_back(std::move(old));
      }
    };
    std::lock_guard<std::mutex> lock(mutex_);
    if (bytes > kMaxBytes) return;
    uint32_t e = slots_[slotOf(key)];
    if (e != kNone) {
      touch(e);
      bytes_ -= entries_[e].bytes;
    }
    // The least recently used go while the table or the budget is full.
    while (oldest_ != kNone && oldest_ != e && (count_ == kMaxEntries || bytes_ + bytes > kMaxBytes)) {
      const uint32_t old = oldest_;
      erase(slotOf(entries_[old].key));
      unlink(old);
      bytes_ -= entries_[old].bytes;
      drop(std::move(entries_[old].prepared));
      free_.push_back(old);
      --count_;
    }
    if (e == kNone) {
      if (!free_.empty()) {
        e = free_.back();
        free_.pop_back();
      } else {
        e = static_cast<uint32_t>(entries_.size());
        entries_.emplace_back();
      }
      slots_[slotOf(key)] = e;
      entries_[e].key = key;
      linkNewest(e);
      ++count_;
    }
    if (entries_[e].prepared) drop(std::move(entries_[e].prepared));
    entries_[e].prepared = std::move(p);
    entries_[e].bytes = bytes;
    bytes_ += bytes;
  }

 private:
  static constexpr uint32_t kNone = 0xFFFFFFFF;
  static constexpr size_t kSlots = 2 * kMaxEntries;  // open addressing, at most half full
  // A few long texts may be kept, never hundreds of them: a 128 KB text lays out in megabytes.
  static constexpr size_t kMaxBytes = 8 << 20;

  struct Entry {
    Key key{};
    std::shared_ptr<const Prepared> prepared;
    size_t bytes = 0;
    uint32_t newer = kNone, older = kNone;
  };

  static size_t home(const Key& key) {
    return static_cast<size_t>(key.text.place ^ key.style) & (kSlots - 1);
  }

  // The slot that holds `key`, or the empty one where it would go.
  size_t slotOf(const Key& key) const {
    size_t i = home(key);
    while (slots_[i] != kNone && !(entries_[slots_[i]].key == key)) i = (i + 1) & (kSlots - 1);
    return i;
  }

  // Empties slot `i`, moving back later entries of its probe sequence so that each stays reachable.
  void erase(size_t i) {
    size_t j = i;
    for (;;) {
      slots_[i] = kNone;
      for (;;) {
        j = (j + 1) & (kSlots - 1);
        if (slots_[j] == kNone) return;
        const size_t k = home(entries_[slots_[j]].key);
        // The entry at j stays when its home lies cyclically in (i, j].
        const bool stays = i <= j ? (i < k && k <= j) : (i < k || k <= j);
        if (!stays) break;
      }
      slots_[i] = slots_[j];
      i = j;
    }
  }

  void unlink(uint32_t e) {
    Entry& x = entries_[e];
    (x.newer == kNone ? newest_ : entries_[x.newer].older) = x.older;
    (x.older == kNone ? oldest_ : entries_[x.older].newer) = x.newer;
    x.newer = x.older = kNone;
  }
  void linkNewest(uint32_t e) {
    Entry& x = entries_[e];
    x.newer = kNone;
    x.older = newest_;
    if (newest_ != kNone) entries_[newest_].newer = e;
    newest_ = e;
    if (oldest_ == kNone) oldest_ = e;
  }
  void touch(uint32_t e) {
    if (newest_ == e) return;
    unlink(e);
    linkNewest(e);
  }

  std::mutex mutex_;
  std::vector<Entry> entries_;
  std::vector<uint32_t> free_;  // entries left by evictions
  std::array<uint32_t, kSlots> slots_;
  uint32_t newest_ = kNone, oldest_ = kNone;
  uint32_t count_ = 0;
  size_t bytes_ = 0;
};

// About what a prepared layout holds, for the cache's budget.
size_t bytesOf(const Prepared& p) {
  return sizeof(Prepared) + p.blockSize;
}

// The text laid out at `width`, no more than `maxLines` lines of it (0: all), or more: the whole text
// laid out serves every limit (lines break the same whatever the limit, and a view that shows N lines
// lays out N + 2 only to know whether text is left over), so a description measured whole is not laid
// out again to be drawn. A layout that ended before its limit is the whole text's and is kept as that.
std::shared_ptr<const Prepared> prepare(const std::string& textUtf8, const CTTextStyleModel& style,
                                        double width, size_t maxLines = 0) {
  static PreparedCache cache;
  const PreparedCache::Key whole{hashBytes(textUtf8.data(), textUtf8.size()), styleId(style, width), 0};
  PreparedCache::Key key = whole;
  key.lines = maxLines;
  if (auto hit = cache.find(key)) return hit;
  if (maxLines != 0) {
    if (auto hit = cache.find(whole)) return hit;
  }
  auto prepared = prepareUncached(textUtf8, style, width, maxLines);
  cache.insert(prepared->lines.size() < maxLines ? whole : key, prepared, bytesOf(*prepared));
  return prepared;
}

// The tap key of a span letter; none for emoji placeholders and anything else.
std::optional<std::string> tapKey(char letter) {
  switch (letter) {
    case '#':
    case '$':
    case '@':
    case 'E':
    case 'P':
    case 'T':
    case 'U':
      return std::string(1, letter);
    case 'H':
      return std::string("U");
    default:
      return std::nullopt;
  }
}

// Rounded as the original did: to the nearest whole number, halves away from zero, in single precision.
double roundHeight(double h) {
  return std::round(static_cast<float>(h));
}

bool startsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

constexpr const char* kEllipsis = "\xE2\x80\xA6";  // …

// How many bytes of `utf8` (whole code points) fit `width`.
size_t fittingPrefix(std::string_view utf8, const CTTextStyleModel& style, double width) {
  std::vector<size_t> cuts;  // code point ends
  for (size_t i = 1; i <= utf8.size(); ++i) {
    if (i == utf8.size() || (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) cuts.push_back(i);
  }
  size_t lo = 0, hi = cuts.size();  // code points kept
  while (lo < hi) {
    const size_t mid = (lo + hi + 1) / 2;
    if (text::measureWidth(utf8.substr(0, cuts[mid - 1]), style.font, static_cast<float>(style.fontSpace)) <=
        width)
      lo = mid;
    else
      hi = mid - 1;
  }
  return lo == 0 ? 0 : cuts[lo - 1];
}

// The UTF-8 of one fragment's text, for drawing and measuring it (kept per thread till the next).
const std::string& fragmentUtf8(const Prepared& p, const Prepared::Fragment& frag) {
  thread_local std::string utf8;
  utf8.clear();
  base::appendUtf8(utf8, p.utf16.substr(frag.start16, frag.length16));
  return utf8;
}

// Draws one fragment of text (never a placeholder) with its baseline at `baselineY` (view coordinates).
void paintText(gfx::DrawContext& c, const Prepared& p, const Prepared::Fragment& frag,
               const Prepared::Piece& piece, const CTTextStyleModel& style, double baselineY) {
  gfx::Point origin{frag.x, baselineY};
  c.drawText(fragmentUtf8(p, frag), style.font, piece.color, origin, static_cast<float>(style.fontSpace));
  if (piece.underline) c.drawUnderline(origin, frag.width, style.font, piece.color);
}

}  // namespace

CTTextDisplayView::CTTextDisplayView(const gfx::Rect& frame) : ui::View(frame) {
  initData();
}

void CTTextDisplayView::initData() {
  setStyleModel(std::make_shared<CTTextStyleModel>());
  keyRectDict_.clear();
  keyAttributeDict_.clear();
}

void CTTextDisplayView::setText(std::optional<std::string> text) {
  text_ = std::move(text);
  setNeedsDisplay();
}

void CTTextDisplayView::setStyleModel(std::shared_ptr<CTTextStyleModel> styleModel) {
  styleModel_ = styleModel ? std::move(styleModel) : std::make_shared<CTTextStyleModel>();
  private_autoHeight_ = styleModel_->isAutoHeight();
  private_need_calc_height_ = styleModel_->isAutoHeight();
}

text::AttributedString CTTextDisplayView::createAttributedStringWithText(const std::string& text,
                                                                         const CTTextStyleModel& styleModel) {
  text::Attributes base;
  base.font = styleModel.font;
  base.foregroundColor = styleModel.textColor;
  base.kern = static_cast<float>(styleModel.fontSpace);
  base.paragraphStyle.lineSpacing = styleModel.lineSpace;
  base.paragraphStyle.lineBreakMode = text::LineBreakMode::ByCharWrapping;
  return text::AttributedString(text, std::move(base));
}

double CTTextDisplayView::getRowHeightWithText(const std::optional<std::string>& text, gfx::Size rectSize,
                                               const CTTextStyleModel& styleModel) {
  if (!text) return 0;
  const double pitch = text::fontMetrics(styleModel.font).lineHeight + styleModel.lineSpace;
  // A set number of lines needs no layout.
  if (styleModel.numberOfLines >= 0)
    return roundHeight(static_cast<double>(styleModel.numberOfLines) * pitch + styleModel.lineSpace);
  auto prepared = prepare(*text, styleModel, rectSize.width);
  size_t laidOut = 0;
  for (const auto& line : prepared->lines) {
    // Only lines that fit the rectangle whole count, as a frame of that height would hold.
    if (std::isfinite(rectSize.height) && line.top + line.height > rectSize.height + 1e-9) break;
    ++laidOut;
  }
  return roundHeight(static_cast<double>(laidOut) * pitch + styleModel.lineSpace);
}

void CTTextDisplayView::render(gfx::DrawContext* context) {
  keyRectDict_.clear();
  keyAttributeDict_.clear();
  keyValues_.clear();
  if (!text_) return;
  const CTTextStyleModel& style = *styleModel_;
  const double H = bounds().height();
  // A view of a fixed height lays out no more lines than it can show and one more, which tells whether
  // text is left over (and one for the rounding of the count); one that sizes itself to its text needs
  // them all.
  size_t maxLines = 0;
  if (!style.isAutoHeight()) {
    const double pitch = text::fontMetrics(style.font).lineHeight + style.lineSpace;
    const double fit = pitch > 0 ? std::floor((H + 0.5) / pitch) : 0;
    size_t canShow = std::isfinite(fit) && fit < 1e5 ? static_cast<size_t>(std::max(fit, 0.0)) : 0;
    if (style.numberOfLines >= 0) canShow = std::min(canShow, static_cast<size_t>(style.numberOfLines));
    if (std::isfinite(fit) && fit < 1e5) maxLines = canShow + 2;
  }
  auto prepared = prepare(*text_, style, bounds().width(), maxLines);
  const auto& metrics = prepared->metrics;
  // From the drawing frame (origin bottom-left, y up) to the view's.
  auto toView = [H](const gfx::Rect& r) {
    return gfx::Rect(r.x(), H - r.y() - r.height(), r.width(), r.height());
  };

  if (context) {
    // The height fit draws nothing on the pass that starts it.
    if (private_autoHeight_ && private_need_calc_height_) {
      private_autoHeight_ = false;
      startHeightFit(prepared->lines.size(), metrics.lineHeight, style.lineSpace);
      return;
    }
    private_autoHeight_ = style.isAutoHeight();
    if (currentKeyRectArray_ && !currentKeyRectArray_->empty()) {
      std::vector<gfx::Rect> rects;
      for (const gfx::Rect& r : *currentKeyRectArray_) rects.push_back(toView(r));
      context->fillHighlight(rects, style.highlightBackgroundRadius, style.highlightBackgroundColor);
    }
  }

  const double pitch = metrics.lineHeight + style.lineSpace;
  const double adjust = style.highlightBackgroundAdjustHeight;
  const double spanBottomOffset = (metrics.lineHeight + adjust) / 4 + style.highlightBackgroundOffset;
  // Only whole lines show: within the style's number of lines and within the view's height (line i
  // ends (i + 1) pitches down). When text is left over, the last line shown ends in an ellipsis.
  size_t shown = prepared->lines.size();
  if (style.numberOfLines >= 0 && !style.isAutoHeight())
    shown = std::min(shown, static_cast<size_t>(style.numberOfLines));
  if (!style.isAutoHeight()) {
    while (shown > 0 && static_cast<double>(shown) * pitch > H + 0.5) --shown;
  }
  const bool cut = shown < prepared->lines.size();
  const double ellipsisWidth =
      cut ? text::measureWidth(kEllipsis, style.font, static_cast<float>(style.fontSpace)) : 0;
  gfx::Rect iconSpot;  // where the last icon was drawn, for a label that starts the next line
  for (size_t i = 0; i < shown; ++i) {
    const Prepared::Line& line = prepared->lines[i];
    const double baseline = H - static_cast<double>(i + 1) * pitch - metrics.descender;
    const bool lastCut = cut && i + 1 == shown;
    const double limit = bounds().width() - ellipsisWidth;
    double lineEnd = 0;
    bool stop = false;
    for (size_t f = line.firstFragment; f < line.firstFragment + line.fragmentCount && !stop; ++f) {
      const Prepared::Fragment& frag = prepared->fragments[f];
      const Prepared::Piece& piece = prepared->pieces[frag.run];
      const double x = frag.x;
      double width = frag.width;
      if (lastCut && x + width > limit) {
        // The fragment that meets the ellipsis: a picture goes whole, text keeps what fits.
        if (piece.placeholder) break;
        const std::string_view utf8 = fragmentUtf8(*prepared, frag);
        const size_t keep = fittingPrefix(utf8, style, limit - x);
        if (keep == 0) break;
        width = text::measureWidth(utf8.substr(0, keep), style.font, static_cast<float>(style.fontSpace));
        if (context) {
          const gfx::Point origin{x, H - baseline};
          context->drawText(utf8.substr(0, keep), style.font, piece.color, origin,
                            static_cast<float>(style.fontSpace));
          if (piece.underline) context->drawUnderline(origin, width, style.font, piece.color);
        }
        stop = true;
      } else if (context && !piece.placeholder) {
        paintText(*context, *prepared, frag, piece, style, H - baseline);
      }
      lineEnd = x + width;
      if (piece.identityLength == 0) continue;
      const std::string_view id = prepared->identity(piece);
      const char letter = id[0];
      if (letter == 'F') {
        // The image name is the identity up to its "(": "F:smile".
        std::string name(id.substr(0, id.find('(')));
        // Only a draw asks: a picture not in memory yet is read off the main thread, then this view
        // draws again.
        gfx::ImageRef image =
            context ? CTTextEmojiUtil::shareInstance().imageNamed(name, weak_from_this()) : nullptr;
        if (startsWith(id, "F:hyperlink") || startsWith(id, "F:video") || startsWith(id, "F:photo")) {
          gfx::Size sz = style.tagImgSize;
          double y = baseline - style.faceOffset + (pitch - sz.height) / 2;
          if (context && image) context->drawImage(*image, toView(gfx::Rect(x, y, sz.width, sz.height)));
          iconSpot = gfx::Rect(x, baseline - spanBottomOffset, sz.width, pitch + adjust);
        } else if (context && image) {
          gfx::Size sz = style.faceSize;
          double y = baseline - style.faceOffset;
          context->drawImage(*image, toView(gfx::Rect(x, y, sz.width, sz.height)));
        }
        continue;
      }
      if (!tapKey(letter)) continue;
      gfx::Rect rect(x, baseline - spanBottomOffset, width, pitch + adjust);
      const std::string identity(id);
      auto found = keyAttributeDict_.find(identity);
      if (found == keyAttributeDict_.end()) {
        found = keyAttributeDict_.emplace(identity, std::vector<gfx::Rect>{}).first;
        // A tag or link label follows its icon: the icon highlights and answers with it.
        if (letter == 'T' || letter == 'H') {
          if (x != 0) {
            rect = gfx::Rect(x - style.tagImgSize.width, rect.y(), width + style.tagImgSize.width,
                             rect.height());
          } else {
            found->second.push_back(iconSpot);
          }
        }
      }
      auto& list = found->second;
      auto sameLine =
          std::find_if(list.begin(), list.end(), [&](const gfx::Rect& r) { return r.y() == rect.y(); });
      if (sameLine != list.end()) {
        sameLine->size.width += width;
      } else {
        list.push_back(rect);
      }
      keyRectDict_[identity] = rect;
      keyValues_[identity] = std::string(prepared->value(piece));
    }
    if (lastCut && context) {
      context->drawText(kEllipsis, style.font, style.textColor, {lineEnd, H - baseline},
                        static_cast<float>(style.fontSpace));
    }
  }
}

void CTTextDisplayView::drawRect(gfx::DrawContext& context, const gfx::Rect&) {
  render(&context);
}

std::optional<std::string> CTTextDisplayView::spanAt(gfx::Point p) const {
  // Hit areas of neighbouring lines overlap by the extra height; the span whose area is centred
  // nearest the point wins, so that one touch never reports two spans.
  std::optional<std::string> best;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (const auto& [identity, rect] : keyRectDict_) {
    if (!rect.contains(p)) continue;
    double d = std::fabs(rect.midY() - p.y);
    if (d < bestDistance) {
      bestDistance = d;
      best = identity;
    }
  }
  return best;
}

void CTTextDisplayView::touchesBegan(gfx::Point p) {
  base::UserDefaults::standard().setObject("1", defaults::click_title);
  private_need_calc_height_ = false;
  render(nullptr);
  if (auto hit = spanAt(toDrawingFrame(p))) {
    auto it = keyAttributeDict_.find(*hit);
    if (it != keyAttributeDict_.end()) {
      currentKeyRectArray_ = it->second;
      setNeedsDisplay();
    }
  }
}

void CTTextDisplayView::touchesMoved(gfx::Point p) {
  private_need_calc_height_ = false;
  render(nullptr);
  auto hit = spanAt(toDrawingFrame(p));
  if (!hit || hit == currentKey_) return;
  auto it = keyAttributeDict_.find(*hit);
  if (it == keyAttributeDict_.end()) return;
  currentKey_ = *hit;
  currentKeyRectArray_ = it->second;
  setNeedsDisplay();
}

void CTTextDisplayView::touchesEnded(gfx::Point p) {
  private_need_calc_height_ = false;
  base::UserDefaults::standard().setObject("", defaults::click_title);
  render(nullptr);
  auto hit = spanAt(toDrawingFrame(p));
  currentKey_.reset();
  currentKeyRectArray_.reset();
  setNeedsDisplay();
  if (!hit) return;
  auto key = tapKey((*hit)[0]);
  auto d = delegate_.lock();
  if (!key || !d) return;
  // The value is the span's own; an identity's "{" could also be part of the value.
  d->ct_textDisplayView(*this, CTTextTapInfo{{"key", *key}, {"value", keyValues_[*hit]}});
}

void CTTextDisplayView::touchesCancelled() {
  private_need_calc_height_ = false;
  // A cancelled touch is over as much as an ended one: a list scrolled from a span must not keep
  // ignoring the next card tap.
  base::UserDefaults::standard().setObject("", defaults::click_title);
  currentKey_.reset();
  currentKeyRectArray_.reset();
  setNeedsDisplay();
}

void CTTextDisplayView::startHeightFit(size_t lines, double lineHeight, double lineSpace) {
  std::weak_ptr<ui::View> weak = weak_from_this();
  heightFit_ = base::RunLoop::main().after(0.01, [weak, lines, lineHeight, lineSpace] {
    auto view = weak.lock();
    if (!view) return;
    gfx::Rect f = view->frame();
    f.size.height = roundHeight(lineSpace + static_cast<double>(lines) * (lineHeight + lineSpace));
    view->setFrame(f);
    view->setNeedsDisplay();
  });
}

}  // namespace velmor
