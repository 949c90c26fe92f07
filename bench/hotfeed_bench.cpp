// The hot page's work per reply: a 20-card hotList reply read into cards, each card's height worked
// out from its stored cover size and measured description, and the two-column waterfall laid out.
// Target: 100 us per reply. "Cold" descriptions have never been measured (each iteration
// makes them unique); "warm" ones are the same page again, as a pull-down that brings the same cards.

#include <cfloat>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/base/RunLoop.h"
#include "platform/base/Value.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ScriptedTransport.h"
#include "platform/services/ImageLoader.h"
#include "platform/ui/Window.h"
#include "src/feed/HotCell.h"
#include "src/feed/HotCollectionViewCell.h"
#include "src/feed/HotFeed.h"
#include "src/feed/WaterfallLayout.h"
#include "src/richtext/CTTextDisplayView.h"
#include "src/richtext/CTTextStyleModel.h"

namespace {

constexpr double W = 375;

const std::vector<std::string>& descriptions() {
  static const std::vector<std::string> texts = {
      "今天去海边拍了日落，太美了[微笑] #{旅行:12}",
      "<at>小鱼儿</at> 快来看这个视频！",
      "",
      "周末和朋友们一起去爬山，空气特别好，山顶的风景让人心情舒畅",
      "新歌翻唱，求关注～",
      "教程在这里 http://www.velmor.cn/video/123",
      "宝宝第一次走路[可爱] #{萌娃:5}",
      "美食探店第三期：这家火锅真的绝了，排队两小时也值得！",
      "今天的天空好蓝啊",
      "猫咪又在捣乱了[调皮][调皮]",
  };
  return texts;
}

// prefix + n + suffix (appended in place: GCC 12 warns wrongly about a literal + std::string).
std::string numbered(const char* prefix, int64_t n, const char* suffix = "") {
  std::string s(prefix);
  s.append(std::to_string(n)).append(suffix);
  return s;
}

// `text` as a JSON string.
void appendQuoted(std::string& out, const std::string& text) {
  out.push_back('"');
  for (char c : text) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
}

// The body of a hotList reply with 20 cards, as the server sends it. Written directly rather than
// through a JSON library, so that a profile of the benchmark shows the reply handling only.
std::string replyBody(int64_t iteration) {
  std::string body = R"({"status":1,"video_list":[)";
  for (int i = 0; i < 20; ++i) {
    std::string describe = descriptions()[static_cast<size_t>(i) % descriptions().size()];
    if (iteration >= 0 && !describe.empty()) describe.append(numbered(" ", iteration));
    if (i > 0) body.push_back(',');
    const auto number = [&](const char* key, int64_t n) {
      body.append("\"").append(key).append("\":").append(std::to_string(n));
    };
    const auto text = [&](const char* key, const std::string& value) {
      body.append("\"").append(key).append("\":");
      appendQuoted(body, value);
    };
    body.push_back('{');
    number("video_id", 1000 + i);
    body.push_back(',');
    text("video_url", numbered("http://media.velmor.cn/v/", 1000 + i, ".mp4"));
    body.push_back(',');
    text("video_cover", numbered("http://media.velmor.cn/c/", 1000 + i, ".jpg"));
    body.push_back(',');
    text("video_describe", describe);
    body.push_back(',');
    number("create_time", 1700000000 + i);
    body.push_back(',');
    number("play_nums", 100 * i);
    body.push_back(',');
    number("author_id", 500 + i);
    body.push_back(',');
    text("author_name", numbered("作者", i));
    body.push_back(',');
    text("author_avatar", numbered("http://media.velmor.cn/a/", i, ".jpg"));
    body.push_back(',');
    number("is_concern", i % 2);
    body.push_back(',');
    number("cover_width", 360 + 20 * (i % 4));
    body.push_back(',');
    number("cover_hieght", 480 + 40 * (i % 3));
    body.push_back('}');
  }
  body.append("]}");
  return body;
}

// The cards of a reply as the feed reads them: straight from the bytes, the general way if need be.
std::vector<velmor::HotModel> cardsOf(const std::string& body) {
  if (auto cards = velmor::HotFeed::readHotList(body)) return std::move(*cards);
  return velmor::HotFeed::mapHotList(base::parseJson(body));
}

// What a reply costs: parse, map, heights, layout.
double mapAndLayOut(const std::string& body) {
  const auto cards = cardsOf(body);
  std::vector<double> heights;
  heights.reserve(cards.size());
  for (const auto& card : cards)
    heights.push_back(velmor::HotCollectionViewCell::metrics(card, W).itemHeight);
  auto placement = velmor::WaterfallLayout::place(heights, W, 2, W / 2 - 10, {10, 5, 10, 5}, 10);
  return placement.contentHeight;
}

void BM_HotReplyCold(benchmark::State& state) {
  int64_t iteration = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string body = replyBody(iteration++);
    state.ResumeTiming();
    benchmark::DoNotOptimize(mapAndLayOut(body));
  }
}
BENCHMARK(BM_HotReplyCold)->Unit(benchmark::kMicrosecond);

void BM_HotReplyWarm(benchmark::State& state) {
  const std::string body = replyBody(-1);
  for (auto _ : state) benchmark::DoNotOptimize(mapAndLayOut(body));
}
BENCHMARK(BM_HotReplyWarm)->Unit(benchmark::kMicrosecond);

// A reply as the page shows it: mapped and laid out as above, and each description laid out as its
// card's rich-text view draws it (the layout it keeps for drawing, hit areas and heights). Target:
// 100 us.
void BM_HotReplyColdDescriptionsLaidOut(benchmark::State& state) {
  const auto style = velmor::CTTextStyleModel::cardStyle();
  int64_t iteration = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string body = replyBody(1000000000 + iteration++);
    state.ResumeTiming();
    const auto cards = cardsOf(body);
    std::vector<double> heights;
    heights.reserve(cards.size());
    for (const auto& card : cards) {
      const auto m = velmor::HotCollectionViewCell::metrics(card, W);
      heights.push_back(m.itemHeight);
      benchmark::DoNotOptimize(velmor::CTTextDisplayView::getRowHeightWithText(
          card.video_describe, {m.textFrame.width(), DBL_MAX}, *style));
    }
    auto placement = velmor::WaterfallLayout::place(heights, W, 2, W / 2 - 10, {10, 5, 10, 5}, 10);
    benchmark::DoNotOptimize(placement.contentHeight);
  }
}
BENCHMARK(BM_HotReplyColdDescriptionsLaidOut)->Unit(benchmark::kMicrosecond);

// What a page of cards on screen needs besides the page: a main loop and a server that never answers
// the pictures (the cards show their placeholders; every page asks for the same few addresses).
class PageWorld {
 public:
  PageWorld() {
    loop_ = std::make_shared<base::RunLoop>(std::make_shared<base::ManualClock>());
    base::RunLoop::setMain(loop_);
    ui::Application::reset();
    ui::Application::shared().setScreenSize({W, 667});
    server_ = std::make_shared<net::ScriptedTransport>();
    net::HttpClient::setTransport(server_);
  }
  ~PageWorld() {
    net::HttpClient::resetTransport();
    services::ImageLoader::resetShared();
    ui::Application::reset();
    base::RunLoop::setMain(nullptr);
  }

 private:
  std::shared_ptr<base::RunLoop> loop_;
  std::shared_ptr<net::ScriptedTransport> server_;
};

// A page of the hot pager as the app makes it, `onScreen` as tall as the pager's page (its cards
// are made and filled), or with no room on screen (only the layout).
std::shared_ptr<velmor::HotCell> hotPage(bool onScreen) {
  auto page = std::make_shared<velmor::HotCell>();
  page->awakeFromNib();
  page->collection->setFrame(onScreen ? gfx::Rect(0, 0, W, 667 - 104) : gfx::Rect());
  return page;
}

// A page of replies while the list grows: the reply mapped and its cards measured, the cards appended
// to the feed's list, and the page that shows the list refreshed with it (its item heights, the
// waterfall; on screen also the cards in view). Arguments: the page number (the pages before it were
// handled already) and whether the page is on screen, scrolled to the end of the pages before it as
// after a pull-up. Should stay flat from page 1 to page 400 (the 40 pages from there on).
void BM_HotPageAsTheListGrows(benchmark::State& state) {
  const int64_t pageNo = state.range(0);
  const bool onScreen = state.range(1) != 0;
  PageWorld world;
  std::vector<velmor::HotModel> loaded;
  for (int64_t p = 1; p < pageNo; ++p) {
    auto cards = cardsOf(replyBody(1000000 + p));
    for (const auto& card : cards) benchmark::DoNotOptimize(velmor::HotCollectionViewCell::metrics(card, W));
    loaded.insert(loaded.end(), cards.begin(), cards.end());
  }
  auto page = hotPage(onScreen);
  // The list and the page as they are before the first timed page arrives; each timed page adds to
  // them, as pull-ups do (a fixed number of iterations keeps the pages near the one asked for).
  velmor::HotList list(loaded);
  page->refreshUI(list);
  int64_t iteration = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string body = replyBody(iteration++);
    if (onScreen) {
      auto& cv = *page->collection;
      const double end = std::max(0.0, cv.contentSize().height - cv.bounds().height());
      cv.setContentOffset({0, end});
      cv.layoutIfNeeded();
    }
    state.ResumeTiming();
    auto cards = cardsOf(body);
    for (const auto& card : cards) benchmark::DoNotOptimize(velmor::HotCollectionViewCell::metrics(card, W));
    list.append(std::move(cards));
    page->refreshUI(list);
    page->collection->layoutIfNeeded();
    benchmark::DoNotOptimize(page->layout->collectionViewContentSize().height);
  }
}
BENCHMARK(BM_HotPageAsTheListGrows)
    ->ArgNames({"page", "on_screen"})
    ->ArgsProduct({{1, 50, 200, 400}, {0, 1}})
    ->Iterations(40)
    ->Unit(benchmark::kMicrosecond);

// The first page on a page of the pager that never showed one (a type seen for the first time): the
// same work as a later page above, with whatever the first time adds. Argument: on screen or not.
void BM_HotFirstPageOnAFreshPage(benchmark::State& state) {
  const bool onScreen = state.range(0) != 0;
  PageWorld world;
  int64_t iteration = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string body = replyBody(2000000000 + iteration++);
    auto page = hotPage(onScreen);
    velmor::HotList list;
    state.ResumeTiming();
    auto cards = cardsOf(body);
    for (const auto& card : cards) benchmark::DoNotOptimize(velmor::HotCollectionViewCell::metrics(card, W));
    list.append(std::move(cards));
    page->refreshUI(list);
    page->collection->layoutIfNeeded();
    benchmark::DoNotOptimize(page->layout->collectionViewContentSize().height);
    state.PauseTiming();
    page.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_HotFirstPageOnAFreshPage)->ArgName("on_screen")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
