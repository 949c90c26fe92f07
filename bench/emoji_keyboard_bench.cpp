// Building the emoji keyboard with the shipped table (240 entries): sections, titles, every cell
// view and its glyph job; the glyph pictures themselves are drawn on a background thread.

#include <memory>

#include <benchmark/benchmark.h>

#include "platform/base/RunLoop.h"
#include "platform/ui/Window.h"
#include "src/richtext/STEmoji.h"
#include "src/richtext/STEmojiKeyboard.h"
#include "src/richtext/STEmojiView.h"

namespace {

void BM_BuildKeyboard(benchmark::State& state) {
  auto loop = std::make_shared<base::RunLoop>(std::make_shared<base::ManualClock>());
  base::RunLoop::setMain(loop);
  ui::Application::reset();
  size_t cells = 0;
  velmor::STEmoji::allEmojis();  // the table is read once per process
  for (auto _ : state) {
    auto keyboard = velmor::STEmojiKeyboard::make();
    cells = 0;
    for (auto& s : keyboard->emojiPageView()->sectionViews()) cells += s->subviews().size();
    benchmark::DoNotOptimize(keyboard);
    state.PauseTiming();
    keyboard.reset();
    // Let the glyph jobs of this keyboard finish before the next one is timed.
    while (velmor::STEmojiView::pendingImages() > 0) loop->runUntil([] { return false; }, 0.001);
    loop->runUntilIdle();
    state.ResumeTiming();
  }
  state.counters["cells"] = static_cast<double>(cells);
  base::RunLoop::setMain(nullptr);
}
BENCHMARK(BM_BuildKeyboard)->Unit(benchmark::kMillisecond);

}  // namespace
