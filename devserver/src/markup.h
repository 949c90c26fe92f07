// Descriptions travel with the app's rich-text markup (<at>, <subject>, <key>, <tag>, <a href>, the
// #{...} / ${...} / @{...} forms, emoji codes in square brackets). The server keeps the marked-up text
// and derives from it the plain text (`video_nontag_desc`) and the topics that feed the label search.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace devserver {

struct Mention {
  std::int64_t userId = 0;
  std::string nickName;
};

// The description as a reader sees it: markup replaced by what it shows (#topic#, @name, the label of
// a tag or link); emoji codes stay as they are.
std::string plainDescription(const std::string& marked);

// A description typed on the publish screen ("... #美食# ... @小红") turned into markup: each #topic#
// becomes #{topic} and each @name of a mentioned user @{name:id}.
std::string markUpDescription(const std::string& typed, const std::vector<Mention>& mentions);

// Whether a marked-up text mentions `who` in one of the markup's mention forms: @{name:id} (the id
// decides), @{name} or <at>name</at> (the name decides). A bare "@", as in an e-mail address, is none.
bool mentions(const std::string& marked, const Mention& who);

// Topics of a marked-up description, without their # marks, each once, in order.
std::vector<std::string> topicsOf(const std::string& marked);

}  // namespace devserver
