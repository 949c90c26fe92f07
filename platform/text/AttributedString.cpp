/*
 * Implements CustomKeys, a key-ordered list of entries that is a slice of an immutable Block which
 * many values can share. It also implements AttributedString, a UTF-16 text with a list of
 * attribute pieces whose lengths add up to the text's length. Single edits split pieces at the
 * ends of the range with splitAt, change or remove the pieces between, and merge equal neighbours
 * with coalesce. applyEdits instead rebuilds the text and pieces in one pass into thread-local
 * buffers and swaps them in. Changing a CustomKeys always builds a new Block, so values still
 * sharing the old one are unaffected.
 */
#include "platform/text/AttributedString.h"

#include <algorithm>

#include "platform/base/Utf16.h"

namespace text {

std::optional<std::string_view> CustomKeys::find(std::string_view key) const {
  // The empty check comes first because block_ can be null when there are no entries.
  for (const auto* e = empty() ? nullptr : begin(); e && e != end(); ++e) {
    if (block_->key(*e) == key) return block_->value(*e);
  }
  return std::nullopt;
}

void CustomKeys::assign(const std::vector<std::pair<std::string_view, std::string_view>>& entries) {
  // All keys and values go into one string, with offsets in the entries. For example,
  // ("a","1"),("bc","2") gives text "a1bc2" and entries {0,1,1,1},{2,2,4,1}.
  auto block = std::make_shared<Block>();
  size_t size = 0;
  for (const auto& [k, v] : entries) size += k.size() + v.size();
  block->text.reserve(size);
  block->entries.reserve(entries.size());
  for (const auto& [k, v] : entries) {
    Block::Entry e;
    e.keyAt = static_cast<uint32_t>(block->text.size());
    e.keyLength = static_cast<uint32_t>(k.size());
    block->text += k;
    e.valueAt = static_cast<uint32_t>(block->text.size());
    e.valueLength = static_cast<uint32_t>(v.size());
    block->text += v;
    block->entries.push_back(e);
  }
  count_ = entries.size();
  first_ = 0;
  // The old block is released only here, after any views into it have been copied.
  block_ = std::move(block);
}

void CustomKeys::set(std::string_view key, std::string_view value) {
  // The views may point into this block, which stays alive until the new one is made.
  std::vector<std::pair<std::string_view, std::string_view>> entries;
  entries.reserve(count_ + 1);
  bool placed = false;
  for (const auto* e = empty() ? nullptr : begin(); e && e != end(); ++e) {
    const std::string_view k = block_->key(*e);
    // The new key goes before the first key that is not smaller, which keeps the order. Setting
    // "b" in a,c gives a,b,c; setting "c" drops the old value of c.
    if (!placed && key <= k) {
      entries.emplace_back(key, value);
      placed = true;
      if (k == key) continue;
    }
    entries.emplace_back(k, block_->value(*e));
  }
  if (!placed) entries.emplace_back(key, value);
  assign(entries);
}

void CustomKeys::setAll(const CustomKeys& keys) {
  if (keys.empty()) return;
  bool covered = true;  // every key held now is among the new ones
  for (const auto* e = empty() ? nullptr : begin(); e && e != end(); ++e) {
    covered = covered && keys.find(block_->key(*e)).has_value();
  }
  // When the new keys cover every current key, the result is exactly `keys`, so its block is
  // shared instead of copied.
  if (covered) {
    *this = keys;
    return;
  }
  const CustomKeys from = keys;  // `keys` may be this very object
  // Otherwise each key is set in turn, and each set builds a new block.
  for (const auto* e = from.begin(); e != from.end(); ++e) set(from.block_->key(*e), from.block_->value(*e));
}

void CustomKeys::setAll(const std::shared_ptr<const Entries>& entries) {
  if (!entries || entries->empty()) return;
  // The views point into *entries, which the shared_ptr keeps alive for the whole call; assign
  // expects them already in key order.
  std::vector<std::pair<std::string_view, std::string_view>> views(entries->begin(), entries->end());
  CustomKeys keys;
  keys.assign(views);
  setAll(keys);
}

bool CustomKeys::operator==(const CustomKeys& o) const {
  if (count_ != o.count_) return false;
  // With equal counts, the same block and the same first entry mean the same entries; otherwise
  // pairs are compared in order.
  if (count_ == 0 || (block_ == o.block_ && first_ == o.first_)) return true;
  for (size_t i = 0; i < count_; ++i) {
    const Block::Entry& a = begin()[i];
    const Block::Entry& b = o.begin()[i];
    if (block_->key(a) != o.block_->key(b) || block_->value(a) != o.block_->value(b)) return false;
  }
  return true;
}

AttributedString::AttributedString(std::u16string text, Attributes attributes)
    : text_(std::move(text)), emptyAttributes_(attributes) {
  // An empty text gets no piece; its attributes wait in emptyAttributes_.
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
  // For a text of length 5, {3,10} clamps to {3,2} and {8,1} clamps to {5,0}.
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
  // An index past the end gets the last piece's attributes, or emptyAttributes_ when there are no
  // pieces, with an effective range of {length,0}.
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
    // With pieces of 4 and 6, splitAt(4) returns 1 unchanged. splitAt(7) cuts the second piece
    // into 3 and 3 and returns 2. splitAt(length) returns the piece count.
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
  // `out` is the last piece kept. Zero-length pieces are skipped and equal neighbours merged in
  // place.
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
  // The first piece is never checked in the loop, so an empty one is removed here.
  if (pieces_.front().length == 0) pieces_.erase(pieces_.begin());
}

void AttributedString::editAttributes(Range r, const std::function<void(Attributes&)>& edit) {
  r = clamp(r);
  if (r.length == 0) return;
  // The start is split before the end: splitting at the end never shifts the index of the start
  // piece, but the reverse order would.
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
  editAttributes(r, [&](Attributes& a) { a.custom.set(key, value); });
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
    // For text "abc": replacing {1,1} takes index 1, inserting at 2 takes index 1, and inserting
    // at 0 takes index 0.
    size_t from = r.length > 0 || r.location == 0 ? r.location : r.location - 1;
    inherited = attributesAt(std::min(from, text_.size() - 1));
  }
  size_t first = splitAt(r.location);
  size_t last = splitAt(r.end());
  pieces_.erase(pieces_.begin() + static_cast<ptrdiff_t>(first),
                pieces_.begin() + static_cast<ptrdiff_t>(last));
  if (!with.empty()) {
    // An empty `with` only removes characters; otherwise one piece takes the place of the removed
    // ones.
    pieces_.insert(pieces_.begin() + static_cast<ptrdiff_t>(first), Piece{with.size(), inherited});
  }
  text_.replace(r.location, r.length, with);
  // An emptied text keeps the inherited attributes for the next insertion.
  if (text_.empty()) emptyAttributes_ = std::move(inherited);
  coalesce();
}

void AttributedString::assign(std::u16string text, std::vector<Piece> pieces, const Attributes* emptied) {
  text_ = std::move(text);
  pieces_ = std::move(pieces);
  size_t out = 0;
  for (size_t i = 0; i < pieces_.size(); ++i) {
    if (pieces_[i].length == 0) continue;
    // Unlike coalesce, `out` counts the pieces kept, so an empty first piece never survives.
    if (out > 0 && pieces_[out - 1].attributes == pieces_[i].attributes) {
      pieces_[out - 1].length += pieces_[i].length;
    } else {
      if (out != i) pieces_[out] = std::move(pieces_[i]);
      ++out;
    }
  }
  pieces_.resize(out);
  if (text_.empty() && emptied) emptyAttributes_ = *emptied;
}

void AttributedString::assignDistinct(std::u16string_view text, std::vector<Piece> pieces,
                                      const Attributes* emptied) {
  // assign on the existing string can reuse its storage.
  text_.assign(text);
  pieces_ = std::move(pieces);
  if (text_.empty() && emptied) emptyAttributes_ = *emptied;
}

namespace {

void applyEditAttributes(const AttributedString::Edit& e, Attributes& a) {
  if (e.foregroundColor) a.foregroundColor = *e.foregroundColor;
  // An edit can only turn underline on, never off.
  if (e.underline) a.underline = true;
  if (e.placeholder) a.placeholder = e.placeholder;
  // A null or empty custom list changes nothing.
  a.custom.setAll(e.custom);
}

}  // namespace

void AttributedString::applyEdits(const std::vector<Edit>& edits) {
  if (edits.empty()) return;
  // Built in buffers kept from the last batch on this thread, which then take the old ones.
  thread_local std::u16string textBuffer;
  thread_local std::vector<Piece> pieceBuffer;
  std::u16string& text = textBuffer;
  std::vector<Piece>& pieces = pieceBuffer;
  text.clear();
  pieces.clear();
  text.reserve(text_.size());
  // Each edit can add at most two boundaries to the old pieces.
  pieces.reserve(pieces_.size() + 2 * edits.size() + 1);
  auto append = [&pieces](size_t length, Attributes&& a) {
    if (length == 0) return;
    if (!pieces.empty() && pieces.back().attributes == a) {
      pieces.back().length += length;
    } else {
      pieces.push_back({length, std::move(a)});
    }
  };

  // Walks the old pieces: `pi` is the piece holding old position `pos`, `pieceStart` where it starts.
  size_t pi = 0, pieceStart = 0, pos = 0;
  auto advanceTo = [&](size_t target) {
    // The cursor only moves forward; afterwards pieceStart is at or before `target` within piece
    // `pi`.
    while (pi < pieces_.size() && pieceStart + pieces_[pi].length <= target) {
      pieceStart += pieces_[pi].length;
      ++pi;
    }
  };
  // Copies the old text over [pos, to), editing each piece's copy when `edit` is given.
  auto copyTo = [&](size_t to, const Edit* edit) {
    if (to <= pos) return;
    text.append(text_, pos, to - pos);
    while (pos < to) {
      advanceTo(pos);
      // This guards against running past the last piece.
      if (pi >= pieces_.size()) break;
      size_t end = std::min(to, pieceStart + pieces_[pi].length);
      Attributes a = pieces_[pi].attributes;
      if (edit) applyEditAttributes(*edit, a);
      append(end - pos, std::move(a));
      pos = end;
    }
    pos = to;
  };

  Attributes lastInherited;
  bool emptiedByReplace = false;
  for (const Edit& e : edits) {
    Range r = clamp(e.range);
    if (r.location < pos) continue;  // out of order or overlapping: not applied
    copyTo(r.location, nullptr);
    if (!e.replace) {
      copyTo(r.end(), &e);
      continue;
    }
    Attributes inherited;
    if (text_.empty()) {
      inherited = emptyAttributes_;
    } else {
      // When the character to inherit from lies before the cursor's piece, which happens for an
      // insertion just after a boundary, attributesAt scans from the start instead.
      size_t from = std::min(r.length > 0 || r.location == 0 ? r.location : r.location - 1, text_.size() - 1);
      if (from >= pieceStart) {
        advanceTo(from);
        inherited = pieces_[pi].attributes;
      } else {
        inherited = attributesAt(from);
      }
    }
    lastInherited = inherited;
    emptiedByReplace = true;
    text.append(e.replacement);
    applyEditAttributes(e, inherited);
    append(e.replacement.size(), std::move(inherited));
    // The replaced characters of the old text are skipped.
    pos = r.end();
  }
  copyTo(text_.size(), nullptr);
  // The swap leaves the old text's storage in the buffer for the next batch.
  text_.swap(text);
  pieces_.swap(pieces);
  pieces.clear();  // lets go of the old runs' shared keys now
  // Only a replacement can empty the text, and the last one's inherited attributes are kept, as in
  // replaceCharacters.
  if (text_.empty() && emptiedByReplace) emptyAttributes_ = std::move(lastInherited);
}

}  // namespace text
