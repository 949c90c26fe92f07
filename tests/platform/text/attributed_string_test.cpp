#include <gtest/gtest.h>

#include "platform/text/AttributedString.h"

namespace {

using text::AttributedString;
using text::Attributes;
using text::Range;

const gfx::Color kRed{1, 0, 0, 1};
const gfx::Color kBlue{0, 0, 1, 1};

// "key" attribute per unit, "." where none; shows how runs line up with the text.
std::string keys(const AttributedString& s) {
  std::string out;
  for (const auto& run : s.runs()) {
    const auto k = run.attributes->customValue("key");
    out += std::string(run.range.length, k ? (*k)[0] : '.');
  }
  return out;
}

TEST(AttributedStringTest, ReplacementTakesFirstReplacedAttributesAndMovesTheRest) {
  AttributedString s(u"abcdefgh", Attributes{});
  s.setCustom({1, 2}, "key", "A");  // bc
  s.setCustom({5, 2}, "key", "B");  // fg
  ASSERT_EQ(keys(s), ".AA..BB.");

  s.replaceCharacters({2, 2}, u"XYZW");  // cd -> XYZW: takes c's attributes
  EXPECT_EQ(s.string(), u"abXYZWefgh");
  EXPECT_EQ(keys(s), ".AAAAA.BB.");

  s.replaceCharacters({0, 7}, u"");  // a..e gone, fg moves to the front
  EXPECT_EQ(s.string(), u"fgh");
  EXPECT_EQ(keys(s), "BB.");
}

TEST(AttributedStringTest, EditsSplitAndMergeRuns) {
  AttributedString s(u"abcdef", Attributes{});
  s.setForegroundColor({1, 4}, kRed);
  s.setForegroundColor({2, 2}, kBlue);
  s.setUnderline({0, 6}, true);
  auto runs = s.runs();
  ASSERT_EQ(runs.size(), 5u);
  EXPECT_EQ(runs[2].range, (Range{2, 2}));
  EXPECT_EQ(runs[2].attributes->foregroundColor, kBlue);

  s.setForegroundColor({0, 6}, kRed);  // uniform again: one run
  ASSERT_EQ(s.runs().size(), 1u);
  EXPECT_TRUE(s.runs()[0].attributes->underline);
}

TEST(AttributedStringTest, RangesPastTheEndAreClampedAndAnEmptiedTextKeepsItsAttributes) {
  AttributedString s(u"abc", Attributes{});
  s.setForegroundColor({2, 100}, kRed);
  s.setForegroundColor({50, 2}, kBlue);
  EXPECT_EQ(s.attributesAt(2).foregroundColor, kRed);
  EXPECT_EQ(s.substring({1, 99}), u"bc");

  s.replaceCharacters({2, 99}, u"");
  EXPECT_EQ(s.string(), u"ab");
  s.replaceCharacters({0, 2}, u"");
  s.replaceCharacters({0, 0}, u"z");
  EXPECT_EQ(s.string(), u"z");
  EXPECT_EQ(s.attributesAt(0).foregroundColor, gfx::Color::black());

  s.setForegroundColor({0, 1}, kRed);
  s.replaceCharacters({1, 0}, u"q");  // an insertion at the end takes the character before it
  EXPECT_EQ(s.attributesAt(1).foregroundColor, kRed);
}

}  // namespace
