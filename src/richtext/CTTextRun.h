#pragma once
// The markup parser of descriptions: rewrites an attributed text in place, removing tag, link, key,
// subject and at markup, marking links, e-mail addresses, phone numbers, topics and mentions as spans,
// and turning known emoji codes into one-character placeholders.
//
// A span carries two text attributes: kKeyAttribute, its identity (a kind letter, the value, then
// "{NSRange: {location, length}}" of where its pass put it), and kKeyValue, the value a tap reports.
// An emoji placeholder's identity is "F:<image>(<location>,<length>)" and its value the image name.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/AttributedString.h"
#include "src/richtext/CTTextStyleModel.h"

namespace velmor {

class CTTextRun {
 public:
  using EmojiTable = std::map<std::string, std::string>;

  static inline const std::string kKeyAttribute = "keyAttribute";
  static inline const std::string kKeyValue = "keyValue";

  // Takes the shared table of CTTextEmojiUtil.
  CTTextRun();

  std::shared_ptr<CTTextStyleModel> styleModel = std::make_shared<CTTextStyleModel>();
  std::shared_ptr<const EmojiTable> emojis;
  // Ranges of the tag, link and e-mail spans, which phone numbers must not overlap.
  std::vector<text::Range> regularResult;

  void setStyleModel(std::shared_ptr<CTTextStyleModel> s) { styleModel = std::move(s); }

  // Empties regularResult, then runs the five passes in order on `attString`.
  void runsWithAttString(text::AttributedString& attString);

  // One run of a parsed description: what the attributed string would hold over `text`.
  struct ParsedRun {
    std::u16string_view text;
    const gfx::Color& color;
    bool underline = false;
    const std::optional<text::Placeholder>& placeholder;
    // A span's keys: its identity and value, as the attributed string would hold them.
    bool span = false;
    std::string_view identity, value;
  };
  // Parses `utf8` as runsWithAttString parses the string createAttributedStringWithText makes of it
  // in `style`, without building the attributed string: each run of the result goes to `each`, in
  // order. For the view's layout, which reads the runs once.
  static void parseRuns(std::string_view utf8, const CTTextStyleModel& style, const EmojiTable* emojis,
                        const std::function<void(const ParsedRun&)>& each);
  // parseRuns, with its shortcuts (`shortcuts`) or without: tests and the fuzzer compare the two.
  static void parseRunsOf(std::string_view utf8, const CTTextStyleModel& style, const EmojiTable* emojis,
                          const std::function<void(const ParsedRun&)>& each, bool shortcuts);

  static void runsTagWithAttString(text::AttributedString& attString,
                                   std::vector<text::Range>& regularResults,
                                   const CTTextStyleModel& styleModel);
  static void runsURLWithAttString(text::AttributedString& attString,
                                   std::vector<text::Range>& regularResults,
                                   const CTTextStyleModel& styleModel);
  static void runsEmailWithAttString(text::AttributedString& attString,
                                     std::vector<text::Range>& regularResults,
                                     const CTTextStyleModel& styleModel);
  static void runsPhoneWithAttString(text::AttributedString& attString,
                                     std::vector<text::Range>& regularResults,
                                     const CTTextStyleModel& styleModel);
  // Reads neither regularResults nor adds to it.
  static void runsOtherWithAttString(text::AttributedString& attString,
                                     std::vector<text::Range>& regularResults,
                                     const CTTextStyleModel& styleModel, const EmojiTable& emojis);

  // The placeholder box of an emoji and of a tag or link icon.
  static double emojiRunWidth(const CTTextStyleModel& s) { return s.faceSize.width; }
  static double tagRunWidth(const CTTextStyleModel& s) { return s.tagImgSize.width; }
  static double runDelegateAscent(const CTTextStyleModel& s);
  static double runDelegateDescent(const CTTextStyleModel& s);
};

}  // namespace velmor
