// What the main thread spends on emoji pictures that are not in memory yet, as a card's description
// first meets them while a list scrolls: the draw that asks for them (read and decoded on the emoji
// thread), beside reading and decoding the same pictures where they are asked for. And the emoji
// table's read, which the first page's descriptions would wait for if it were not done at launch.

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/base/RunLoop.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/RecordingContext.h"
#include "src/richtext/CTTextDisplayView.h"
#include "src/richtext/CTTextEmojiUtil.h"
#include "src/richtext/CTTextStyleModel.h"

namespace {

using velmor::CTTextEmojiUtil;

const char* const kDescription = "周末去爬山[微笑][大笑][哈哈][害羞][可爱] 空气特别好";
const char* const kPictures[] = {"smile", "laugh", "haha", "shy", "cute"};

// The first draw of the description with none of its pictures in memory (each iteration starts from
// a fresh table whose file is already read).
void BM_FirstDrawAsksForItsEmoji(benchmark::State& state) {
  auto view = std::make_shared<velmor::CTTextDisplayView>(gfx::Rect(0, 0, 160, 60));
  view->setStyleModel(velmor::CTTextStyleModel::cardStyle());
  view->setText(kDescription);
  for (auto _ : state) {
    state.PauseTiming();
    CTTextEmojiUtil::resetShared();
    CTTextEmojiUtil::shareInstance().emojis();
    gfx::RecordingContext ctx;
    state.ResumeTiming();
    view->drawRect(ctx, view->bounds());
    state.PauseTiming();
    while (CTTextEmojiUtil::shareInstance().pendingImages() > 0) {
    }
    base::RunLoop::main().runUntilIdle();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstDrawAsksForItsEmoji)->Iterations(300)->Unit(benchmark::kMicrosecond);

// The same draw once the pictures are in, plus reading and decoding them where they are asked for.
void BM_FirstDrawReadingItsEmojiInPlace(benchmark::State& state) {
  auto view = std::make_shared<velmor::CTTextDisplayView>(gfx::Rect(0, 0, 160, 60));
  view->setStyleModel(velmor::CTTextStyleModel::cardStyle());
  view->setText(kDescription);
  gfx::RecordingContext warm;
  view->drawRect(warm, view->bounds());
  while (CTTextEmojiUtil::shareInstance().pendingImages() > 0) {
  }
  const auto folder = CTTextEmojiUtil::resourceFolder();
  for (auto _ : state) {
    for (const char* name : kPictures) {
      benchmark::DoNotOptimize(gfx::loadImageFile((folder / (std::string(name) + ".png")).string(), 2.0));
    }
    gfx::RecordingContext ctx;
    view->drawRect(ctx, view->bounds());
  }
}
BENCHMARK(BM_FirstDrawReadingItsEmojiInPlace)->Iterations(300)->Unit(benchmark::kMicrosecond);

// Reading and parsing the table (on the emoji thread; the caller waits for it here).
void BM_TableRead(benchmark::State& state) {
  const auto file = CTTextEmojiUtil::resourceFolder() / "emoji.json";
  for (auto _ : state) {
    CTTextEmojiUtil util(file);
    benchmark::DoNotOptimize(util.emojis()->size());
  }
}
BENCHMARK(BM_TableRead)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
