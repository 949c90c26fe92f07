/*
 * Converts between typed descriptions and the app's markup, and reads the markup back.
 * plainDescription rewrites each markup form with a fixed list of regular expressions, and
 * markUpDescription scans typed text once from left to right. mentions and topicsOf each walk the
 * matches of a single regex. cleanTopic is shared by markUpDescription and topicsOf, so text that
 * would not be wrapped as a topic is also never reported as one.
 */
#include "markup.h"

#include <algorithm>
#include <regex>

#include "util.h"

namespace devserver {
namespace {

constexpr std::size_t kMaxTopicUtf16 = 20;

// A topic must be non-empty, at most 20 by utf16Length and not only blanks. It must also be free
// of the listed characters, among them space, '#', ':' and the brackets, any of which would break
// the #{...} form.
bool cleanTopic(const std::string& t) {
  if (t.empty() || utf16Length(t) > kMaxTopicUtf16 || trim(t).empty()) return false;
  return t.find_first_of("#{}@<>\n\r\t $[]:") == std::string::npos;
}

bool cleanName(const std::string& n) {
  return !n.empty() && n.find_first_of("{}:\n\r<>") == std::string::npos;
}

}  // namespace

std::string plainDescription(const std::string& marked) {
  // The rules are compiled once, on the first call. Each rule runs over the whole output of the
  // one before it, so text uncovered by an earlier rule can match a later one: "<key>#{x:1}</key>"
  // becomes "#{x:1}" and then "#x#".
  static const std::vector<std::pair<std::regex, std::string>> rules = [] {
    std::vector<std::pair<std::regex, std::string>> r;
    r.emplace_back(std::regex("<tag type='[a-zA-Z0-9_]*' value='[^'\\n]*'>(.*?)</tag>"), "$1");
    r.emplace_back(std::regex("<a href='[^'\\n]*'>(.*?)</a>"), "$1");
    r.emplace_back(std::regex("<at>(.*?)</at>"), "@$1");
    r.emplace_back(std::regex("<subject>(.*?)</subject>"), "#$1#");
    r.emplace_back(std::regex("<key>(.*?)</key>"), "$1");
    r.emplace_back(std::regex("#\\{([^}:\\n]*)(:[^}\\n]*)?\\}"), "#$1#");
    r.emplace_back(std::regex("\\$\\{([^}:\\n]*)(:[^}\\n]*)?\\}"), "$1");
    r.emplace_back(std::regex("@\\{([^}:\\n]*)(:[^}\\n]*)?\\}"), "@$1");
    return r;
  }();
  std::string out = marked;
  for (const auto& [re, fmt] : rules) out = std::regex_replace(out, re, fmt);
  return out;
}

std::string markUpDescription(const std::string& typed, const std::vector<Mention>& mentions) {
  std::vector<Mention> names;
  for (const auto& m : mentions)
    if (cleanName(m.nickName)) names.push_back(m);
  // Longest name first, so that "@小红花" is not taken for "@小红".
  std::stable_sort(names.begin(), names.end(),
                   [](const Mention& a, const Mention& b) { return a.nickName.size() > b.nickName.size(); });

  std::string out;
  std::size_t i = 0;
  while (i < typed.size()) {
    char c = typed[i];
    // A '#' with no clean text before the next '#' is copied as is, and the scan resumes right
    // after it. In "#a b#c#" the space rejects "a b", but the middle '#' then opens the topic "c",
    // giving "#a b#{c}".
    if (c == '#') {
      auto close = typed.find('#', i + 1);
      if (close != std::string::npos) {
        std::string topic = typed.substr(i + 1, close - i - 1);
        if (cleanTopic(topic)) {
          out += "#{" + topic + "}";
          i = close + 1;
          continue;
        }
      }
    } else if (c == '@') {
      const Mention* hit = nullptr;
      for (const auto& m : names)
        if (typed.compare(i + 1, m.nickName.size(), m.nickName) == 0) {
          hit = &m;
          break;
        }
      if (hit) {
        out += "@{" + hit->nickName + ":" + std::to_string(hit->userId) + "}";
        i += 1 + hit->nickName.size();
        continue;
      }
    }
    out += c;
    ++i;
  }
  return out;
}

bool mentions(const std::string& marked, const Mention& who) {
  static const std::regex form("<at>(.*?)</at>|@\\{([^}:\\n]*)(?::([^}\\n]*))?\\}");
  for (auto it = std::sregex_iterator(marked.begin(), marked.end(), form); it != std::sregex_iterator(); ++it) {
    const auto& m = *it;
    // Group 1 is the <at> form and group 3 the text after ':'. When that text is present only the
    // id decides, even if the name differs.
    if (m[1].matched) {
      if (m[1].str() == who.nickName) return true;
    } else if (m[3].matched) {
      std::int64_t id = 0;
      if (parseInt(m[3].str(), id) && id == who.userId) return true;
    } else if (m[2].str() == who.nickName) {
      return true;
    }
  }
  return false;
}

std::vector<std::string> topicsOf(const std::string& marked) {
  static const std::regex topic("<subject>(.*?)</subject>|#\\{([^}:\\n]*)(?::[^}\\n]*)?\\}");
  std::vector<std::string> out;
  for (auto it = std::sregex_iterator(marked.begin(), marked.end(), topic); it != std::sregex_iterator();
       ++it) {
    std::string t = trim((*it)[1].matched ? (*it)[1].str() : (*it)[2].str());
    if (cleanTopic(t) && std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
  }
  return out;
}

}  // namespace devserver
