// The quick list reader against the general way (parse, status test, mapper) on the same bytes, and the
// shared list the hot feed keeps its cards in.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "src/model/ListReader.h"
#include "src/model/Models.h"
#include "src/model/SharedList.h"
#include "src/net/Reply.h"

namespace velmor {
namespace {

// Flattens a card into all twelve of its fields in declaration order, so two readings of the same
// reply can be compared with one EXPECT_EQ; a field left out here would go unchecked.
std::vector<std::string> fieldsOf(const HotModel& m) {
  return {m.video_id,  m.video_url,   m.video_cover,   m.video_describe, m.create_time, m.play_nums,
          m.author_id, m.author_name, m.author_avatar, m.is_concern,     m.cover_width, m.cover_hieght};
}
// Comparing lists of field lists means the two ways must agree on the number of cards and their
// order as well as on each value.
std::vector<std::vector<std::string>> fieldsOf(const std::vector<HotModel>& cards) {
  std::vector<std::vector<std::string>> out;
  for (const auto& m : cards) out.push_back(fieldsOf(m));
  return out;
}

// Yes means the quick reader must return cards, and No means it must return nothing. Either
// accepts both outcomes, but any cards it does return are still compared with the general way's.
enum class Vouches { Yes, No, Either };

struct ReplyCase {
  const char* name;
  std::string body;
  Vouches quick;
};

TEST(ListReader, ReadsWhatTheGeneralWayReadsAndLeavesTheRestToIt) {
  // The Yes cases put every JSON kind into card fields, repeat keys (the last one counts), reorder
  // them and escape them. The No cases break the bytes anywhere in the reply, including inside
  // values no model reads, so the quick reader must check the whole reply and not only the fields
  // it copies.
  const std::vector<ReplyCase> cases = {
      {"every kind of value",
       R"({"status":1,"msg":"ok","video_list":[
           {"video_id":15,"video_url":"http://a/v.mp4","video_cover":"","video_describe":"早餐<key>推荐</key>[赞]",
            "create_time":"07","play_nums":2.5,"author_id":"+12","author_name":null,"author_avatar":{"a":1},
            "is_concern":true,"cover_width":375.0,"cover_hieght":[1]},
           {"video_id":"9007199254740993","video_url":18446744073709551615,"video_cover":-9223372036854775808,
            "video_describe":"\"q\" \\ \/ \n \t \u00e9 \u4e2d \u0000 end","create_time":1e2,"play_nums":-0,
            "author_id":" 42 ","author_name":false,"author_avatar":-1.5e-3,"is_concern":"1.50",
            "cover_width":"123456789012345678901234","cover_hieght":"12abc"}]})",
       Vouches::Yes},
      {"keys in another order, unknown keys among them",
       R"({"status":1,"video_list":[
           {"cover_hieght":960,"x":1,"video_id":7,"play_nums":"3","author_id":2,"video_url":"u","video_id":8},
           {"video_describe":"d","video_cover":"c","cover_width":540,"is_concern":0,"author_name":"n"}]})",
       Vouches::Yes},
      {"entries that are not objects are skipped",
       R"({"status":"1","video_list":[1,"x",null,[],{"video_id":3},{}]})", Vouches::Yes},
      {"a key sent twice: the last counts",
       R"({"status":0,"video_list":[{"video_id":1,"video_id":2,"is_concern":1,"is_concern":null}],"status":1,
           "video_list":[{"video_id":3,"video_id":4}]})",
       Vouches::Yes},
      {"status true", R"({"status":true,"video_list":[{"video_id":1}]})", Vouches::Yes},
      {"status 1.0", R"({"status":1.0,"video_list":[]})", Vouches::Yes},
      {"no list", R"({"status":1})", Vouches::Yes},
      {"list not an array", R"({"status":1,"video_list":{"video_id":1}})", Vouches::Yes},
      {"refused", R"({"status":0,"msg":"失败","video_list":[{"video_id":1}]})", Vouches::No},
      {"status sent twice, last refuses", R"({"status":1,"status":"0","video_list":[]})", Vouches::No},
      {"status 01", R"({"status":"01","video_list":[]})", Vouches::No},
      {"no status", R"({"video_list":[{"video_id":1}]})", Vouches::No},
      {"null status", R"({"status":null,"video_list":[]})", Vouches::No},
      {"not an object", R"([{"status":1}])", Vouches::No},
      {"null", "null", Vouches::No},
      {"empty", "", Vouches::No},
      {"not JSON", "<html>502</html>", Vouches::No},
      {"cut short", R"({"status":1,"video_list":[{"video_id":1)", Vouches::No},
      {"trailing bytes", R"({"status":1,"video_list":[]} x)", Vouches::No},
      {"a second object after the reply", R"({"status":1,"video_list":[]} {})", Vouches::No},
      {"a brace too many", R"({"status":1,"video_list":[]}})", Vouches::No},
      {"a brace too few", R"({"status":1,"video_list":[],"x":{"a":1})", Vouches::No},
      {"brackets that do not match", R"({"status":1,"video_list":[{"video_id":1}}]})", Vouches::No},
      {"a comma too many", R"({"status":1,"video_list":[{"video_id":1,}]})", Vouches::No},
      {"a comma too few", R"({"status":1,"video_list":[{"video_id":1 "video_url":"u"}]})", Vouches::No},
      {"no colon", R"({"status":1,"video_list":[{"video_id" 1}]})", Vouches::No},
      {"a key that is no string", R"({"status":1,"video_list":[{video_id:1}]})", Vouches::No},
      {"a bad word in a value not read", R"({"status":1,"x":[tru],"video_list":[]})", Vouches::No},
      {"a bad number in a value not read", R"({"status":1,"x":{"y":[01]},"video_list":[]})", Vouches::No},
      {"a bad escape in a value not read", R"({"status":1,"x":"a\q","video_list":[]})", Vouches::No},
      {"a bad escape in a field", R"({"status":1,"video_list":[{"video_url":"a\x"}]})", Vouches::No},
      {"a bad escape in a key", R"({"status":1,"video_list":[{"vid\eo":1}]})", Vouches::No},
      {"escaped keys", R"({"st\u0061tus":1,"video\u005flist":[{"video\u005fid":5,"x\"y":1}]})", Vouches::Yes},
      {"a raw control character in a text", "{\"status\":1,\"video_list\":[{\"video_url\":\"a\x01\"}]}",
       Vouches::No},
      {"white space everywhere",
       " {\n\"status\" : 1 ,\t\"video_list\" : [ { \"video_id\" : 12 , "
       "\"video_url\" : \"u\" } , 3 ] } \r\n",
       Vouches::Yes},
      {"a colon after a text in a list", R"({"status":1,"video_list":["a":1]})", Vouches::No},
      {"a colon after a text among cards", R"({"status":1,"video_list":[{"video_id":1},"x":{"y":2}]})",
       Vouches::No},
      {"a colon after a number", R"({"status":1,"video_list":[1:2]})", Vouches::No},
      {"a bad value among cards", R"({"status":1,"video_list":[{"video_id":1},nul]})", Vouches::No},
      {"bad UTF-8", "{\"status\":1,\"video_list\":[{\"video_describe\":\"\xff\xfe\"}]}", Vouches::No},
      {"a surrogate pair", R"({"status":1,"video_list":[{"video_describe":"\ud83d\ude00"}]})",
       Vouches::Either},
      {"a lone surrogate", R"({"status":1,"video_list":[{"video_describe":"\ud83d"}]})", Vouches::No},
      {"a number too long for 64 bits",
       R"({"status":1,"video_list":[{"video_id":123456789012345678901234}]})", Vouches::Either},
      {"a number too large for a double", R"({"status":1,"video_list":[{"video_id":1e400}]})",
       Vouches::Either},
      {"deep nesting", R"({"status":1,"x":)" + std::string(2000, '[') + std::string(2000, ']') + "}",
       Vouches::Either},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty optional means the quick reader declined the reply; it is not an empty list of
    // cards.
    const auto quick = readHotModels(c.body, "video_list");
    const auto root = parseReplyObject(c.body);
    // The general way accepts a reply only when it parses to an object and statusIsSuccess holds
    // for that object.
    const bool general = root && statusIsSuccess(*root);
    // Either cases skip only this check; the comparison below still runs when cards come back.
    if (c.quick != Vouches::Either) {
      EXPECT_EQ(quick.has_value(), c.quick == Vouches::Yes);
    }
    // Declining is always allowed, since the general way then reads the reply, so only returned
    // cards need checking.
    if (!quick) continue;
    // Cards from the quick reader are wrong unless the general way also accepts the reply. ASSERT
    // ends the whole test here, so later cases do not run after such a failure.
    ASSERT_TRUE(general);
    EXPECT_EQ(fieldsOf(*quick), fieldsOf(mapListAt<HotModel>(*root, "video_list")));
  }
}

// One sequence of copies and changes: copies share storage, pushes go in place after the shared
// items, a second list growing past the same items takes its own, and mutableAt gives a list its
// own items.
TEST(SharedList, CopiesShareItemsButNeverSeeAnotherCopysChanges) {
  SharedList<std::string> a(std::vector<std::string>{"1", "2"});
  // The address of the first item shows later whether a list still uses the same storage or has
  // copied it.
  const std::string* first = &a[0];
  SharedList<std::string> b = a;  // shares a's items
  EXPECT_TRUE(b.extends(a));
  b.push_back("3");  // appended in place
  EXPECT_EQ(&b[0], first);
  EXPECT_TRUE(b.extends(a));
  // a still ends after its own two items although the storage behind it now holds three.
  EXPECT_EQ(a.size(), 2u);

  // Afterwards a holds 1, 2, x and b holds 1, 2, 3, so neither push overwrote the other's third
  // item.
  a.push_back("x");  // b appended there first: a takes its own items
  EXPECT_EQ(std::vector<std::string>(a.begin(), a.end()), (std::vector<std::string>{"1", "2", "x"}));
  EXPECT_EQ(std::vector<std::string>(b.begin(), b.end()), (std::vector<std::string>{"1", "2", "3"}));
  // a no longer extends b, since a's third item is x where b has 3.
  EXPECT_FALSE(a.extends(b));

  SharedList<std::string> d = b;
  d.append({"4", "5"});  // in place after b's items, as push_back
  EXPECT_EQ(&d[0], first);
  EXPECT_TRUE(d.extends(b));
  b.append({"y"});  // d appended there first
  EXPECT_EQ(std::vector<std::string>(b.begin(), b.end()), (std::vector<std::string>{"1", "2", "3", "y"}));
  EXPECT_EQ(std::vector<std::string>(d.begin(), d.end()),
            (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  // A list built from a vector holds storage no other list shares, so the next part starts from an
  // unshared list.
  b = SharedList<std::string>(std::vector<std::string>{"1", "2", "3"});

  SharedList<std::string> c = b;
  c.mutableAt(0) = "changed";  // a change is c's alone
  EXPECT_EQ(b[0], "1");
  // After the change c no longer extends b.
  EXPECT_FALSE(c.extends(b));

  // clear empties b only; c, copied before, keeps all three items.
  b.clear();
  EXPECT_TRUE(b.empty());
  EXPECT_EQ(b.begin(), b.end());
  EXPECT_EQ(c[0], "changed");  // the items live on with the copies that hold them
}

// Pages appended whole and single items pushed between them, as a feed grows: every item is found by
// its index and in order, and stays where it was put.
TEST(SharedList, FindsEveryItemOfManyAppendsWhereItWasPut) {
  SharedList<std::string> list;
  std::vector<std::string> expected;
  // The address of each item, taken once in the round that added it, is checked at the end to show
  // no item ever moved.
  std::vector<const std::string*> places;
  int next = 0;
  // Appends n new items from a vector with room for spare more, and mirrors them into expected.
  const auto page = [&](size_t n, size_t spare) {
    std::vector<std::string> items;
    items.reserve(n + spare);  // a list with room left: pushes may go into it in place
    for (size_t i = 0; i < n; ++i) items.push_back(std::to_string(next++));
    expected.insert(expected.end(), items.begin(), items.end());
    list.append(std::move(items));
  };
  const auto one = [&] {
    expected.push_back(std::to_string(next++));
    list.push_back(expected.back());
  };
  for (int round = 0; round < 30; ++round) {
    // Page sizes cycle through 0, 7, 14 and 21, so some appends are empty, and spare room through
    // 0 to 2; round 6, for example, appends 14 items with no room left and then pushes one more.
    page(static_cast<size_t>(round % 4) * 7, static_cast<size_t>(round % 3));
    // Up to four single pushes follow each page, some of them landing in a page's spare room.
    for (int k = 0; k < round % 5; ++k) one();
    // Only items added this round are recorded, so the address check at the end compares each item
    // with the address it had when first added.
    for (size_t i = places.size(); i < list.size(); ++i) places.push_back(&list[i]);
  }
  ASSERT_EQ(list.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(list.begin(), list.end()), expected);
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(list[i], expected[i]) << i;
    // The same address after all later appends means growing the list never moved an item already
    // in it.
    EXPECT_EQ(&list[i], places[i]) << i;
  }
  EXPECT_EQ(list.front(), expected.front());
  EXPECT_EQ(list.back(), expected.back());

  // A copy that sees fewer items ends where it ends, and its own change copies only what it sees.
  SharedList<std::string> shorter = list;
  // The push after the copy must not show through shorter, which keeps its own end.
  list.push_back("after");
  EXPECT_EQ(std::vector<std::string>(shorter.begin(), shorter.end()), expected);
  shorter.mutableAt(expected.size() / 2) = "changed";
  // Changing the middle item through shorter leaves the item list holds unchanged.
  EXPECT_EQ(list[expected.size() / 2], expected[expected.size() / 2]);
  EXPECT_EQ(shorter.size(), expected.size());
  // Even after its change, shorter still reaches its last item, which came from the earliest
  // pages.
  EXPECT_EQ(shorter[expected.size() - 1], expected.back());
}

}  // namespace
}  // namespace velmor
