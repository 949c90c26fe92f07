#pragma once
// A friend who may be mentioned with "@", the Latin key the picker sorts by, and the helpers that sort
// the friends and group them under their initials.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmor {

// The text's Latin key: Han characters as lower-case syllables without tone marks, written together;
// Latin letters keep their case and lose their accents; spaces are removed; anything else stays.
std::string pinyin(std::string_view text);

struct ContactModel {
  std::optional<std::string> nick_name, friend_id, user_avatar;
  // The sort key: nick_name's pinyin (never read from a reply).
  std::string pinyin;

  // Sets nick_name and its key; an absent name changes nothing.
  void setName(const std::optional<std::string>& name);
};

class ContactDataHelper {
 public:
  using Group = std::vector<ContactModel>;

  // The friends sorted by their keys and grouped: one group per run of the same ASCII initial (case
  // counts: "T" and "t" are two groups), then the group of all other initials (digits, symbols, Han
  // left untransliterated, an empty key) last.
  static std::vector<Group> getFriendListDataBy(const std::vector<ContactModel>& friends);
  // The section index: the index-search symbol, then per group its upper-case ASCII initial or "#".
  static std::vector<std::string> getFriendListSectionBy(const std::vector<Group>& groups);
  // Orders two keys character by character (whole characters, by code point: ASCII order, upper case
  // before lower case, digits before letters), a key before its own extensions. Below 0 when a
  // sorts first, 0 when equal.
  static int comparePinyin(const std::string& a, const std::string& b);
};

}  // namespace velmor
