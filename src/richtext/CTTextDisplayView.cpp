#include "src/richtext/CTTextDisplayView.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <list>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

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

// A description parsed and laid out at one width: what drawing, hit areas and heights read.
struct Prepared {
  struct Piece {            // one attribute run of the parsed text, by layout run index
    text::CustomKeys keys;  // shared with the parsed text: nothing is copied
    gfx::Color color;
    bool underline = false;
    bool placeholder = false;
    const std::string& identity() const { return orEmpty(keys.find(CTTextRun::kKeyAttribute)); }
    const std::string& value() const { return orEmpty(keys.find(CTTextRun::kKeyValue)); }
    static const std::string& orEmpty(const std::string* s) {
      static const std::string kEmpty;
      return s ? *s : kEmpty;
    }
  };
  std::vector<Piece> pieces;
  std::string utf8;  // the parsed text
  text::RunLayout layout;
  text::FontMetrics metrics;
};

std::shared_ptr<const Prepared> prepareUncached(const std::string& textUtf8, const CTTextStyleModel& style,
                                                double width) {
  auto out = std::make_shared<Prepared>();
  // The runs go straight from the parser to the layout, in the style's font and spacing.
  thread_local std::vector<text::LayoutRun> runs;
  size_t used = 0;
  out->utf8.reserve(textUtf8.size());
  const double kern = static_cast<float>(style.fontSpace);
  const auto& emojis = CTTextEmojiUtil::shareInstance().emojis();
  CTTextRun::parseRuns(textUtf8, style, emojis.get(), [&](const CTTextRun::ParsedRun& run) {
    const size_t start = out->utf8.size();
    base::appendUtf8(out->utf8, run.text);
    Prepared::Piece piece{{}, run.color, run.underline, run.placeholder.has_value()};
    if (run.keys) piece.keys.setAll(*run.keys);
    out->pieces.push_back(std::move(piece));
    if (used == runs.size()) runs.emplace_back();
    text::LayoutRun& r = runs[used++];
    r.text.assign(out->utf8, start, std::string::npos);
    r.font = style.font;
    if (run.placeholder) {
      r.kern = 0;
      r.box = text::Box{run.placeholder->width, run.placeholder->ascent, run.placeholder->descent};
    } else {
      r.kern = kern;
      r.box.reset();
    }
  });
  runs.resize(used);
  // Rich text breaks by characters (grapheme clusters), never by words.
  out->layout = text::layoutRuns(runs, {width, 0}, style.lineSpace, text::WrapMode::Grapheme, false);
  out->metrics = text::fontMetrics(style.font);
  return out;
}

// 64-bit FNV-1a: descriptions are short, and the key must be cheap next to a layout.
struct Hasher {
  uint64_t h = 14695981039346656037ull;
  void bytes(const void* p, size_t n) {
    const auto* c = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ c[i]) * 1099511628211ull;
  }
  // A whole word at a time: the style key is hashed on every query.
  void real(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    h = (h ^ bits) * 1099511628211ull;
    h ^= h >> 29;
  }
  void color(const gfx::Color& c) {
    for (double d : {c.r, c.g, c.b, c.a}) real(d);
  }
};

// Every style field that changes the parse or the line breaks, and the width.
uint64_t styleId(const CTTextStyleModel& s, double width) {
  Hasher k;
  k.real(width);
  k.real(s.font.pointSize);
  const unsigned char flags = static_cast<unsigned char>(s.font.bold | (s.urlUnderLine << 1) |
                                                         (s.emailUnderLine << 2) | (s.phoneUnderLine << 3));
  k.bytes(&flags, 1);
  k.real(s.fontSpace);
  k.real(s.faceSize.width);
  k.real(s.tagImgSize.width);
  k.real(s.lineSpace);
  for (const auto* c :
       {&s.textColor, &s.atColor, &s.subjectColor, &s.keyColor, &s.urlColor, &s.emailColor, &s.phoneColor}) {
    k.color(*c);
  }
  return k.h;
}

// Lists lay out the same descriptions again on every reload, draw and height query: the most
// recently used ones are kept, keyed by a hash of the text and the style (the text itself is kept
// to tell a collision from a hit).
class PreparedCache {
 public:
  static constexpr size_t kMaxEntries = 512;

  std::shared_ptr<const Prepared> find(uint64_t key, uint64_t style, const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = index_.find(key);
    if (it == index_.end() || it->second->style != style || it->second->text != text) return nullptr;
    order_.splice(order_.begin(), order_, it->second);
    return it->second->prepared;
  }
  void insert(uint64_t key, uint64_t style, const std::string& text, std::shared_ptr<const Prepared> p) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (auto it = index_.find(key); it != index_.end()) {
      order_.erase(it->second);
      index_.erase(it);
    }
    order_.push_front({key, style, text, std::move(p)});
    index_.emplace(key, order_.begin());
    while (order_.size() > kMaxEntries) {
      index_.erase(order_.back().key);
      order_.pop_back();
    }
  }

 private:
  struct Entry {
    uint64_t key, style;
    std::string text;
    std::shared_ptr<const Prepared> prepared;
  };
  std::mutex mutex_;
  std::list<Entry> order_;  // most recent first
  std::unordered_map<uint64_t, std::list<Entry>::iterator> index_;
};

std::shared_ptr<const Prepared> prepare(const std::string& textUtf8, const CTTextStyleModel& style,
                                        double width) {
  static PreparedCache cache;
  const uint64_t sid = styleId(style, width);
  const uint64_t key = std::hash<std::string_view>()(textUtf8) ^ (sid * 0x9E3779B97F4A7C15ull);
  if (auto hit = cache.find(key, sid, textUtf8)) return hit;
  auto prepared = prepareUncached(textUtf8, style, width);
  cache.insert(key, sid, textUtf8, prepared);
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

bool startsWith(const std::string& s, const char* prefix) {
  return s.rfind(prefix, 0) == 0;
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

// Draws one fragment of text (never a placeholder) with its baseline at `baselineY` (view coordinates).
void paintText(gfx::DrawContext& c, const Prepared& p, const text::Fragment& frag,
               const Prepared::Piece& piece, const CTTextStyleModel& style, double baselineY) {
  std::string_view utf8 = std::string_view(p.utf8).substr(frag.utf8.start, frag.utf8.length());
  gfx::Point origin{frag.x, baselineY};
  c.drawText(utf8, style.font, piece.color, origin, static_cast<float>(style.fontSpace));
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
  auto prepared = prepare(*text, styleModel, rectSize.width);
  size_t laidOut = 0;
  for (const auto& line : prepared->layout.lines) {
    // Only lines that fit the rectangle whole count, as a frame of that height would hold.
    if (std::isfinite(rectSize.height) && line.top + line.height > rectSize.height + 1e-9) break;
    ++laidOut;
  }
  double lines = styleModel.numberOfLines >= 0 ? static_cast<double>(styleModel.numberOfLines)
                                               : static_cast<double>(laidOut);
  double pitch = prepared->metrics.lineHeight + styleModel.lineSpace;
  return roundHeight(lines * pitch + styleModel.lineSpace);
}

void CTTextDisplayView::render(gfx::DrawContext* context) {
  keyRectDict_.clear();
  keyAttributeDict_.clear();
  keyValues_.clear();
  if (!text_) return;
  const CTTextStyleModel& style = *styleModel_;
  const double H = bounds().height();
  auto prepared = prepare(*text_, style, bounds().width());
  const auto& metrics = prepared->metrics;
  const auto& layout = prepared->layout;
  // From the drawing frame (origin bottom-left, y up) to the view's.
  auto toView = [H](const gfx::Rect& r) {
    return gfx::Rect(r.x(), H - r.y() - r.height(), r.width(), r.height());
  };

  if (context) {
    // The height fit draws nothing on the pass that starts it.
    if (private_autoHeight_ && private_need_calc_height_) {
      private_autoHeight_ = false;
      startHeightFit(layout.lines.size(), metrics.lineHeight, style.lineSpace);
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
  size_t shown = layout.lines.size();
  if (style.numberOfLines >= 0 && !style.isAutoHeight())
    shown = std::min(shown, static_cast<size_t>(style.numberOfLines));
  if (!style.isAutoHeight()) {
    while (shown > 0 && static_cast<double>(shown) * pitch > H + 0.5) --shown;
  }
  const bool cut = shown < layout.lines.size();
  const double ellipsisWidth =
      cut ? text::measureWidth(kEllipsis, style.font, static_cast<float>(style.fontSpace)) : 0;
  gfx::Rect iconSpot;  // where the last icon was drawn, for a label that starts the next line
  for (size_t i = 0; i < shown; ++i) {
    const text::RunLine& line = layout.lines[i];
    const double baseline = H - static_cast<double>(i + 1) * pitch - metrics.descender;
    const bool lastCut = cut && i + 1 == shown;
    const double limit = bounds().width() - ellipsisWidth;
    double lineEnd = 0;
    bool stop = false;
    for (size_t f = line.firstFragment; f < line.firstFragment + line.fragmentCount && !stop; ++f) {
      const text::Fragment& frag = layout.fragments[f];
      const Prepared::Piece& piece = prepared->pieces[frag.run];
      const double x = frag.x;
      double width = frag.width;
      if (lastCut && x + width > limit) {
        // The fragment that meets the ellipsis: a picture goes whole, text keeps what fits.
        if (piece.placeholder) break;
        std::string_view utf8 = std::string_view(prepared->utf8).substr(frag.utf8.start, frag.utf8.length());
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
      if (piece.identity().empty()) continue;
      const char letter = piece.identity()[0];
      if (letter == 'F') {
        // The image name is the identity up to its "(": "F:smile".
        std::string name = piece.identity().substr(0, piece.identity().find('('));
        gfx::ImageRef image = CTTextEmojiUtil::shareInstance().imageNamed(name);
        if (startsWith(piece.identity(), "F:hyperlink") || startsWith(piece.identity(), "F:video") ||
            startsWith(piece.identity(), "F:photo")) {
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
      auto found = keyAttributeDict_.find(piece.identity());
      if (found == keyAttributeDict_.end()) {
        found = keyAttributeDict_.emplace(piece.identity(), std::vector<gfx::Rect>{}).first;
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
      keyRectDict_[piece.identity()] = rect;
      keyValues_[piece.identity()] = piece.value();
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
