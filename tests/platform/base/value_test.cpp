#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Folders.h"
#include "platform/base/JsonCut.h"
#include "platform/base/UserDefaults.h"
#include "platform/base/Utf16.h"
#include "platform/base/Value.h"
#include "support/Fixture.h"

namespace {

using base::Json;
using base::Value;

TEST(ValueTest, DescriptionAndIntegerValueAsThePlatformReadsThem) {
  Json obj = Json::parse(R"({"i":1,"s":"1","big":9007199254740993,"neg":-42,"t":true,"f":false,"n":null,
    "d":1.5,"dz":3.0,"lead":"12abc","sp":"  -7x","none":"abc","o":{"a":1},"a":[1]})");
  struct Case {
    const char* key;
    const char* text;
    int64_t integer;
  } cases[] = {
      {"i", "1", 1},
      {"s", "1", 1},
      {"big", "9007199254740993", 9007199254740993},
      {"neg", "-42", -42},
      {"t", "1", 1},
      {"f", "0", 0},
      {"n", "<null>", 0},
      {"d", "1.5", 1},
      {"dz", "3", 3},
      {"lead", "12abc", 12},
      {"sp", "  -7x", -7},
      {"none", "abc", 0},
      {"missing", "(null)", 0},
  };
  for (const auto& c : cases) {
    Value v = Value::at(obj, c.key);
    EXPECT_EQ(v.description(), c.text) << c.key;
    EXPECT_EQ(v.integerValue(), c.integer) << c.key;
  }
  EXPECT_EQ(Value::at(obj, "o").text(), "");
  EXPECT_EQ(Value::at(obj, "n").text(), "");
  EXPECT_TRUE(Value::at(Json::array(), "i").isAbsent());
  EXPECT_TRUE(base::parseJson("not json").is_discarded());
}

TEST(Utf16Test, LengthsAndCutsRespectCodePoints) {
  const std::string s = "a中😀b";  // 1 + 1 + 2 + 1 units
  EXPECT_EQ(base::utf16Length(s), 5u);
  EXPECT_EQ(base::cutUtf16(s, 3), "a中");  // never half a surrogate pair
  EXPECT_EQ(base::cutUtf16(s, 4), "a中😀");
  EXPECT_EQ(base::cutUtf16(s, 99), s);
  EXPECT_EQ(base::toUtf8(base::cutUtf16(base::toUtf16(s), 3)), "a中");
  EXPECT_EQ(base::dropLastCodePoint(std::string("a😀")), "a");
  EXPECT_EQ(base::toUtf8(base::dropLastCodePoint(base::toUtf16("a😀"))), "a");
  EXPECT_EQ(base::utf16Length("\xff\xfe"), 2u);  // invalid bytes count as replacement characters
}

TEST(Utf16Test, DecodesLongAsciiRunsAndReplacesBadBytes) {
  const std::string ascii32 = "0123456789abcdefghijklmnopqrstuv";
  const std::u16string ascii32u = u"0123456789abcdefghijklmnopqrstuv";
  struct Case {
    std::string utf8;
    std::u16string utf16;
  } cases[] = {
      {ascii32 + "中" + ascii32, ascii32u + u"中" + ascii32u},
      {"中文" + ascii32.substr(0, 17) + "😀", u"中文" + ascii32u.substr(0, 17) + u"😀"},
      {"a\xE4\xB8", u"a\uFFFD\uFFFD"},            // cut short at the end
      {"\xED\xA0\x80x", u"\uFFFD\uFFFD\uFFFDx"},  // an encoded surrogate
      {"\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD"},    // overlong
      {"\x80" + ascii32, u"\uFFFD" + ascii32u},   // a stray continuation byte
      // short ASCII stretches that stop inside a block of sixteen bytes
      {"ab中c😀d\xFF" + ascii32 + "é", u"ab中c😀d\uFFFD" + ascii32u + u"é"},
      {ascii32.substr(0, 15) + "中" + ascii32.substr(0, 15),
       ascii32u.substr(0, 15) + u"中" + ascii32u.substr(0, 15)},
  };
  for (const auto& c : cases) EXPECT_EQ(base::toUtf16(c.utf8), c.utf16) << c.utf8;
}

// Code point by code point, as UTF-8 is defined: a byte that does not start a well-formed sequence
// (shortest form, no surrogate, at most U+10FFFF) is one U+FFFD and the next byte starts again.
std::u16string referenceUtf16(std::string_view s) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const size_t n = c < 0x80                ? 0
                     : c >= 0xC0 && c < 0xE0 ? 1
                     : c >= 0xE0 && c < 0xF0 ? 2
                     : c >= 0xF0 && c < 0xF8 ? 3
                                             : 9;
    char32_t cp = n == 0 ? c : n == 1 ? c & 0x1F : n == 2 ? c & 0x0F : c & 0x07;
    bool ok = n != 9 && i + n < s.size();
    for (size_t k = 1; ok && k <= n; ++k) {
      ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    const char32_t least[] = {0, 0x80, 0x800, 0x10000};
    ok = ok && cp >= least[n] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
    if (!ok) {
      out += u'\uFFFD';
      ++i;
    } else if (cp >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
      i += n + 1;
    } else {
      out += static_cast<char16_t>(cp);
      i += n + 1;
    }
  }
  return out;
}

// Runs of three-byte characters are decoded several at a time: a bad sequence at any place of such a
// run, and the smallest and largest three-byte characters, give what one by one would.
TEST(Utf16Test, ThreeByteRunsDecodeAsOneByOne) {
  const std::string run = "中文字幕好看的视频今天天气真好";  // 15 characters, 45 bytes
  const std::string edges[] = {
      "\xE0\xA0\x80",  // U+0800, the smallest
      "\xEF\xBF\xBF",  // U+FFFF, the largest
      "\xED\x9F\xBF",  // U+D7FF, below the surrogates
      "\xEE\x80\x80",  // U+E000, above them
  };
  const std::string bad[] = {
      "\xE0\x80\x80",      // overlong
      "\xE0\x9F\xBF",      // overlong, the largest
      "\xED\xA0\x80",      // surrogate, the first
      "\xED\xBF\xBF",      // surrogate, the last
      "\xE4\xB8",          // cut short
      "\xE4\x38\xAD",      // not a continuation byte
      "\xE4\xB8\xED",      // nor this
      "\xF0\x9F\x98\x80",  // four bytes
      "\xC3\xA9",          // two
      "\x80",              // stray
      "a",
  };
  std::vector<std::string> inputs;
  for (const auto& e : edges) {
    for (size_t at = 0; at <= 6; ++at) inputs.push_back(e + run.substr(0, 3 * at) + e + run + e);
  }
  for (const auto& b : bad) {
    // At every character's place in a run, and at every byte's place after it.
    for (size_t at = 0; at <= run.size(); ++at)
      inputs.push_back(run.substr(0, at) + b + run.substr(at) + run);
  }
  // Sixteen bytes or fewer left: the tail is decoded one by one.
  for (size_t len = 0; len <= run.size(); len += 3) inputs.push_back(run.substr(0, len));
  for (const auto& in : inputs) {
    std::u16string out = u"old";
    base::assignUtf16(out, in);
    EXPECT_EQ(out, referenceUtf16(in)) << testing::PrintToString(in);
  }
  // Long ones, mixed: ASCII, two-, three- and four-byte characters and bad bytes, pseudo-random.
  const std::string pieces[] = {"a",    " ",    "中",           "文",           "\xEF\xBC\x8C",
                                "é",    "😀",    "\xED\xA0\x80", "\xE0\x80\x80", "\xE4\xB8",
                                "\x80", "\xFF", "\xEF\xBF\xBF"};
  uint32_t seed = 12345;
  for (int round = 0; round < 300; ++round) {
    std::string in;
    for (int k = 0; k < 60; ++k) {
      seed = seed * 1664525u + 1013904223u;
      // Mostly CJK, so that long runs form.
      const uint32_t r = (seed >> 16) % 40;
      in += r < 30 ? pieces[2 + r % 2] : pieces[r % std::size(pieces)];
    }
    EXPECT_EQ(base::toUtf16(in), referenceUtf16(in)) << testing::PrintToString(in);
  }
}

using UserDefaultsTest = testsupport::PlatformTest;

TEST_F(UserDefaultsTest, WritesAtomicallyAndReloads) {
  auto file = home() / "d.json";
  {
    base::UserDefaults d(file);
    d.setObject("42", "user_id");
    d.setObject("", "nick_name");
    EXPECT_TRUE(d.synchronize());
  }
  for (auto& e : std::filesystem::directory_iterator(home())) {
    EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << "temporary file left behind";
  }
  base::UserDefaults again(file);
  EXPECT_EQ(again.objectForKey("user_id"), "42");
  EXPECT_EQ(again.objectForKey("nick_name"), "");
  EXPECT_FALSE(again.objectForKey("absent").has_value());
  EXPECT_EQ(again.valueForKey("absent").description(), "(null)");
}

// A change returns without waiting for the disk; changes made while a save is under way go out together
// in the next one, the newest last; what is pending is written before the defaults go.
TEST_F(UserDefaultsTest, ChangesAreSavedOffTheMainThreadAndTogether) {
  struct Disk {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    std::vector<std::pair<std::thread::id, std::string>> writes;
  };
  auto disk = std::make_shared<Disk>();
  {
    base::UserDefaults d(home() / "d.json", [disk](const std::filesystem::path&, const std::string& bytes) {
      std::unique_lock lock(disk->m);
      // The first write finds a slow disk.
      if (disk->writes.empty()) disk->cv.wait_for(lock, std::chrono::seconds(2), [&] { return disk->open; });
      disk->writes.emplace_back(std::this_thread::get_id(), bytes);
      return true;
    });
    for (int i = 1; i <= 20; ++i) {
      d.setObject(std::to_string(i), "n");
      d.setObject(i % 2 ? "1" : "0", "flag");  // a tapped span's flag, set and cleared
    }
    {
      std::lock_guard lock(disk->m);
      EXPECT_TRUE(disk->writes.empty());
      disk->open = true;
    }
    disk->cv.notify_all();
  }
  ASSERT_FALSE(disk->writes.empty());
  EXPECT_LE(disk->writes.size(), 2u);
  for (const auto& w : disk->writes) EXPECT_NE(w.first, std::this_thread::get_id());
  const Json last = Json::parse(disk->writes.back().second);
  EXPECT_EQ(last["n"], "20");
  EXPECT_EQ(last["flag"], "0");
}

TEST_F(UserDefaultsTest, CorruptFileIsSetAsideAndStartsEmpty) {
  for (const char* content : {"{\"user_id\": \"4", "[1,2]", ""}) {
    auto file = home() / "d.json";
    { std::ofstream(file) << content; }
    base::UserDefaults d(file);
    EXPECT_FALSE(d.objectForKey("user_id").has_value()) << content;
    ASSERT_TRUE(d.setAside().has_value()) << content;
    EXPECT_TRUE(std::filesystem::exists(*d.setAside()));
    d.setObject("7", "user_id");
    d.synchronize();
    EXPECT_EQ(base::UserDefaults(file).objectForKey("user_id"), "7");
    std::filesystem::remove(*d.setAside());
    std::filesystem::remove(file);
  }
}

namespace fs = std::filesystem;

void writeFile(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// Saves cut short by a killed process leave temporary files beside the defaults file; loading
// removes them and nothing else.
TEST(UserDefaultsFiles, LoadRemovesTheTemporariesOfKilledSaves) {
  testsupport::TempDir dir;
  const fs::path file = dir.path() / "defaults.json";
  writeFile(file, R"({"user_id": "7"})");
  for (int i = 0; i < 5; ++i)
    writeFile(dir.path() / ("defaults.json.tmp-" + std::to_string(1000 + i)), "{\"user");
  writeFile(dir.path() / "defaults.json.corrupt-12", "x");
  writeFile(dir.path() / "other.json.tmp-3", "{}");
  writeFile(dir.path() / "defaults.json.tmp-", "{}");  // not one of ours: no number

  base::UserDefaults defaults(file);
  EXPECT_EQ(defaults.stringForKey("user_id"), "7");
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir.path())) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"defaults.json", "defaults.json.corrupt-12", "defaults.json.tmp-",
                                            "other.json.tmp-3"}));
  defaults.setObject("8", "user_id");  // saving still works and leaves nothing behind
  defaults.synchronize();
  EXPECT_EQ(base::UserDefaults(file).stringForKey("user_id"), "8");
  EXPECT_FALSE(fs::exists(dir.path() / "defaults.json.tmp-1000"));
}

const std::string kBadUtf8 = std::string("ab\xff") + "\xc3";  // a stray byte and a cut sequence

// Text from outside (a cut nickname, a broken reply) is not always valid UTF-8: keeping it must not throw.
TEST_F(UserDefaultsTest, KeepsAndSavesTextThatIsNotValidUtf8) {
  const auto file = base::Folders::config() / "odd-defaults.json";
  {
    base::UserDefaults d(file);
    EXPECT_NO_THROW(d.setObject(kBadUtf8, "name"));
    EXPECT_NO_THROW(d.setObject("ok", kBadUtf8));
    EXPECT_EQ(d.stringForKey("name"), kBadUtf8);
  }
  base::UserDefaults again(file);
  EXPECT_FALSE(again.setAside().has_value());
  EXPECT_EQ(again.stringForKey("name"), "ab\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(ValueTest, DescriptionOfContainersWithInvalidUtf8) {
  Json obj = {{"k", kBadUtf8}};
  Json arr = Json::array({kBadUtf8});
  std::string text;
  EXPECT_NO_THROW(text = base::Value(obj).description());
  EXPECT_EQ(text, "{\"k\":\"ab\xEF\xBF\xBD\xEF\xBF\xBD\"}");
  EXPECT_NO_THROW(text = base::Value(arr).description());
  EXPECT_EQ(text, "[\"ab\xEF\xBF\xBD\xEF\xBF\xBD\"]");
}

// Long values under the given keys are cut at the first whole character or escape past the bound,
// wherever the object lies; anything else, and any value that is not well-formed to its closing
// quote, is left for the reader as it is.
TEST(CutLongStrings, CutsOnlyWellFormedValuesOfTheKeysBetweenCharacters) {
  static constexpr std::string_view kKeys[] = {"d", "n"};
  struct Case {
    const char* name;
    std::string json;
    const char* cut;  // nullptr: nothing is cut
  };
  const std::vector<Case> cases = {
      {"long", R"({"d":"abcdefghijkl","x":1})", R"({"d":"abcd","x":1})"},
      {"at the bound", R"({"d":"abcd"})", nullptr},
      {"every key, at any depth, with spaces",
       R"({"list":[{"d" :  "abcdefghij","n":"klmnopq"},{"n"	:"rs"}]})",
       R"({"list":[{"d" :  "abcd","n":"klmn"},{"n"	:"rs"}]})"},
      {"another key", R"({"e":"abcdefghijkl"})", nullptr},
      {"the key as a value", R"(["d","abcdefghijkl"])", nullptr},
      {"the key inside a text", R"({"x":"\"d\":\"abcdefghijkl"})", nullptr},
      {"a number", R"({"d":123456789012})", nullptr},
      {"escapes stay whole", R"({"d":"\u4eca\u5929\u4eca"})", R"({"d":"\u4eca"})"},
      {"a surrogate pair stays whole", R"({"d":"ab\ud83d\ude00cd"})", R"({"d":"ab\ud83d\ude00"})"},
      {"UTF-8 stays whole", "{\"d\":\"a今天去\"}", "{\"d\":\"a今\"}"},
      {"a short escape", R"({"d":"abc\"defgh"})", R"({"d":"abc\""})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto out = base::cutLongStrings(c.json, kKeys, 4);
    if (!c.cut) {
      EXPECT_FALSE(out.has_value());
      continue;
    }
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(*out, c.cut);
    EXPECT_FALSE(base::parseJson(*out).is_discarded());
  }
  // What the reader refuses past the bound is not cut away: it stays unreadable.
  const std::vector<std::pair<const char*, std::string>> refused = {
      {"a control character", "{\"d\":\"abcdefgh\x01\"}"},
      {"a bad escape", R"({"d":"abcdefgh\x"})"},
      {"a lone low surrogate", R"({"d":"abcdefgh\udc00"})"},
      {"a high surrogate alone", R"({"d":"abcdefgh\ud83dxyz"})"},
      {"overlong UTF-8", "{\"d\":\"abcdefgh\xC0\x80\"}"},
      {"a surrogate in UTF-8", "{\"d\":\"abcdefgh\xED\xA0\x80\"}"},
      {"a cut-off character", "{\"d\":\"abcdefgh\xE4\xBB\"}"},
      {"no closing quote", R"({"d":"abcdefghijkl)"},
  };
  for (const auto& [name, json] : refused) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(base::cutLongStrings(json, kKeys, 4).has_value());
    EXPECT_TRUE(base::parseJson(json).is_discarded());
  }
}

}  // namespace
