// The shared utilities: relative times, date texts, text heights, factories and validators, odd input
// included.
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/RunLoop.h"
#include "src/ui/RelativeTime.h"
#include "src/ui/ToolClassController.h"
#include "src/ui/VerifyUtitle.h"
#include "support/Fixture.h"

namespace velmor {
namespace {

// A fixed clock and a fixed time zone, so dates and ages are the same on every machine.
class ToolsTest : public testsupport::PlatformTest {
 protected:
  // TZ is saved before it is changed, so TearDown can restore the process-wide zone for later
  // tests.
  void SetUp() override {
    PlatformTest::SetUp();
    if (const char* tz = std::getenv("TZ")) savedTz_ = tz;
    setZone("Asia/Shanghai");
    // Setting the clock to kNow + 0.75 shows truncation: getnowtime must return kNow, not kNow +
    // 1.
    loop().manualClock()->set(kNow + 0.75);  // the fraction is cut off
  }
  void TearDown() override {
    if (savedTz_) {
      // If TZ was unset at start it is removed again, not set to some other value.
      setenv("TZ", savedTz_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    // tzset rereads TZ at once, so the restored zone applies from the next call on.
    tzset();
    PlatformTest::TearDown();
  }
  static void setZone(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }

  // 2023-11-15 06:13:20 in Shanghai (UTC+8): 1700000000 is 2023-11-14 22:13:20 UTC.
  static constexpr int64_t kNow = 1'700'000'000;
  // Empty when TZ was unset at setup.
  std::optional<std::string> savedTz_;
};

TEST_F(ToolsTest, NowIsTheClockInWholeSeconds) {
  EXPECT_EQ(ToolClassController::getnowtime(), kNow);
}

TEST_F(ToolsTest, RelativeTimeBoundariesInBothWordings) {
  struct Case {
    int64_t age;
    const char* ago;
    const char* earlier;
  };
  // Ages at and just under each boundary: below 60 seconds gives the just-now text, 60 starts
  // minutes, 3600 starts hours, and 86400 switches to the MM-dd date; 3599 giving 59 minutes shows
  // the counts are floored.
  const Case cases[] = {
      {0, "刚刚", "刚刚"},
      {59, "刚刚", "刚刚"},
      {60, "1分钟前", "1分钟以前"},
      {3599, "59分钟前", "59分钟以前"},
      {3600, "1小时前", "1小时以前"},
      {86399, "23小时前", "23小时以前"},
      // A day or more: the item's own date (kNow - 86400 is 11-14 in Shanghai).
      {86400, "11-14", "11-14"},
      {-5, "刚刚", "刚刚"},  // from the future
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.age);
    // The item time is kNow - age; because the clock is read in whole seconds, an age of 59 stays
    // under the minute boundary.
    EXPECT_EQ(relativeTimeText(kNow - c.age, RelativeTimeWording::Ago), c.ago);
    EXPECT_EQ(relativeTimeText(kNow - c.age, RelativeTimeWording::Earlier), c.earlier);
  }
}

TEST_F(ToolsTest, RelativeTimeReadsServerValues) {
  // Numbers and texts alike; a missing time reads as 1970.
  EXPECT_EQ(relativeTimeText(base::Value(base::Json(kNow - 120))), "2分钟前");
  EXPECT_EQ(relativeTimeText(base::Value(std::to_string(kNow - 7200))), "2小时前");
  // Time 0 is 1970-01-01 08:00 in UTC+8, so the date shown is 01-01.
  EXPECT_EQ(relativeTimeText(base::Value()), "01-01");
  // A numeric text beyond int64 gives the just-now text rather than a date.
  EXPECT_EQ(relativeTimeText(base::Value("9999999999999999999999")), "刚刚");
}

TEST_F(ToolsTest, DateTextsFollowTheDeviceZone) {
  // Format 1 gives local date and time: 1700000000 falls at 06:13:20 in UTC+8.
  EXPECT_EQ(ToolClassController::theStringToTurnNSDate("1700000000", 1), "2023-11-15 06:13:20");
  // The .9 fraction does not move the date; format 2 gives MM-dd, and code 7 gives the same MM-dd
  // form.
  EXPECT_EQ(ToolClassController::theStringToTurnNSDate("1700000000.9", 2), "11-15");
  EXPECT_EQ(ToolClassController::theStringToTurnNSDate("1700000000", 7), "11-15");
  // Under UTC the same instant falls 8 hours earlier, at 22:13:20 on 11-14, so the zone is read at
  // each call.
  setZone("UTC");
  EXPECT_EQ(ToolClassController::theStringToTurnNSDate("1700000000", 1), "2023-11-14 22:13:20");
  // An unparsable text reads as 0 seconds, the epoch in UTC.
  EXPECT_EQ(ToolClassController::theStringToTurnNSDate("abc", 1), "1970-01-01 00:00:00");
  // The reverse direction parses in the current zone (UTC here) and prints seconds with six
  // decimals; an unparsable text gives an empty string.
  EXPECT_EQ(ToolClassController::theNSDateToTurnString("2023-11-14 22:13:20"), "1700000000.000000");
  EXPECT_EQ(ToolClassController::theNSDateToTurnString("yesterday"), "");
}

TEST_F(ToolsTest, TextHeightsAreFloored) {
  // One 15-point line is a little under 18 points high.
  EXPECT_EQ(ToolClassController::setTitle("一行文字", {300, 1000}, 15), 17);
  // Two lines floor to exactly 34.
  const double two = ToolClassController::setTitle("第一行\n第二行", {300, 1000}, 15);
  EXPECT_EQ(two, 34);
  // Wrapping in a narrow width gives more lines.
  EXPECT_GT(ToolClassController::setTitle("这是一段需要在很窄的宽度里换行的文字", {60, 1000}, 15), two);
  // Empty text measures 0, not the height of one empty line.
  EXPECT_EQ(ToolClassController::setTitle("", {300, 1000}, 15), 0);
}

TEST_F(ToolsTest, LabelAlignmentCodes) {
  // Code 1 gives left, 2 gives center, and both 0 and 3 give right; frame, text, font and colour
  // are passed through for every code.
  const std::pair<int, ui::TextAlignment> cases[] = {{1, ui::TextAlignment::Left},
                                                     {2, ui::TextAlignment::Center},
                                                     {0, ui::TextAlignment::Right},
                                                     {3, ui::TextAlignment::Right}};
  for (auto [code, alignment] : cases) {
    auto label =
        ToolClassController::creatLabelsize({1, 2, 30, 40}, "文字", 14, code, gfx::Color::rgb(98, 98, 98));
    EXPECT_EQ(label->textAlignment(), alignment) << code;
    EXPECT_EQ(label->frame(), gfx::Rect(1, 2, 30, 40));
    EXPECT_EQ(label->text(), "文字");
    EXPECT_EQ(label->font(), text::Font::systemFont(14));
    EXPECT_EQ(label->textColor(), gfx::Color::rgb(98, 98, 98));
  }
}

TEST_F(ToolsTest, ButtonFactoryTypes) {
  // Type code 2 makes a custom button, with title, colour and font set for the normal state.
  auto custom = ToolClassController::creatButtontype(2, {0, 0, 60, 20}, "关注", 13, gfx::Color::whiteColor());
  EXPECT_EQ(custom->buttonType, ui::ButtonType::Custom);
  EXPECT_EQ(custom->titleForState(ui::StateNormal), "关注");
  EXPECT_EQ(custom->currentTitleColor(), gfx::Color::whiteColor());
  EXPECT_EQ(custom->font(), text::Font::systemFont(13));
  // Type code 1 makes a system button; an empty frame, title and colour are accepted.
  EXPECT_EQ(ToolClassController::creatButtontype(1, {}, "", 13, {})->buttonType, ui::ButtonType::System);
}

TEST(VerifyUtitleTest, Mobile) {
  // Eleven digits starting 13, 147 or 177 pass, also after 86, 0 or 17951; the 12 and 160 starts,
  // wrong lengths, spaces, '+', a trailing newline, empty text and full-width digits fail, so the
  // whole text must match in ASCII digits.
  const std::pair<const char*, bool> cases[] = {
      {"13812345678", true},
      {"8613812345678", true},
      {"013812345678", true},
      {"1795113812345678", true},
      {"14712345678", true},
      {"17712345678", true},
      {"12812345678", false},
      {"1381234567", false},
      {"138123456789", false},
      {"138 12345678", false},
      {"+8613812345678", false},
      {"16012345678", false},
      {"13812345678\n", false},
      {"", false},
      {"１３８１２３４５６７８", false},
  };
  for (auto [text, ok] : cases) EXPECT_EQ(VerifyUtitle::validateMobile(text), ok) << text;
}

TEST(VerifyUtitleTest, OtherPatternsMatchTheWholeText) {
  // The password needs at least 6 characters and no space; "user_01" (7 characters) passes but
  // "user_0123456" (12) fails; an email with leading words fails, so each pattern must cover the
  // whole text.
  EXPECT_TRUE(VerifyUtitle::validatePassword("abc123"));
  EXPECT_FALSE(VerifyUtitle::validatePassword("abc12"));
  EXPECT_FALSE(VerifyUtitle::validatePassword("abc 123"));
  EXPECT_TRUE(VerifyUtitle::validateUserName("user_01"));
  EXPECT_FALSE(VerifyUtitle::validateUserName("user_0123456"));
  EXPECT_TRUE(VerifyUtitle::validateEmail("a.b@example.com"));
  EXPECT_FALSE(VerifyUtitle::validateEmail("say a.b@example.com"));
  // An ID passes as 18 characters ending in X or as 15 digits; a final Y fails, and so does an
  // empty text.
  EXPECT_TRUE(VerifyUtitle::validateIdentityCard("11010519491231002X"));
  EXPECT_TRUE(VerifyUtitle::validateIdentityCard("110105194912310"));
  EXPECT_FALSE(VerifyUtitle::validateIdentityCard(""));
  EXPECT_FALSE(VerifyUtitle::validateIdentityCard("11010519491231002Y"));
}

// Times, dates and texts as a server should not send them: every helper gives a plain answer.
TEST_F(ToolsTest, OddTimesGiveAnAgeOrADate) {
  const char* bodies[] = {"null",
                          "[]",
                          "{}",
                          "\"\"",
                          "\"abc\"",
                          "\"-\"",
                          "1e300",
                          "-1e300",
                          "1.5e19",
                          "-9.3e18",
                          "\"1e999\"",
                          "true",
                          "9223372036854775807",
                          "-9223372036854775808",
                          "18446744073709551615",
                          "\"99999999999999999999999\""};
  for (const char* body : bodies) {
    SCOPED_TRACE(body);
    // Each body goes through the JSON parser first, so the helper sees the same values it would
    // get from a reply.
    const base::Json j = base::parseJson(body);
    for (auto wording : {RelativeTimeWording::Ago, RelativeTimeWording::Earlier}) {
      EXPECT_FALSE(relativeTimeText(base::Value(j), wording).empty());
    }
    EXPECT_FALSE(relativeTimeText(base::Value(j)).empty());
  }
  EXPECT_FALSE(relativeTimeText(base::Value()).empty());
  // The int64 ends are passed as raw seconds, where a plain difference with the fixed clock would
  // overflow.
  for (int64_t t : {INT64_MIN, INT64_MAX, int64_t{0}, int64_t{-1}}) EXPECT_FALSE(relativeTimeText(t).empty());
}

TEST_F(ToolsTest, OddDateTextsNeverCrash) {
  for (const std::string s : {"", "x", "1e400", "-1e400", "nan", "inf", "-1", "99999999999999999999"}) {
    SCOPED_TRACE(s);
    // Only the length of the date text is checked; under the fixed zone these inputs still give
    // the two fixed shapes.
    EXPECT_EQ(ToolClassController::theStringToTurnNSDate(s, 1).size(), 19u);
    EXPECT_EQ(ToolClassController::theStringToTurnNSDate(s, 2).size(), 5u);
  }
  for (const std::string s : {"", "2023-13-45 99:99:99", "abc", "2023-11-15", "9999999-01-01 00:00:00"}) {
    SCOPED_TRACE(s);
    // Only returning matters here; the parsed result is not checked.
    ToolClassController::theNSDateToTurnString(s);
  }
}

TEST_F(ToolsTest, TextHeightsOfOddTextsAreFinite) {
  // Each text is measured at every size and font, 60 combinations in all.
  const std::string texts[] = {"", "\xff\xfe\xc3", std::string(20000, 'x'), "😀\n\n\n",
                               std::string("a\0b", 3)};
  const gfx::Size sizes[] = {{0, 0}, {-5, 44}, {1, 1}, {167, 44}};
  for (const auto& t : texts) {
    for (const auto& s : sizes) {
      for (int font : {0, -3, 13}) {
        const double h = ToolClassController::setTitle(t, s, font);
        // Only the first ten characters go into the message, which keeps the 20000-character case
        // readable.
        EXPECT_TRUE(std::isfinite(h) && h >= 0) << t.substr(0, 10) << " " << s.width << " " << font;
      }
    }
  }
}

}  // namespace
}  // namespace velmor
