#include "platform/text/AttributedString.h"

#include <algorithm>

#include "platform/base/Utf16.h"

namespace text {

AttributedString::AttributedString(std::u16string text, Attributes attributes)
    : text_(std::move(text)), emptyAttributes_(attributes) {
  if (!text_.empty()) pieces_.push_back({text_.size(), std::move(attributes)});
}

AttributedString::AttributedString(std::string_view utf8, Attributes attributes)
    : AttributedString(base::toUtf16(utf8), std::move(attributes)) {}

std::u16string AttributedString::substring(Range r) const {
  r = clamp(r);
  return text_.substr(r.location, r.length);
}

Range AttributedString::clamp(Range r) const {
  size_t loc = std::min(r.location, text_.size());
  return {loc, std::min(r.length, text_.size() - loc)};
}

const Attributes& AttributedString::attributesAt(size_t index, Range* effective) const {
  size_t start = 0;
  for (const auto& p : pieces_) {
    if (index < start + p.length) {
      if (effective) *effective = {start, p.length};
      return p.attributes;
    }
    start += p.length;
  }
  if (effective) *effective = {text_.size(), 0};
  return pieces_.empty() ? emptyAttributes_ : pieces_.back().attributes;
}

std::vector<AttributedString::Run> AttributedString::runs() const {
  std::vector<Run> out;
  out.reserve(pieces_.size());
  size_t start = 0;
  for (const auto& p : pieces_) {
    out.push_back({{start, p.length}, &p.attributes});
    start += p.length;
  }
  return out;
}

size_t AttributedString::splitAt(size_t index) {
  size_t start = 0;
  for (size_t i = 0; i < pieces_.size(); ++i) {
    if (index == start) return i;
    if (index < start + pieces_[i].length) {
      Piece tail{start + pieces_[i].length - index, pieces_[i].attributes};
      pieces_[i].length = index - start;
      pieces_.insert(pieces_.begin() + static_cast<ptrdiff_t>(i) + 1, std::move(tail));
      return i + 1;
    }
    start += pieces_[i].length;
  }
  return pieces_.size();
}

void AttributedString::coalesce() {
  if (pieces_.size() < 2) return;
  size_t out = 0;
  for (size_t i = 1; i < pieces_.size(); ++i) {
    if (pieces_[i].length == 0) continue;
    if (pieces_[out].length > 0 && pieces_[i].attributes == pieces_[out].attributes) {
      pieces_[out].length += pieces_[i].length;
    } else {
      ++out;
      if (out != i) pieces_[out] = std::move(pieces_[i]);
    }
  }
  pieces_.resize(out + 1);
  if (pieces_.front().length == 0) pieces_.erase(pieces_.begin());
}

void AttributedString::editAttributes(Range r, const std::function<void(Attributes&)>& edit) {
  r = clamp(r);
  if (r.length == 0) return;
  size_t first = splitAt(r.location);
  size_t last = splitAt(r.end());
  for (size_t i = first; i < last; ++i) edit(pieces_[i].attributes);
  coalesce();
}

void AttributedString::setForegroundColor(Range r, gfx::Color c) {
  editAttributes(r, [&](Attributes& a) { a.foregroundColor = c; });
}

void AttributedString::setUnderline(Range r, bool on) {
  editAttributes(r, [&](Attributes& a) { a.underline = on; });
}

void AttributedString::setCustom(Range r, const std::string& key, const std::string& value) {
  editAttributes(r, [&](Attributes& a) { a.custom[key] = value; });
}

void AttributedString::setPlaceholder(Range r, const Placeholder& p) {
  editAttributes(r, [&](Attributes& a) { a.placeholder = p; });
}

void AttributedString::replaceCharacters(Range r, std::u16string_view with) {
  r = clamp(r);
  Attributes inherited;
  if (text_.empty()) {
    inherited = emptyAttributes_;
  } else {
    size_t from = r.length > 0 || r.location == 0 ? r.location : r.location - 1;
    inherited = attributesAt(std::min(from, text_.size() - 1));
  }
  size_t first = splitAt(r.location);
  size_t last = splitAt(r.end());
  pieces_.erase(pieces_.begin() + static_cast<ptrdiff_t>(first),
                pieces_.begin() + static_cast<ptrdiff_t>(last));
  if (!with.empty()) {
    pieces_.insert(pieces_.begin() + static_cast<ptrdiff_t>(first), Piece{with.size(), inherited});
  }
  text_.replace(r.location, r.length, with);
  if (text_.empty()) emptyAttributes_ = std::move(inherited);
  coalesce();
}

}  // namespace text
