// Times, dates and texts as a hostile server may send them: every helper gives a plain answer.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "src/ui/RelativeTime.h"
#include "src/ui/ToolClassController.h"
#include "support/Fixture.h"

namespace velmor {
namespace {

// Builds on the shared platform fixture, which resets singletons and the clock, but sets no time
// zone, so these tests check only that results are non-empty or have the right length, never their
// exact text.
class ReviewUiHostile : public testsupport::PlatformTest {};

TEST_F(ReviewUiHostile, OddTimesGiveAnAgeOrADate) {
  // Covers null, containers, empty and non-numeric texts, doubles far outside int64, both int64
  // ends, 18446744073709551615 (UINT64_MAX, past int64), and numeric texts too long to parse.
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
    const base::Json j = base::parseJson(body);
    // Each wording and the one-argument form are called, so no call form goes unchecked on odd
    // input.
    for (auto wording : {RelativeTimeWording::Ago, RelativeTimeWording::Earlier}) {
      EXPECT_FALSE(relativeTimeText(base::Value(j), wording).empty());
    }
    EXPECT_FALSE(relativeTimeText(base::Value(j)).empty());
  }
  // An empty Value, holding no JSON at all, is checked apart from a parsed null.
  EXPECT_FALSE(relativeTimeText(base::Value()).empty());
  // Raw seconds at the int64 ends would overflow a plain difference with the current clock, yet
  // some text must still come back.
  for (int64_t t : {INT64_MIN, INT64_MAX, int64_t{0}, int64_t{-1}}) EXPECT_FALSE(relativeTimeText(t).empty());
}

TEST_F(ReviewUiHostile, OddDateTextsNeverCrash) {
  // Covers empty, non-numeric, out of double range, NaN, infinity, negative and too long for
  // int64; format 1 must keep the 19-character "yyyy-MM-dd HH:mm:ss" shape and format 2 the
  // 5-character "MM-dd" shape.
  for (const std::string s : {"", "x", "1e400", "-1e400", "nan", "inf", "-1", "99999999999999999999"}) {
    SCOPED_TRACE(s);
    EXPECT_EQ(ToolClassController::theStringToTurnNSDate(s, 1).size(), 19u);
    EXPECT_EQ(ToolClassController::theStringToTurnNSDate(s, 2).size(), 5u);
  }
  for (const std::string s : {"", "2023-13-45 99:99:99", "abc", "2023-11-15", "9999999-01-01 00:00:00"}) {
    SCOPED_TRACE(s);
    // The result is not checked: the reverse parse passes if it returns at all for impossible
    // fields, a date without time, plain text and a seven-digit year.
    ToolClassController::theNSDateToTurnString(s);
  }
}

TEST_F(ReviewUiHostile, TextHeightsOfOddTextsAreFinite) {
  // Covers empty, raw high bytes, 20000 characters, an emoji before blank lines, and an embedded
  // NUL kept by the length-3 constructor.
  const std::string texts[] = {"", "\xff\xfe\xc3", std::string(20000, 'x'), "😀\n\n\n",
                               std::string("a\0b", 3)};
  // Zero, negative and one-point sizes sit beside a normal one, and fonts 0 and -3 beside 13; each
  // of the 60 pairings must give a finite height of at least 0.
  const gfx::Size sizes[] = {{0, 0}, {-5, 44}, {1, 1}, {167, 44}};
  for (const auto& t : texts) {
    for (const auto& s : sizes) {
      for (int font : {0, -3, 13}) {
        const double h = ToolClassController::setTitle(t, s, font);
        // Only the first ten characters go into the message, so the 20000-character text does not
        // flood the log.
        EXPECT_TRUE(std::isfinite(h) && h >= 0) << t.substr(0, 10) << " " << s.width << " " << font;
      }
    }
  }
}

}  // namespace
}  // namespace velmor
