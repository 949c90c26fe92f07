/*
 * Builds the friend picker's sections. `pinyin` turns a nickname into a Latin key, and `setName`
 * stores that key on the model. `getFriendListDataBy` sorts the friends by key with
 * `comparePinyin` and splits them into runs that share an ASCII initial. `getFriendListSectionBy`
 * then derives one index title per group, so the two results line up only when the groups come
 * from `getFriendListDataBy`.
 */
#include "src/record/ContactModel.h"

#include <algorithm>

#include "platform/base/Transliterate.h"
#include "platform/base/Utf16.h"
#include "platform/ui/TableView.h"

namespace velmor {

namespace {

std::u32string codePoints(const std::string& utf8) {
  const std::u16string u = base::toUtf16(utf8);
  std::u32string out;
  out.reserve(u.size());
  for (size_t i = 0; i < u.size(); ++i) {
    char32_t c = u[i];
    // A high surrogate followed by a low one becomes one code point, e.g. D83D DE00 gives 1F600. A
    // lone surrogate is kept as its own unit.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < u.size() && u[i + 1] >= 0xDC00 && u[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (u[i + 1] - 0xDC00);
      ++i;
    }
    out.push_back(c);
  }
  return out;
}

// The key's first character when it is an ASCII letter; 0 otherwise. Only a letter that is ASCII
// itself counts: a character whose low byte happens to spell one does not.
char asciiInitial(const std::string& key) {
  if (key.empty()) return 0;
  const unsigned char c = static_cast<unsigned char>(key[0]);
  return ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) ? static_cast<char>(c) : 0;
}

}  // namespace

std::string pinyin(std::string_view text) {
  std::string key = base::latinWithoutTones(text);
  // Only the ASCII space is removed; tabs and other spaces stay in the key.
  key.erase(std::remove(key.begin(), key.end(), ' '), key.end());
  return key;
}

void ContactModel::setName(const std::optional<std::string>& name) {
  if (!name) return;
  nick_name = name;
  pinyin = velmor::pinyin(*name);
}

int ContactDataHelper::comparePinyin(const std::string& a, const std::string& b) {
  const std::u32string ka = codePoints(a), kb = codePoints(b);
  const size_t n = std::min(ka.size(), kb.size());
  for (size_t i = 0; i < n; ++i) {
    // Because this compares code points rather than UTF-16 units, characters above the BMP sort
    // after all BMP characters.
    if (ka[i] != kb[i]) return ka[i] < kb[i] ? -1 : 1;
  }
  if (ka.size() == kb.size()) return 0;
  // E.g. "Li" against "Lin": the first two agree, so the shorter key sorts first and -1 is
  // returned.
  return ka.size() < kb.size() ? -1 : 1;
}

std::vector<ContactDataHelper::Group> ContactDataHelper::getFriendListDataBy(
    const std::vector<ContactModel>& friends) {
  std::vector<ContactModel> sorted = friends;
  // The sort is stable, so friends with equal keys keep their input order within a group.
  std::stable_sort(sorted.begin(), sorted.end(), [](const ContactModel& x, const ContactModel& y) {
    return comparePinyin(x.pinyin, y.pinyin) < 0;
  });
  std::vector<Group> out;
  Group current, others;
  char initial = 0;
  for (auto& f : sorted) {
    const char c = asciiInitial(f.pinyin);
    if (!c) {
      // Digits sort before letters, but are moved here so the "#" group always comes last.
      others.push_back(std::move(f));
      continue;
    }
    // Sorting makes each initial one contiguous run. Keys "9a", "Bo", "bo" and "Li" sort as 9a,
    // Bo, Li, bo, and give the groups [Bo], [Li], [bo], [9a].
    if (c != initial) {
      if (!current.empty()) out.push_back(std::move(current));
      current.clear();
      initial = c;
    }
    current.push_back(std::move(f));
  }
  if (!current.empty()) out.push_back(std::move(current));
  if (!others.empty()) out.push_back(std::move(others));
  return out;
}

std::vector<std::string> ContactDataHelper::getFriendListSectionBy(const std::vector<Group>& groups) {
  // The first title is the search symbol, so title i + 1 belongs to group i.
  std::vector<std::string> titles{ui::kTableViewIndexSearch};
  for (const auto& g : groups) {
    const char c = g.empty() ? 0 : asciiInitial(g.front().pinyin);
    // A lower-case group is titled in upper case, so the example above gives the titles "B", "L",
    // "B" and "#".
    titles.push_back(c ? std::string(1, static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c)) : "#");
  }
  return titles;
}

}  // namespace velmor
