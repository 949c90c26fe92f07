// Rich-text descriptions: parsing, layout and row heights, per description and per page of 20.
// "Cold" texts have never been seen (each iteration makes them unique); "warm" ones are the same
// page again, as a list reload or a scroll back lays them out.

#include <cfloat>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/base/Utf16.h"
#include "platform/graphics/RecordingContext.h"
#include "platform/text/TextLayout.h"
#include "src/richtext/CTTextDisplayView.h"
#include "src/richtext/CTTextEmojiUtil.h"
#include "src/richtext/CTTextRun.h"

namespace {

using velmor::CTTextDisplayView;
using velmor::CTTextRun;
using velmor::CTTextStyleModel;

const std::vector<std::string>& corpus() {
  static const std::vector<std::string> texts = {
      "今天去海边拍了日落，太美了[微笑][微笑] #{旅行:12} #{日落:3}",
      "<at>小鱼儿</at> 快来看这个视频！笑死我了[大笑][哈哈]",
      "新歌翻唱，求关注～ <subject>翻唱</subject> 有合作请联系 13812345678",
      "周末和朋友们一起去爬山，空气特别好，山顶的风景让人心情舒畅，下次还要再来[赞][鼓掌]",
      "<tag type='video' value='1024'>街舞挑战</tag> 跟着节奏一起跳起来 @{阿杰:88} @{Lily:91}",
      "教程在这里 http://www.velmor.cn/video/123 看完记得点赞[爱心]",
      "<a href='http://share.velmor.cn/p?id=77'>完整版</a> 已经上传，欢迎围观 ${热门:1}",
      "宝宝第一次走路[可爱][害羞] 记录成长的每一天 #{萌娃:5}",
      "美食探店第三期：这家火锅真的绝了，排队两小时也值得！地址私信我 [色][流汗]",
      "商务合作邮箱 hello.velmor@example.com 工作时间回复",
      "<key>限时活动</key> 参与话题 <subject>夏日清凉</subject> 赢取好礼 [礼物][蛋糕]",
      "今天的天空好蓝啊",
      "猫咪又在捣乱了[调皮][调皮][调皮] <at>猫奴俱乐部</at>",
      "练了三个月的吉他，终于能弹完整首歌了，继续加油 #{吉他:21} #{音乐:2} [鼓掌]",
      "<tag type='image' value='555'>壁纸分享</tag> 高清无水印，需要的自取",
      "下雨天适合在家看电影，推荐一部老片子，看过的举手[疑问][思考]",
      "跑步打卡第100天！ #{健身:9} @{跑团:17} 一起坚持[赞]",
      "客服电话 0571-88889999 有问题随时联系",
      "旅行vlog｜云南大理，洱海边的小院子，慢生活的味道[微笑] <tag type='link' value='66'>攻略</tag>",
      "不知道说什么，就放一张图吧[再见]",
  };
  return texts;
}

constexpr double kRowWidth = 375 - 32;  // a video row's text width on a 375-point screen

// Unique texts per iteration: the same shapes, never seen before.
std::vector<std::string> coldPage(int64_t iteration) {
  std::vector<std::string> page;
  for (const auto& t : corpus()) page.push_back(t + " " + std::to_string(iteration));
  return page;
}

void BM_ParsePerDescription(benchmark::State& state) {
  auto style = CTTextStyleModel::rowStyle();
  CTTextRun parser;
  parser.setStyleModel(style);
  size_t i = 0;
  for (auto _ : state) {
    text::AttributedString s =
        CTTextDisplayView::createAttributedStringWithText(corpus()[i++ % corpus().size()], *style);
    parser.runsWithAttString(s);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_ParsePerDescription);

// Parse and layout of a description never seen before (the row-height query does both).
void BM_RowHeightColdPerDescription(benchmark::State& state) {
  auto style = CTTextStyleModel::rowStyle();
  static int64_t n = 0;  // across repetitions too: a repeated run must not meet the cache
  std::vector<std::string> page;
  size_t i = 0;
  for (auto _ : state) {
    if (i % corpus().size() == 0) {
      state.PauseTiming();
      page = coldPage(n++);
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(
        CTTextDisplayView::getRowHeightWithText(page[i++ % page.size()], {kRowWidth, DBL_MAX}, *style));
  }
}
BENCHMARK(BM_RowHeightColdPerDescription);

void BM_RowHeightWarmPerDescription(benchmark::State& state) {
  auto style = CTTextStyleModel::rowStyle();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(CTTextDisplayView::getRowHeightWithText(corpus()[i++ % corpus().size()],
                                                                     {kRowWidth, DBL_MAX}, *style));
  }
}
BENCHMARK(BM_RowHeightWarmPerDescription);

// A page of 20 rows: each view is given its text and draws it (parse, layout, hit areas, painting into
// a recording context); cold = new descriptions, warm = the same page again.
void pageOf20(benchmark::State& state, bool cold) {
  auto style = CTTextStyleModel::rowStyle();
  std::vector<std::shared_ptr<CTTextDisplayView>> views;
  for (size_t k = 0; k < corpus().size(); ++k) {
    views.push_back(std::make_shared<CTTextDisplayView>(gfx::Rect(16, 0, kRowWidth, 36)));
    views.back()->setStyleModel(style);
  }
  int64_t n = 0;
  gfx::RecordingContext context;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::string> page = cold ? coldPage(n++) : corpus();
    context.clear();
    state.ResumeTiming();
    for (size_t k = 0; k < views.size(); ++k) {
      views[k]->setText(page[k]);
      views[k]->drawRect(context, views[k]->bounds());
    }
  }
  state.counters["descriptions"] = static_cast<double>(corpus().size());
}
void BM_PageOf20Cold(benchmark::State& state) {
  pageOf20(state, true);
}
void BM_PageOf20Warm(benchmark::State& state) {
  pageOf20(state, false);
}
BENCHMARK(BM_PageOf20Cold)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageOf20Warm)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// ---- held-out descriptions: made up from pieces of every markup form, never seen by the caches ----

// 10,000 feed-like descriptions (about 77 characters on average) with every markup form in the mix:
// plain Chinese and Latin text, emoji codes, #{..}/@{..}/${..}, at, subject, key and tag markup, link
// markup, bare addresses, e-mail addresses and phone numbers.
const std::vector<std::string>& heldOut() {
  static const std::vector<std::string> texts = [] {
    const std::vector<std::string> plain = {"今天天气真好",   "一起去看海吧", "好久不见了",   "周末愉快",
                                            "太好笑了哈哈哈", "new video!",   "喜欢就关注我", "第一次拍",
                                            "记录生活",       "and more",     "慢慢来",       "这首歌真好听"};
    const std::vector<std::string> emoji = {"[微笑]", "[大笑]", "[哈哈]", "[赞]", "[爱心]", "[未知]"};
    std::vector<std::string> out;
    uint64_t seed = 0x9E3779B97F4A7C15ull;
    auto next = [&seed](uint64_t n) {
      seed ^= seed << 13;
      seed ^= seed >> 7;
      seed ^= seed << 17;
      return static_cast<size_t>(seed % n);
    };
    for (int i = 0; i < 10000; ++i) {
      std::string t;
      const size_t pieces = 3 + next(4);
      for (size_t k = 0; k < pieces; ++k) {
        const std::string n = std::to_string(i * 7 + k);
        switch (next(14)) {
          case 0:
            t += "#{话题" + n + ":" + n + "} ";
            break;
          case 1:
            t += "@{小" + n + ":" + n + "} ";
            break;
          case 2:
            t += "<at>用户" + n + "</at> ";
            break;
          case 3:
            t += "<subject>主题" + n + "</subject>";
            break;
          case 4:
            t += "<key>关键" + n + "</key>";
            break;
          case 5:
            t += "<tag type='video' value='" + n + "'>视频" + n + "</tag>";
            break;
          case 6:
            t += "<a href='http://v.velmor.cn/p?id=" + n + "'>看</a>";
            break;
          case 7:
            t += " www.velmor.cn/u/" + n + " ";
            break;
          case 8:
            t += " me" + n + "@velmor.cn ";
            break;
          case 9:
            t += " 138" + std::to_string(10000000 + i) + " ";
            break;
          case 10:
            t += "${活动" + n + "}";
            break;
          default:
            t += plain[next(plain.size())] + emoji[next(emoji.size())];
            break;
        }
      }
      out.push_back(std::move(t));
    }
    return out;
  }();
  return texts;
}

void BM_ParseHeldOut(benchmark::State& state) {
  auto style = CTTextStyleModel::rowStyle();
  CTTextRun parser;
  parser.setStyleModel(style);
  const auto& texts = heldOut();
  size_t i = 0, chars = 0;
  for (auto _ : state) {
    const std::string& t = texts[i++ % texts.size()];
    chars += t.size();
    text::AttributedString s = CTTextDisplayView::createAttributedStringWithText(t, *style);
    parser.runsWithAttString(s);
    benchmark::DoNotOptimize(s);
  }
  state.counters["bytes_per_text"] = static_cast<double>(chars) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ParseHeldOut);

// The parse as the view runs it: the runs of each description handed over one by one, without an
// attributed string made of them.
void BM_ParseRunsHeldOut(benchmark::State& state) {
  auto style = CTTextStyleModel::rowStyle();
  const auto& emojis = velmor::CTTextEmojiUtil::shareInstance().emojis();
  const auto& texts = heldOut();
  size_t i = 0, runs = 0;
  for (auto _ : state) {
    CTTextRun::parseRuns(texts[i++ % texts.size()], *style, emojis.get(),
                         [&runs](const CTTextRun::ParsedRun& run) {
                           benchmark::DoNotOptimize(run.text.data());
                           ++runs;
                         });
  }
  state.counters["runs_per_text"] = static_cast<double>(runs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ParseRunsHeldOut);

// Parse and layout (the row-height query) of descriptions the layout cache has not seen: the cycle of
// 10,000 is far longer than the cache.
void BM_ParseAndLayoutHeldOut(benchmark::State& state) {
  auto style = CTTextStyleModel::rowStyle();
  const auto& texts = heldOut();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        CTTextDisplayView::getRowHeightWithText(texts[i++ % texts.size()], {kRowWidth, DBL_MAX}, *style));
  }
}
BENCHMARK(BM_ParseAndLayoutHeldOut);

// The layout share of the row-height query on its own: the held-out descriptions parsed beforehand
// into the runs the view lays out (text, font, spacing and placeholder boxes), then laid out as the
// view lays them out.
void BM_LayoutHeldOut(benchmark::State& state) {
  auto style = CTTextStyleModel::rowStyle();
  const auto& emojis = velmor::CTTextEmojiUtil::shareInstance().emojis();
  std::vector<std::vector<text::LayoutRun>> parsed;
  parsed.reserve(heldOut().size());
  for (const std::string& t : heldOut()) {
    std::vector<text::LayoutRun> runs;
    CTTextRun::parseRuns(t, *style, emojis.get(), [&](const CTTextRun::ParsedRun& run) {
      std::string utf8;
      base::appendUtf8(utf8, run.text);
      if (run.placeholder) {
        runs.push_back(text::LayoutRun::boxRun(
            {run.placeholder->width, run.placeholder->ascent, run.placeholder->descent}, style->font, utf8));
      } else {
        runs.push_back(text::LayoutRun::textRun(utf8, style->font, static_cast<float>(style->fontSpace)));
      }
    });
    parsed.push_back(std::move(runs));
  }
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(text::layoutRuns(parsed[i++ % parsed.size()], {kRowWidth, 0}, style->lineSpace,
                                              text::WrapMode::Grapheme, false));
  }
}
BENCHMARK(BM_LayoutHeldOut);

// A 128 KB description of emoji codes, and one of unclosed markup before real spans: parse + layout.
void BM_Parse128KB(benchmark::State& state) {
  auto style = CTTextStyleModel::rowStyle();
  std::string emojis;
  while (emojis.size() < 128 * 1024) emojis += "[哈哈]";
  std::string hostile;
  while (hostile.size() < 128 * 1024) hostile += "<subject>话题<at>x ${ http://a.cn/%E4%E4 11111111 ";
  hostile += "<at>小明</at> me@velmor.cn";
  const std::string& text = state.range(0) == 0 ? emojis : hostile;
  static int64_t n = 0;  // across repetitions too: a repeated run must not meet the cache
  for (auto _ : state) {
    state.PauseTiming();
    const std::string unique = text + std::to_string(n++);  // never in the layout cache
    state.ResumeTiming();
    benchmark::DoNotOptimize(CTTextDisplayView::getRowHeightWithText(unique, {kRowWidth, DBL_MAX}, *style));
  }
}
BENCHMARK(BM_Parse128KB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The two 128 KB descriptions of BM_Parse128KB: emoji codes (0), unclosed markup before real spans (1).
const std::string& text128KB(int64_t which) {
  static const std::string emojis = [] {
    std::string t;
    while (t.size() < 128 * 1024) t += "[哈哈]";
    return t;
  }();
  static const std::string hostile = [] {
    std::string t;
    while (t.size() < 128 * 1024) t += "<subject>话题<at>x ${ http://a.cn/%E4%E4 11111111 ";
    return t + "<at>小明</at> me@velmor.cn";
  }();
  return which == 0 ? emojis : hostile;
}

// Their parse alone, as BM_ParseHeldOut parses: the parser's share of BM_Parse128KB (parse + layout).
void BM_Parse128KBParseOnly(benchmark::State& state) {
  auto style = CTTextStyleModel::rowStyle();
  CTTextRun parser;
  parser.setStyleModel(style);
  const std::string& text = text128KB(state.range(0));
  for (auto _ : state) {
    text::AttributedString s = CTTextDisplayView::createAttributedStringWithText(text, *style);
    parser.runsWithAttString(s);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_Parse128KBParseOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
