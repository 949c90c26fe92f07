/*
 * Checks how the model mapper turns JSON values into the text fields of each model: what
 * mappedText, mappedNumber and valueAsSent give for every value kind, which fields each model
 * reads as numbers and which as text, and how mapList and mapListAt skip entries that are not
 * objects. The last test checks that descriptions are cut to kMaxDescriptionUnits UTF-16 units on
 * every path. These paths are fromJson, byHand, the quick reader and parseReplyObject on the
 * reply's bytes, both as dumped and with every character escaped. Each test builds its base::Json
 * values inline and shares no state with the others.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/Utf16.h"
#include "platform/base/Value.h"
#include "src/model/Description.h"
#include "src/model/ListReader.h"
#include "src/model/ModelMapper.h"
#include "src/model/Models.h"
#include "src/net/Reply.h"

namespace velmor {
namespace {

using base::Json;

// One value under the key "k", read by the mapper as text and as number, and by hand.
struct FieldCase {
  const char* name;
  Json item;
  // The expected result of mappedText for this value.
  const char* asText;
  // The expected result of mappedNumber for this value.
  const char* asNumber;
  // The expected result of valueAsSent for this value.
  const char* byHand;
};

TEST(ModelMapper, ConvertsEachValueByTheFieldsKind) {
  // An empty object stands for a key that was not sent.
  const Json none = Json::object();
  // Numeric text is normalised only as a number, so "07" becomes "7", "+5" becomes "5", "2.50"
  // becomes "2.5" and " 42 " becomes "42". Text that is not wholly a number, such as "12abc" or
  // the 24-digit string, comes through as sent. Booleans give "1" and "0". null, objects, arrays,
  // a missing key and an item that is not an object give "". 9007199254740993 is 2^53+1, which a
  // double cannot hold, and it must stay exact in all three readings.
  const std::vector<FieldCase> cases = {
      {"number", {{"k", 1}}, "1", "1", "1"},
      {"numeric text", {{"k", "1"}}, "1", "1", "1"},
      {"leading zero", {{"k", "07"}}, "07", "7", "07"},
      {"signed text", {{"k", "+5"}}, "+5", "5", "+5"},
      {"negative text", {{"k", "-12"}}, "-12", "-12", "-12"},
      {"decimal", {{"k", 2.5}}, "2.5", "2.5", "2.5"},
      {"decimal text", {{"k", "2.50"}}, "2.50", "2.5", "2.50"},
      {"whole float", {{"k", 375.0}}, "375", "375", "375"},
      {"text with spaces", {{"k", " 42 "}}, " 42 ", "42", " 42 "},
      {"big id", {{"k", 9007199254740993LL}}, "9007199254740993", "9007199254740993", "9007199254740993"},
      {"big id text",
       {{"k", "9007199254740993"}},
       "9007199254740993",
       "9007199254740993",
       "9007199254740993"},
      {"too long to be a number",
       {{"k", "123456789012345678901234"}},
       "123456789012345678901234",
       "123456789012345678901234",
       "123456789012345678901234"},
      {"words", {{"k", "abc"}}, "abc", "abc", "abc"},
      {"digits then words", {{"k", "12abc"}}, "12abc", "12abc", "12abc"},
      {"empty text", {{"k", ""}}, "", "", ""},
      {"true", {{"k", true}}, "1", "1", "1"},
      {"false", {{"k", false}}, "0", "0", "0"},
      {"null", {{"k", nullptr}}, "", "", ""},
      {"object", {{"k", {{"a", 1}}}}, "", "", ""},
      {"array", {{"k", Json::array({1, 2})}}, "", "", ""},
      {"missing", none, "", "", ""},
      {"not an object", Json::array({1}), "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(mappedText(c.item, "k"), c.asText);
    EXPECT_EQ(mappedNumber(c.item, "k"), c.asNumber);
    EXPECT_EQ(valueAsSent(c.item, "k"), c.byHand);
  }
}

// A flag or count reads the same whether the server sent 1 or "1", through the mapper or by hand.
TEST(ModelMapper, NumberOrTextGivesTheSameTextAndInteger) {
  // Covers the number 1 and the text "1" for every field at once.
  for (const Json& one : {Json(1), Json("1")}) {
    const Json item = {{"video_id", one}, {"is_like", one}, {"like_nums", one}, {"play_nums", one}};
    // Both ways of filling a PraiseModel must agree on these fields.
    for (const PraiseModel& m : {PraiseModel::fromJson(item), PraiseModel::byHand(item)}) {
      EXPECT_EQ(m.is_like, "1");
      // like_nums holds text; integerValueOfText turns it into the count 1 whichever kind was
      // sent.
      EXPECT_EQ(base::integerValueOfText(m.like_nums), 1);
      EXPECT_EQ(m.video_id, "1");
    }
    EXPECT_EQ(HotModel::fromJson(item).play_nums, "1");
    EXPECT_EQ(CommentModel::fromJson(item).is_like, "1");
  }
}

TEST(ModelMapper, MissingNullAndWrongKindsLeaveFieldsEmpty) {
  const Json item = {{"video_id", 5},
                     {"video_url", nullptr},
                     {"video_cover", {{"url", "x"}}},
                     {"author_name", Json::array({"a"})},
                     {"cover_hieght", "480"}};
  // Each field falls to "" on its own, so one bad value never empties the rest of the card.
  HotModel m = HotModel::fromJson(item);
  EXPECT_EQ(m.video_id, "5");
  EXPECT_EQ(m.video_url, "");
  EXPECT_EQ(m.video_cover, "");
  EXPECT_EQ(m.author_name, "");
  EXPECT_EQ(m.is_concern, "");
  // "480" is already in the form the number field produces, so it comes through unchanged.
  EXPECT_EQ(m.cover_hieght, "480");
  // The correct spelling is not the server's key.
  EXPECT_EQ(HotModel::fromJson({{"cover_height", 480}}).cover_hieght, "");

  // An item that is not an object gives a model with every field empty rather than failing.
  for (const Json& notAnObject : {Json(), Json(3), Json("text"), Json::array()}) {
    EXPECT_EQ(HotModel::fromJson(notAnObject).video_id, "");
    EXPECT_EQ(FindFriendModel::fromJson(notAnObject).is_concern, "");
    EXPECT_EQ(CommentModel::fromJson(notAnObject).content, "");
  }
}

TEST(ModelMapper, HandFilledModelsKeepValuesAsSent) {
  const Json item = {
      {"like_nums", "007"}, {"is_like", 1}, {"video_describe", "#猫#"}, {"create_time", 1.5e9}};
  // like_nums is a number field in fromJson, so "007" becomes "7"; byHand keeps "007".
  EXPECT_EQ(PraiseModel::fromJson(item).like_nums, "7");
  EXPECT_EQ(PraiseModel::byHand(item).like_nums, "007");
  EXPECT_EQ(PraiseModel::byHand(item).video_describe, "#猫#");
  // The float 1.5e9 is whole, so it reads as "1500000000", with no exponent or fraction.
  EXPECT_EQ(PraiseModel::byHand(item).create_time, "1500000000");

  const Json comment = {{"com_id", "0012"}, {"content", 12}, {"author_id", 3}};
  // Every field of CommentModel is read as text, so "0012" keeps its zeros and the number 12
  // becomes "12".
  CommentModel c = CommentModel::fromJson(comment);
  EXPECT_EQ(c.com_id, "0012");
  EXPECT_EQ(c.content, "12");
  EXPECT_EQ(c.author_id, "3");
}

TEST(ModelMapper, FindFriendTakesItsFollowFlagFromMutualConcern) {
  struct Case {
    Json item;
    const char* is_concern;
    const char* user_id;
  };
  // is_concern is taken only from mutual_concern: the third case sends is_concern, which gives "",
  // and the fourth sends an object, which also gives "".
  const std::vector<Case> cases = {
      {{{"mutual_concern", 1}, {"user_id", 42}}, "1", "42"},
      {{{"mutual_concern", "0"}, {"user_id", "42"}}, "0", "42"},
      {{{"is_concern", 1}, {"user_id", nullptr}}, "", ""},
      {{{"mutual_concern", {{"x", 1}}}}, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item.dump());
    FindFriendModel m = FindFriendModel::fromJson(c.item);
    EXPECT_EQ(m.is_concern, c.is_concern);
    EXPECT_EQ(m.user_id, c.user_id);
  }
  FindFriendModel m = FindFriendModel::fromJson(
      {{"nick_name", "小明"}, {"signature", 7}, {"user_avatar", "http://a/b.png"}, {"mutual_concern", 1}});
  EXPECT_EQ(m.nick_name, "小明");
  // signature is a text field, so the number 7 becomes "7".
  EXPECT_EQ(m.signature, "7");
  EXPECT_EQ(m.user_avatar, "http://a/b.png");
}

TEST(ModelMapper, ListsKeepOrderAndSkipWhatIsNotADictionary) {
  // Two objects among four entries that are not objects: a null, a text, a number and an empty
  // array.
  const Json array = Json::array({{{"name", "功能建议"}, {"type_id", 1}},
                                  nullptr,
                                  "x",
                                  3,
                                  Json::array(),
                                  {{"name", "其他"}, {"type_id", "2"}}});
  // Only the two objects become models, in the order they were sent.
  auto types = mapList<TypeModel>(array);
  ASSERT_EQ(types.size(), 2u);
  EXPECT_EQ(types[0].name, "功能建议");
  EXPECT_EQ(types[0].type_id, "1");
  EXPECT_EQ(types[1].type_id, "2");

  // An object or a null in place of an array gives no models.
  EXPECT_TRUE(mapList<TypeModel>(Json::object()).empty());
  EXPECT_TRUE(mapList<TypeModel>(Json()).empty());

  // Items under "list", and a text where an array would be under "video_list".
  const Json reply = {{"status", 1}, {"list", array}, {"video_list", "oops"}};
  EXPECT_EQ(mapListAt<TypeModel>(reply, "list").size(), 2u);
  EXPECT_TRUE(mapListAt<TypeModel>(reply, "video_list").empty());
  EXPECT_TRUE(mapListAt<TypeModel>(reply, "missing").empty());
  EXPECT_TRUE(mapListAt<TypeModel>(Json::array(), "list").empty());
  // Text that does not parse gives no models either.
  EXPECT_TRUE(mapListAt<TypeModel>(base::parseJson("not json"), "list").empty());

  // The filling function can be chosen; byHand keeps "01" where a number field would give "1".
  auto byHand = mapList<PraiseModel>(Json::array({{{"like_nums", "01"}}}), PraiseModel::byHand);
  ASSERT_EQ(byHand.size(), 1u);
  EXPECT_EQ(byHand[0].like_nums, "01");
}

// Every field of a mapped model is read from the key of its own name, with the kind the server's
// catalogue gives it: the numeric text "07" becomes "7" in a number field and stays in a text field.
template <class M>
struct KindRow {
  // The model field that should hold the value sent under key.
  std::string M::*member;
  const char* key;
  // True for a number field, where "07" must read as "7"; false for a text field, where it stays
  // "07".
  bool number;
};

template <class M>
void expectKinds(const std::vector<KindRow<M>>& rows) {
  Json item = Json::object();
  // Every key gets the same numeric text, so only each field's kind decides what it holds.
  for (const auto& r : rows) item[r.key] = "07";
  M m = M::fromJson(item);
  for (const auto& r : rows) EXPECT_EQ(m.*(r.member), r.number ? "7" : "07") << r.key;
}

// N and T name the key after the field by stringizing it, so only fields whose key is spelled like
// the field can be listed here.
#define N(M, f)     \
  KindRow<M> {      \
    &M::f, #f, true \
  }
#define T(M, f)      \
  KindRow<M> {       \
    &M::f, #f, false \
  }

TEST(ModelMapper, FieldKindsOfTheMappedModels) {
  // HotModel's play_nums is a text field, while PraiseModel and VideoModel read their play_nums as
  // numbers.
  expectKinds<HotModel>({N(HotModel, video_id), T(HotModel, video_url), T(HotModel, video_cover),
                         T(HotModel, video_describe), N(HotModel, create_time), T(HotModel, play_nums),
                         N(HotModel, author_id), T(HotModel, author_name), T(HotModel, author_avatar),
                         N(HotModel, is_concern), N(HotModel, cover_width), N(HotModel, cover_hieght)});
  expectKinds<PraiseModel>(
      {N(PraiseModel, video_id), T(PraiseModel, video_cover), T(PraiseModel, video_url),
       T(PraiseModel, video_describe), T(PraiseModel, video_nontag_desc), N(PraiseModel, play_nums),
       N(PraiseModel, like_nums), N(PraiseModel, comment_nums), N(PraiseModel, author_id),
       T(PraiseModel, author_avatar), T(PraiseModel, author_name), N(PraiseModel, create_time),
       N(PraiseModel, is_like), N(PraiseModel, is_concern)});
  expectKinds<VideoModel>({N(VideoModel, create_time), N(VideoModel, video_id), T(VideoModel, video_cover),
                           T(VideoModel, video_url), T(VideoModel, video_describe),
                           T(VideoModel, video_nontag_desc), T(VideoModel, author_name),
                           N(VideoModel, author_id), N(VideoModel, comment_nums), N(VideoModel, is_like),
                           N(VideoModel, like_nums), N(VideoModel, play_nums)});
  expectKinds<FansModel>({T(FansModel, user_avatar), T(FansModel, nick_name), T(FansModel, signature),
                          N(FansModel, mutual_concern), N(FansModel, user_id)});
  expectKinds<MineCommentModel>({N(MineCommentModel, info_id), N(MineCommentModel, info_type),
                                 T(MineCommentModel, com_user_id), T(MineCommentModel, com_user_name),
                                 T(MineCommentModel, com_user_avatar), T(MineCommentModel, info_content),
                                 T(MineCommentModel, my_content), N(MineCommentModel, info_time),
                                 N(MineCommentModel, video_id), T(MineCommentModel, video_cover),
                                 T(MineCommentModel, video_url), N(MineCommentModel, is_read)});
  expectKinds<MineAtModel>({N(MineAtModel, info_id), N(MineAtModel, ait_user_id),
                            T(MineAtModel, ait_user_name), T(MineAtModel, ait_user_avatar),
                            N(MineAtModel, info_time), N(MineAtModel, video_id), T(MineAtModel, video_cover),
                            N(MineAtModel, is_read)});
  expectKinds<SystemNotesModel>(
      {T(SystemNotesModel, info_id), T(SystemNotesModel, info_time), T(SystemNotesModel, info_content)});
  expectKinds<TypeModel>({T(TypeModel, name), T(TypeModel, type_id)});
  // Filled by hand: every field as sent.
  expectKinds<CommentModel>({T(CommentModel, content), T(CommentModel, author_avatar),
                             T(CommentModel, like_nums), T(CommentModel, com_id),
                             T(CommentModel, author_name), T(CommentModel, create_time),
                             T(CommentModel, author_id), T(CommentModel, is_like)});
}

#undef N
#undef T

}  // namespace
}  // namespace velmor

namespace velmor {
namespace {

// Joins piece to itself times times, reserving the final size first.
std::string repeated(const std::string& piece, size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// A description past any a person writes is cut when the reply is read, between two characters, and
// ends in "…"; one within the bound comes through as sent.
TEST(ModelMapper, DescriptionsAreBoundedWhereverTheyAreRead) {
  // The bound is counted in UTF-16 units, not bytes or characters.
  const size_t kMax = kMaxDescriptionUnits;
  // The ellipsis is one unit, so a cut text keeps at most kMax - 1 units before it.
  const std::string ellipsis = "\xE2\x80\xA6";
  const std::string emoji = "\xF0\x9F\x98\x80";  // two UTF-16 units
  const std::string accented = "e\xCC\x81";      // e + combining acute: one character
  const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9";  // man ZWJ woman
  struct Case {
    const char* name;
    std::string text;
    // The expected result, or the text itself when the text should come through whole.
    std::string expected;  // empty: the text as sent
  };
  // Worked cuts: kMax + 1 letters keep kMax - 1 of them plus the ellipsis. With kMax - 2 letters,
  // the two-unit emoji would leave no room for the ellipsis, so it is dropped. The letter e with
  // its combining mark would also fill kMax units, and e alone would fit, but the character is not
  // split, so both go. For the joined emoji, the first person alone would fit, yet the whole
  // sequence is dropped.
  const std::vector<Case> cases = {
      {"short", "今天去海边 #旅行#", ""},
      {"exactly the bound", std::string(kMax, 'a'), ""},
      {"Chinese at the bound",
       [] {
         std::string s;
         for (size_t i = 0; i < kMaxDescriptionUnits; ++i) s += "字";
         return s;
       }(),
       ""},
      {"one over", std::string(kMax + 1, 'a'), std::string(kMax - 1, 'a') + ellipsis},
      {"7 MB", std::string(7u << 20, 'x'), std::string(kMax - 1, 'x') + ellipsis},
      {"a pair across the cut", std::string(kMax - 2, 'a') + emoji + "bbbb",
       std::string(kMax - 2, 'a') + ellipsis},
      {"a combining mark after the cut", std::string(kMax - 2, 'a') + accented + "bbbb",
       std::string(kMax - 2, 'a') + ellipsis},
      {"a joined emoji across the cut", std::string(kMax - 3, 'a') + family + "bbbb",
       std::string(kMax - 3, 'a') + ellipsis},
      // Four units a piece: the cut falls inside the 1024th piece's emoji, which is left out whole.
      {"1 MB of Chinese and emoji", repeated("今天\xF0\x9F\x8E\x89", (1u << 20) / 10),
       repeated("今天\xF0\x9F\x8E\x89", kMax / 4 - 1) + "今天" + ellipsis},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty expected string means the text should come through whole.
    const std::string& want = c.expected.empty() ? c.text : c.expected;
    // Checks that the expected result itself keeps within the bound.
    EXPECT_LE(base::utf16Length(want), kMax);
    EXPECT_EQ(boundedDescription(c.text), want);
    // author_name carries the same text to show that fields other than descriptions keep their
    // full length.
    const Json item = {{"video_describe", c.text}, {"video_nontag_desc", c.text}, {"author_name", c.text}};
    EXPECT_EQ(HotModel::fromJson(item).video_describe, want);
    EXPECT_EQ(PraiseModel::fromJson(item).video_describe, want);
    EXPECT_EQ(PraiseModel::fromJson(item).video_nontag_desc, want);
    EXPECT_EQ(PraiseModel::byHand(item).video_describe, want);
    EXPECT_EQ(VideoModel::fromJson(item).video_nontag_desc, want);
    // (Other texts are never cut short: see cutLongStrings.)
    const Json listed = {{"video_describe", c.text}, {"video_nontag_desc", c.text}, {"author_name", "某人"}};
    const Json reply = {{"status", "1"}, {"video_list", Json::array({listed})}};
    // Read from a reply's bytes, as sent or with every character escaped, a description is what the
    // bound makes of all of it, though its readers are given only its first bytes.
    // (The quick reader leaves replies with escaped surrogates to the general way.)
    std::vector<std::string> replies = {reply.dump()};
    // An escaped copy is added only for text with bytes of 0x80 or more; an ASCII text would dump
    // to the same bytes twice.
    if (std::any_of(c.text.begin(), c.text.end(),
                    [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; }))
      replies.push_back(reply.dump(-1, ' ', /*ensure_ascii=*/true));
    for (const std::string& bytes : replies) {
      auto read = readHotModels(bytes, "video_list");
      // The quick reader must decline exactly those bytes that contain an escaped surrogate, which
      // the escaped emoji cases produce, and must accept every other reply.
      const bool quick = bytes.find("\\ud") == std::string::npos;
      ASSERT_EQ(read.has_value(), quick);
      if (quick) {
        ASSERT_EQ(read->size(), 1u);
        EXPECT_EQ(read->front().video_describe, want);
      }
      // Parsing the same bytes the general way must apply the same cut.
      const auto root = parseReplyObject(bytes);
      ASSERT_TRUE(root.has_value());
      const Json& parsed = (*root)["video_list"][0];
      EXPECT_EQ(PraiseModel::fromJson(parsed).video_describe, want);
      EXPECT_EQ(PraiseModel::fromJson(parsed).video_nontag_desc, want);
      EXPECT_EQ(HotModel::fromJson(parsed).author_name, "某人");
    }
    // Only descriptions are cut.
    EXPECT_EQ(HotModel::fromJson(item).author_name, c.text);
  }
}

}  // namespace
}  // namespace velmor
