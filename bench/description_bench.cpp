// A hot card's cost for a long description: one card's hotList reply read, the card filled with it
// (its measure, its views) and its description drawn, as the page does for each card it shows.
// Argument: the description's size in bytes: a usual one, 1 MB and 7 MB (inside the bound on a reply,
// far past any a person writes). A description costs what the card shows of it: a long one costs the
// usual one's work and the reading of its bytes, no more. Each iteration's description is new, as on
// a page that has never been shown.

#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/base/RunLoop.h"
#include "platform/base/Value.h"
#include "platform/graphics/RecordingContext.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ScriptedTransport.h"
#include "platform/services/ImageLoader.h"
#include "platform/ui/Window.h"
#include "src/feed/HotCollectionViewCell.h"
#include "src/feed/HotFeed.h"
#include "src/richtext/CTTextDisplayView.h"

namespace {

constexpr double W = 375;

// A card's reply whose description is `size` bytes of text with markup, starting with `n`.
std::string replyWithDescription(size_t size, int64_t n) {
  static const std::string piece = "今天去海边拍的视频 #旅行# [微笑] http://example.com/a ";
  std::string describe = std::to_string(n) + " ";
  while (describe.size() + piece.size() <= size) describe += piece;
  describe.append(size > describe.size() ? size - describe.size() : 0, 'a');
  return R"({"status":1,"video_list":[{"video_id":1,"video_url":"http://media.velmor.cn/v/1.mp4",)"
         R"("video_cover":"http://media.velmor.cn/c/1.jpg","video_describe":")" +
         describe +
         R"(","create_time":1700000000,"play_nums":"12","author_id":5,"author_name":"作者",)"
         R"("author_avatar":"http://media.velmor.cn/a/1.jpg","is_concern":0,"cover_width":360,)"
         R"("cover_hieght":480}]})";
}

void BM_CardWithDescription(benchmark::State& state) {
  const auto size = static_cast<size_t>(state.range(0));
  auto loop = std::make_shared<base::RunLoop>(std::make_shared<base::ManualClock>());
  base::RunLoop::setMain(loop);
  ui::Application::reset();
  ui::Application::shared().setScreenSize({W, 667});
  // A server that never answers: the card shows its placeholders.
  auto server = std::make_shared<net::ScriptedTransport>();
  net::HttpClient::setTransport(server);
  auto cell = std::make_shared<velmor::HotCollectionViewCell>();
  int64_t iteration = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string body = replyWithDescription(size, iteration++);
    gfx::RecordingContext canvas;
    state.ResumeTiming();
    auto cards = velmor::HotFeed::readHotList(body);
    if (!cards || cards->empty()) {
      state.SkipWithError("the reply was not read");
      break;
    }
    const auto m = velmor::HotCollectionViewCell::metrics(cards->front(), W);
    cell->setFrame({0, 0, W / 2 - 10, m.itemHeight});
    cell->refresh(cards->front());
    for (auto* text : cell->descendants<velmor::CTTextDisplayView>()) text->drawRect(canvas, text->bounds());
    benchmark::DoNotOptimize(canvas);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
  cell.reset();
  net::HttpClient::resetTransport();
  services::ImageLoader::resetShared();
  ui::Application::reset();
  base::RunLoop::setMain(nullptr);
}
BENCHMARK(BM_CardWithDescription)
    ->ArgName("bytes")
    ->Arg(60)
    ->Arg(1 << 20)
    ->Arg(7 << 20)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
