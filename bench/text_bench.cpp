// Text measuring as the lists use it: a description's height for every row, on every reload.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/text/TextLayout.h"

namespace {

// Built once on the first call as a function-local static and shared by every iteration; the
// one-character last entry gives a short case among longer texts mixing Chinese, Latin, emoji,
// topics, mentions and a link.
const std::vector<std::string>& corpus() {
  static const std::vector<std::string> texts = {
      "周末和朋友一起去海边玩，天气特别好，拍了好多好看的视频，大家快来看看吧！#旅行# #海边# 记得点赞哦",
      "今天学会了一个新的滑板动作，练了整整一个下午，终于成功了，太开心了！@小明 一起来玩",
      "Morning run along the river, 5 km in 25 minutes. New personal best! #running #fitness",
      "猫咪第一次见到雪的反应😄😄 太可爱了 http://example.com/cat 快转发给你的朋友",
      "短",
  };
  return texts;
}

void BM_BoundingRectDescription(benchmark::State& state) {
  // Arg 0, registered below, measures with WrapMode::LineBreak, and Arg 1 with WrapMode::Grapheme.
  auto mode = state.range(0) ? text::WrapMode::Grapheme : text::WrapMode::LineBreak;
  text::Font f = text::Font::systemFont(13);
  const auto& texts = corpus();
  size_t i = 0;
  for (auto _ : state) {
    // Cycles through the corpus so each iteration measures the next text: i++ % 5 gives 0, 1, 2,
    // 3, 4, 0, ... while the size stays {161.5, 44}.
    benchmark::DoNotOptimize(text::boundingRect(texts[i++ % texts.size()], {161.5, 44}, f, 0, mode));
  }
}
BENCHMARK(BM_BoundingRectDescription)->Arg(0)->Arg(1);

void BM_BoundingRectChinese60(benchmark::State& state) {
  std::string s;
  while (s.size() < 60 * 3) s += "这是一段用来测量的中文描述文字";
  text::Font f = text::Font::systemFont(13);
  // The 10000 height lets the text wrap into as many lines as it needs.
  for (auto _ : state) benchmark::DoNotOptimize(text::boundingRect(s, {161.5, 10000}, f));
}
BENCHMARK(BM_BoundingRectChinese60);

void BM_MeasureWidthAscii(benchmark::State& state) {
  text::Font f = text::Font::systemFont(15);
  for (auto _ : state) benchmark::DoNotOptimize(text::measureWidth("Morning run along the river", f));
}
BENCHMARK(BM_MeasureWidthAscii);

void BM_LayoutRunsWithBoxes(benchmark::State& state) {
  text::Font f = text::Font::systemFont(15);
  // The box run below takes its height from the font's ascender and descender, with a width of 22.
  auto m = text::fontMetrics(f);
  std::vector<text::LayoutRun> runs = {
      text::LayoutRun::textRun("猫咪第一次见到雪的反应", f),
      text::LayoutRun::boxRun({22, m.ascender, m.descender}, f),
      text::LayoutRun::textRun(" 太可爱了 ", f),
      text::LayoutRun::textRun("#猫咪#", f),
      text::LayoutRun::textRun(" 快转发给你的朋友，一起来看看吧", f),
  };
  // The same runs are laid out again on every iteration.
  for (auto _ : state) benchmark::DoNotOptimize(text::layoutRuns(runs, {343, 0}, 1));
}
BENCHMARK(BM_LayoutRunsWithBoxes);

}  // namespace
