#include <cfloat>
#include <cmath>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/base/UserDefaults.h"
#include "platform/graphics/RecordingContext.h"
#include "platform/text/Fonts.h"
#include "platform/text/TextLayout.h"
#include "src/model/DefaultsKeys.h"
#include "src/richtext/CTTextDisplayView.h"
#include "src/richtext/CTTextEmojiUtil.h"
#include "src/richtext/CTTextStyleModel.h"
#include "support/Fixture.h"
#include "support/OffMainThreadFiles.h"
#include "tests/src/richtext/odd_texts.h"

namespace {

using velmor::CTTextDisplayView;
using velmor::CTTextStyleModel;
using velmor::CTTextTapInfo;

class TapRecorder : public velmor::CTTextDisplayViewDelegate {
 public:
  void ct_textDisplayView(CTTextDisplayView&, const CTTextTapInfo& obj) override { taps.push_back(obj); }
  std::vector<CTTextTapInfo> taps;
};

class RichTextViewTest : public testsupport::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    view = std::make_shared<CTTextDisplayView>(gfx::Rect(0, 0, 300, 100));
    view->setStyleModel(CTTextStyleModel::rowStyle());
    view->setDelegate(recorder);
  }
  std::string clickTitle() {
    return base::UserDefaults::standard().stringForKey(velmor::defaults::click_title);
  }
  // The middle of line `line` (from 0) at x, in the view's coordinates.
  gfx::Point onLine(int line, double x) const {
    const auto& s = *view->styleModel();
    return {x, (line + 0.5) * (text::fontMetrics(s.font).lineHeight + s.lineSpace)};
  }
  // Until the emoji pictures asked for are in and the views waiting for them are told.
  void waitForEmoji() {
    ASSERT_TRUE(
        loop().runUntil([] { return velmor::CTTextEmojiUtil::shareInstance().pendingImages() == 0; }, 10));
    runUntilIdle();
  }

  std::shared_ptr<CTTextDisplayView> view;
  std::shared_ptr<TapRecorder> recorder = std::make_shared<TapRecorder>();
};

TEST_F(RichTextViewTest, RowHeightCountsLinesAtTheStylePitch) {
  const double width = 300;
  struct Case {
    std::shared_ptr<CTTextStyleModel> style;
    std::optional<std::string> text;
    long numberOfLines;
    int lines;  // expected line count; -1: height 0
  };
  const std::string longText(120, 'x');
  const Case cases[] = {
      {CTTextStyleModel::rowStyle(), std::nullopt, -1, -1},
      {CTTextStyleModel::rowStyle(), "", -1, 0},
      {CTTextStyleModel::rowStyle(), "看 #{话题:7} [微笑]", -1, 1},
      {CTTextStyleModel::cardStyle(), "看 #{话题:7} [微笑]", -1, 1},
      {CTTextStyleModel::rowStyle(), "一\n二\n三", -1, 3},
      {CTTextStyleModel::rowStyle(), "one line", 3, 3},  // taken literally
      {CTTextStyleModel::rowStyle(), longText, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.value_or("(none)") + " lines " + std::to_string(c.lines));
    c.style->numberOfLines = c.numberOfLines;
    double h = CTTextDisplayView::getRowHeightWithText(c.text, {width, DBL_MAX}, *c.style);
    double pitch = text::fontMetrics(c.style->font).lineHeight + c.style->lineSpace;
    double expected = c.lines < 0 ? 0 : std::round(c.lines * pitch + c.style->lineSpace);
    EXPECT_EQ(h, expected);
  }
  // A text longer than the width wraps by characters, and a narrower width needs more lines.
  auto style = CTTextStyleModel::cardStyle();
  double oneLine = CTTextDisplayView::getRowHeightWithText("x", {width, DBL_MAX}, *style);
  double wide = CTTextDisplayView::getRowHeightWithText(longText, {width, DBL_MAX}, *style);
  double narrow = CTTextDisplayView::getRowHeightWithText(longText, {width / 2, DBL_MAX}, *style);
  EXPECT_GT(wide, oneLine);
  EXPECT_GT(narrow, wide);
}

// Laid-out descriptions are kept in a bounded cache of recent ones: heights stay those of their own
// text and style while it turns over many times and old entries are dropped and come back.
TEST_F(RichTextViewTest, RowHeightsStayRightWhileTheLayoutCacheTurnsOver) {
  auto wide = CTTextStyleModel::rowStyle();
  auto narrow = CTTextStyleModel::rowStyle();
  narrow->font = text::Font::systemFont(30);  // another style: more lines for the same text
  auto textOf = [](int i) {
    std::string t = "#{话题" + std::to_string(i) + ":1} ";
    for (int k = 0; k < i % 40; ++k) t += "好";
    return t;
  };
  constexpr int kTexts = 600;  // per style: the two turn the cache over more than twice
  std::vector<double> first[2];
  for (int i = 0; i < kTexts; ++i) {
    first[0].push_back(CTTextDisplayView::getRowHeightWithText(textOf(i), {200, DBL_MAX}, *wide));
    first[1].push_back(CTTextDisplayView::getRowHeightWithText(textOf(i), {200, DBL_MAX}, *narrow));
  }
  EXPECT_GT(first[1][39], first[0][39]);
  EXPECT_GT(first[0][39], first[0][0]);
  // Back and forth: recent texts (kept), old ones (laid out again), in both styles.
  for (int round = 0; round < 2; ++round) {
    for (int i = kTexts - 1; i >= 0; i -= 2) {
      const int j = (i * 7 + round) % kTexts;
      ASSERT_EQ(CTTextDisplayView::getRowHeightWithText(textOf(i), {200, DBL_MAX}, *wide), first[0][i]) << i;
      ASSERT_EQ(CTTextDisplayView::getRowHeightWithText(textOf(j), {200, DBL_MAX}, *narrow), first[1][j])
          << j;
    }
  }
}

TEST_F(RichTextViewTest, TapOnASpanReportsItOnceAndSetsThenClearsClickTitle) {
  struct Case {
    const char* text;
    CTTextTapInfo expected;
  };
  const Case cases[] = {
      {"<at>Tom</at> 你好", {{"key", "@"}, {"value", "Tom"}}},
      {"#{a{b:1} 你好", {{"key", "#"}, {"value", "a{b:1"}}},
      {"${钥匙} 你好", {{"key", "$"}, {"value", "钥匙"}}},
      {"http://a.cn/x 你好", {{"key", "U"}, {"value", "http://a.cn/x"}}},
      {"<a href='http://a.cn/p'>看看</a> 你好", {{"key", "U"}, {"value", "http://a.cn/p"}}},
      {"<tag type='video' value='88'>Fun</tag> 你好", {{"key", "T"}, {"value", "88"}}},
      {"13812345678 你好", {{"key", "P"}, {"value", "13812345678"}}},
      {"me@b.cn 你好", {{"key", "E"}, {"value", "me@b.cn"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    recorder->taps.clear();
    view->setText(c.text);
    view->touchesBegan(onLine(0, 8));
    EXPECT_EQ(clickTitle(), "1");
    EXPECT_TRUE(view->currentKeyRectArray());  // highlighted
    view->touchesEnded(onLine(0, 8));
    EXPECT_EQ(clickTitle(), "");
    EXPECT_FALSE(view->currentKeyRectArray());
    ASSERT_EQ(recorder->taps.size(), 1u);
    EXPECT_EQ(recorder->taps[0], c.expected);
  }
}

TEST_F(RichTextViewTest, TouchesOutsideSpansOrCancelledReportNothing) {
  view->setText("<at>Tom</at> 你好 [微笑]");
  // Plain text, the emoji, below the text: nothing to report, click_title still set and cleared.
  for (gfx::Point p : {onLine(0, 120), onLine(3, 8)}) {
    view->touchesBegan(p);
    EXPECT_EQ(clickTitle(), "1");
    EXPECT_FALSE(view->currentKeyRectArray());
    view->touchesEnded(p);
    EXPECT_EQ(clickTitle(), "");
  }
  // A cancelled touch ends like an ended one, without a report.
  view->touchesBegan(onLine(0, 8));
  view->touchesMoved(onLine(0, 10));
  EXPECT_EQ(view->currentKey().value_or("").substr(0, 4), "@Tom");
  view->touchesCancelled();
  EXPECT_EQ(clickTitle(), "");
  EXPECT_FALSE(view->currentKeyRectArray());
  EXPECT_FALSE(view->currentKey());
  EXPECT_TRUE(recorder->taps.empty());

  // Without a delegate a tap still ends normally.
  view->setDelegate({});
  view->touchesBegan(onLine(0, 8));
  view->touchesEnded(onLine(0, 8));
  EXPECT_EQ(clickTitle(), "");
}

TEST_F(RichTextViewTest, TouchWhereHitAreasOfTwoLinesOverlapReportsOneSpan) {
  view->setText("<at>A</at>\n<at>B</at>");
  const auto& s = *view->styleModel();
  double pitch = text::fontMetrics(s.font).lineHeight + s.lineSpace;
  // The extra height makes the areas of neighbouring lines overlap just above line 1.
  gfx::Point p{4, pitch + 1};
  view->touchesBegan(p);
  view->touchesEnded(p);
  ASSERT_EQ(recorder->taps.size(), 1u);
  EXPECT_EQ(recorder->taps[0].at("value"), "A");
  view->touchesBegan(onLine(1, 4));
  view->touchesEnded(onLine(1, 4));
  ASSERT_EQ(recorder->taps.size(), 2u);
  EXPECT_EQ(recorder->taps[1].at("value"), "B");
}

TEST_F(RichTextViewTest, SpanOverTwoLinesHighlightsBothAndAnswersOnItsLastRun) {
  view->setFrame(gfx::Rect(0, 0, 100, 100));
  view->setText("<at>abcdefghijklm</at>");  // about 130 points at 15: two lines
  ASSERT_EQ(CTTextDisplayView::getRowHeightWithText(view->text(), {100, DBL_MAX}, *view->styleModel()),
            CTTextDisplayView::getRowHeightWithText("a\nb", {100, DBL_MAX}, *view->styleModel()));
  view->touchesBegan(onLine(1, 4));
  ASSERT_TRUE(view->currentKeyRectArray());
  EXPECT_EQ(view->currentKeyRectArray()->size(), 2u);
  view->touchesEnded(onLine(1, 4));
  EXPECT_EQ(recorder->taps.size(), 1u);
  view->touchesBegan(onLine(0, 4));
  view->touchesEnded(onLine(0, 4));
  EXPECT_EQ(recorder->taps.size(), 1u);  // only the last run's rectangle answers
}

TEST_F(RichTextViewTest, DrawsTextRunsEmojiImagesAndTheHighlight) {
  velmor::CTTextEmojiUtil::resetShared();  // no picture in memory
  view->setText("你好 <at>Tom</at> [微笑] http://a.cn");
  gfx::RecordingContext ctx;
  view->drawRect(ctx, view->bounds());
  // The picture is read and decoded off the main thread: a blank until it is in, then a redraw.
  EXPECT_TRUE(ctx.commands(gfx::DrawCommand::Kind::DrawImage).empty());
  const auto generation = view->displayGeneration();
  waitForEmoji();
  EXPECT_GT(view->displayGeneration(), generation);
  ctx.clear();
  view->drawRect(ctx, view->bounds());
  std::string drawn;
  for (const auto& t : ctx.texts()) drawn += t;
  EXPECT_EQ(drawn, "你好 @Tom  http://a.cn");  // the emoji's blank is not drawn as text

  const gfx::DrawCommand* at = nullptr;
  for (const auto* c : ctx.commands(gfx::DrawCommand::Kind::DrawText)) {
    if (c->text == "@Tom") at = c;
  }
  ASSERT_TRUE(at);
  EXPECT_EQ(at->color, view->styleModel()->atColor);
  auto images = ctx.commands(gfx::DrawCommand::Kind::DrawImage);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0]->imageName, "F:smile");
  EXPECT_EQ(images[0]->rect.size, (gfx::Size{22, 22}));
  ASSERT_EQ(ctx.commands(gfx::DrawCommand::Kind::Underline).size(), 1u);  // the address only
  EXPECT_TRUE(ctx.commands(gfx::DrawCommand::Kind::Highlight).empty());

  const double atX = at->from.x;
  view->touchesBegan(onLine(0, atX + 4));
  ctx.clear();
  view->drawRect(ctx, view->bounds());
  auto highlights = ctx.commands(gfx::DrawCommand::Kind::Highlight);
  ASSERT_EQ(highlights.size(), 1u);
  ASSERT_EQ(highlights[0]->rects.size(), 1u);
  EXPECT_EQ(highlights[0]->rects[0].x(), atX);
  EXPECT_EQ(highlights[0]->color, view->styleModel()->highlightBackgroundColor);
}

TEST_F(RichTextViewTest, DrawsOnlyWholeLinesAndEndsACutTextInAnEllipsis) {
  const CTTextStyleModel s = *view->styleModel();
  const double pitch = text::fontMetrics(s.font).lineHeight + s.lineSpace;
  const std::string longText =
      "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十 "
      "http://example.com/a/long/path";
  struct Case {
    double height;
    int numberOfLines;
    size_t lines;
  } cases[] = {
      {2 * pitch + s.lineSpace + 0.4 * pitch, -1, 2},  // a sliver of room for a third line draws none
      {10 * pitch, 2, 2},                              // the style's limit
  };
  for (const auto& c : cases) {
    auto style = std::make_shared<CTTextStyleModel>(s);
    style->numberOfLines = c.numberOfLines;
    view->setStyleModel(style);
    view->setFrame(gfx::Rect(0, 0, 200, c.height));
    view->setText(longText);
    gfx::RecordingContext ctx;
    view->drawRect(ctx, view->bounds());
    std::vector<double> baselines;
    const gfx::DrawCommand* last = nullptr;
    for (const auto* t : ctx.commands(gfx::DrawCommand::Kind::DrawText)) {
      if (baselines.empty() || std::fabs(baselines.back() - t->from.y) > 0.5) baselines.push_back(t->from.y);
      EXPECT_LE(t->from.x + text::measureWidth(t->text, t->font, t->kern), 200.5) << t->text;
      last = t;
    }
    EXPECT_EQ(baselines.size(), c.lines) << c.height;
    ASSERT_TRUE(last);
    EXPECT_EQ(last->text, "\xE2\x80\xA6") << c.height;
  }
}

// A view of a fixed height lays out only the lines it shows, yet still knows when text is left over:
// a text that fills its lines exactly draws no ellipsis, one with a line more (or thousands) does.
TEST_F(RichTextViewTest, AnEllipsisShowsExactlyWhenTextIsLeftOver) {
  const CTTextStyleModel s = *view->styleModel();
  const double pitch = text::fontMetrics(s.font).lineHeight + s.lineSpace;
  auto linesOf = [](size_t n) {
    std::string t;
    for (size_t i = 0; i < n; ++i) t += i ? "\n字" : "字";
    return t;
  };
  for (size_t shown : {1u, 2u, 3u, 5u}) {
    for (double slack : {0.0, 0.5}) {  // the height on the line count's boundary, and at its tolerance
      for (size_t written : {shown, shown + 1, size_t{4096}}) {
        view->setFrame(gfx::Rect(0, 0, 200, static_cast<double>(shown) * pitch + slack));
        view->setText(linesOf(written));
        gfx::RecordingContext ctx;
        view->drawRect(ctx, view->bounds());
        const auto texts = ctx.texts();
        const bool ellipsis = !texts.empty() && texts.back() == "\xE2\x80\xA6";
        EXPECT_EQ(texts.size() - (ellipsis ? 1 : 0), shown) << shown << " " << slack << " " << written;
        EXPECT_EQ(ellipsis, written > shown) << shown << " " << slack << " " << written;
      }
    }
  }
}

// A description measured whole is drawn from that layout, and one drawn first is measured from the
// layout drawn when that holds the whole text: either way it draws and measures as from a layout of its
// own. Two styles that draw these texts alike (they differ in a colour no span here has) keep the
// layouts apart in the cache: one is measured and drawn in turn, the other only once, fresh.
TEST_F(RichTextViewTest, AMeasuredTextDrawsAsAFreshOneAndTheOtherWayRound) {
  auto shared = CTTextStyleModel::cardStyle();
  auto fresh = CTTextStyleModel::cardStyle();
  fresh->keyColor = gfx::Color{0, 0.5, 0, 1};
  const double width = 375.0 / 2 - 26;
  auto dump = [](const gfx::RecordingContext& ctx) {
    std::vector<std::string> out;
    for (const auto& c : ctx.commands()) {
      std::ostringstream o;
      o << static_cast<int>(c.kind) << " " << c.text << " " << c.imageName << " " << c.from.x << ","
        << c.from.y << " " << c.rect.x() << "," << c.rect.y() << "," << c.rect.width() << ","
        << c.rect.height() << " " << c.color.r << "," << c.color.g << "," << c.color.b;
      out.push_back(o.str());
    }
    return out;
  };
  auto draw = [&](const std::shared_ptr<CTTextStyleModel>& style, const std::string& t, double height) {
    auto v = std::make_shared<CTTextDisplayView>(gfx::Rect(0, 0, width, height));
    v->setStyleModel(style);
    v->setText(t);
    gfx::RecordingContext ctx;
    v->drawRect(ctx, v->bounds());
    return dump(ctx);
  };
  auto measure = [&](const std::shared_ptr<CTTextStyleModel>& style, const std::string& t) {
    return CTTextDisplayView::getRowHeightWithText(t, {width, DBL_MAX}, *style);
  };
  const std::string texts[] = {
      "今天去海边拍了日落，太美了[微笑] #{旅行:12} <at>小鱼儿</at> 快来看这个视频！周末和朋友们一起去爬山，"
      "空气特别好 http://www.velmor.cn/v/1 第3天 缓存之一",
      "短的[可爱] 缓存之二",
  };
  // The emoji pictures in memory first, so that every draw below has them.
  for (const auto& t : texts) draw(shared, t, 42.0);
  waitForEmoji();
  for (const auto& t : texts) {
    for (double height : {32.0, 42.0}) {
      SCOPED_TRACE(t + " in " + std::to_string(height));
      // Measured, then drawn.
      const std::string first = t + " " + std::to_string(height) + "a";
      const double measured = measure(shared, first);
      EXPECT_EQ(draw(shared, first, height), draw(fresh, first, height));
      EXPECT_EQ(measured, measure(fresh, first));
      // Drawn, then measured (and drawn again).
      const std::string second = t + " " + std::to_string(height) + "b";
      const auto drawn = draw(shared, second, height);
      EXPECT_EQ(measure(shared, second), measure(fresh, second));
      EXPECT_EQ(drawn, draw(fresh, second, height));
      EXPECT_EQ(draw(shared, second, height), drawn);
    }
  }
}

TEST_F(RichTextViewTest, PlatformTapInsideARowReachesTheSpan) {
  auto row = std::make_shared<ui::View>(gfx::Rect(0, 0, 320, 200));
  view->setFrame(gfx::Rect(10, 50, 300, 100));
  row->addSubview(view);
  view->setText("<at>Tom</at>");
  gfx::Point inView = onLine(0, 8);
  testsupport::EventGenerator finger(row);
  ASSERT_TRUE(finger.tapAt({10 + inView.x, 50 + inView.y}));
  ASSERT_EQ(recorder->taps.size(), 1u);
  EXPECT_EQ(recorder->taps[0].at("value"), "Tom");
  EXPECT_EQ(clickTitle(), "");
}

TEST_F(RichTextViewTest, AutoHeightFitsTheFrameAfterTheFirstDraw) {
  auto style = CTTextStyleModel::rowStyle();
  style->autoHeight = true;
  view->setStyleModel(style);
  view->setText("一\n二");
  gfx::RecordingContext ctx;
  view->drawRect(ctx, view->bounds());
  EXPECT_TRUE(ctx.texts().empty());  // the draw that starts the fit draws nothing
  advance(0.01);
  double pitch = text::fontMetrics(style->font).lineHeight + style->lineSpace;
  EXPECT_EQ(view->frame().height(), std::round(2 * pitch + style->lineSpace));
  EXPECT_EQ(view->frame().origin, (gfx::Point{0, 0}));
  view->drawRect(ctx, view->bounds());
  EXPECT_FALSE(ctx.texts().empty());
}

TEST(EmojiTableTest, SharedTableHasTheCodesAndTheirImages) {
  auto& util = velmor::CTTextEmojiUtil::shareInstance();
  const auto& table = *util.emojis();
  ASSERT_GT(table.size(), 3u);
  EXPECT_EQ(table.at("[linkp]"), "photo");
  EXPECT_EQ(table.at("[linkv]"), "video");
  EXPECT_EQ(table.at("[linka]"), "hyperlink");
  EXPECT_TRUE(table.count("[微笑]"));
  for (const auto& [code, name] : table) {
    EXPECT_TRUE(std::filesystem::exists(velmor::CTTextEmojiUtil::resourceFolder() / (name + ".png"))) << code;
  }
}

TEST(EmojiTableTest, MissingOrCorruptFileGivesAnEmptyTable) {
  testsupport::TempDir dir;
  EXPECT_TRUE(velmor::CTTextEmojiUtil(dir.path() / "none.json").emojis()->empty());
  for (const char* bytes : {"{not json", "[1,2]", R"({"codes": [1]})", R"({"codes": {"[a]": 5}})"}) {
    std::ofstream(dir.path() / "emoji.json") << bytes;
    EXPECT_TRUE(velmor::CTTextEmojiUtil(dir.path() / "emoji.json").emojis()->empty()) << bytes;
  }
}

// Emoji pictures are read and decoded off the main thread, once each: one that is missing or cannot be
// decoded stays blank and is not looked for again, and a name that would leave the folder is never
// looked for. Every view that drew while a picture was on its way is told to draw again.
TEST_F(RichTextViewTest, EmojiPicturesAreReadOnceOffTheMainThreadAndABadOneStaysBlank) {
  testsupport::TempDir dir;
  std::filesystem::copy_file(velmor::CTTextEmojiUtil::resourceFolder() / "smile.png",
                             dir.path() / "smile.png");
  std::ofstream(dir.path() / "bad.png") << "not a picture";
  std::ofstream(dir.path() / "emoji.json") << R"({"codes": {"[微笑]": "smile"}})";
  testsupport::OffMainThreadReads reads(dir.path());
  reads.hold();  // everything asked below is still on its way until released
  velmor::CTTextEmojiUtil util(dir.path() / "emoji.json");
  auto other = std::make_shared<CTTextDisplayView>(gfx::Rect(0, 0, 10, 10));
  const auto generations = [&] { return std::pair{view->displayGeneration(), other->displayGeneration()}; };
  const auto before = generations();

  const char* pictures[] = {"smile", "F:bad", "missing"};
  for (const char* name : pictures) EXPECT_EQ(util.imageNamed(name, view), nullptr) << name;
  EXPECT_EQ(util.imageNamed("F:smile", other), nullptr);  // the same picture, already on its way
  for (const char* name : {"", "F:", "..", "../emoji/smile", "F:../smile", "a/b", "/etc/passwd"})
    EXPECT_EQ(util.imageNamed(name, view), nullptr) << name;
  EXPECT_EQ(util.pendingImages(), 3u);
  reads.release();
  EXPECT_EQ(util.emojis()->size(), 1u);
  ASSERT_TRUE(loop().runUntil([&] { return util.pendingImages() == 0; }, 10));
  runUntilIdle();
  EXPECT_GT(view->displayGeneration(), before.first);
  EXPECT_GT(other->displayGeneration(), before.second);
  EXPECT_EQ(reads.reads(), 4);  // the table and the three pictures

  const auto now = generations();
  auto smile = util.imageNamed("smile", view);
  ASSERT_NE(smile, nullptr);
  EXPECT_EQ(smile, util.imageNamed("F:smile"));
  EXPECT_EQ(smile->name(), "F:smile");
  EXPECT_EQ(smile->size(), (gfx::Size{22, 22}));
  for (const char* name : {"bad", "missing"}) EXPECT_EQ(util.imageNamed(name, view), nullptr) << name;
  EXPECT_EQ(util.pendingImages(), 0u);
  runUntilIdle();
  EXPECT_EQ(reads.reads(), 4);
  EXPECT_EQ(generations(), now);  // nothing new to draw
}

// Odd descriptions from the server measure, draw and take touches without crashing.
TEST_F(RichTextViewTest, OddTextsMeasureDrawAndTakeTouches) {
  auto texts = richtexttest::oddTexts();
  texts.push_back({std::string(20000, 'x'), ""});
  texts.push_back({"[微笑", ""});
  for (const richtexttest::Odd& c : texts) {
    SCOPED_TRACE(c.given.substr(0, 40));
    auto view = std::make_shared<CTTextDisplayView>(gfx::Rect(0, 0, 300, 100));
    view->setStyleModel(CTTextStyleModel::rowStyle());
    view->setText(c.given);
    gfx::RecordingContext ctx;
    view->drawRect(ctx, view->bounds());
    view->touchBegan({5, 5});
    view->touchEnded({5, 5});
    const double h =
        CTTextDisplayView::getRowHeightWithText(c.given, {300, 1e9}, *CTTextStyleModel::rowStyle());
    EXPECT_TRUE(h >= 0 && h < 1e9);
  }
}

}  // namespace
