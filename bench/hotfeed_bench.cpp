// The hot page's work per reply: a 20-card hotList reply read into cards, each card's height worked
// out from its stored cover size and measured description, and the two-column waterfall laid out.
// Target: 100 us per reply. "Cold" descriptions have never been measured (each iteration
// makes them unique); "warm" ones are the same page again, as a pull-down that brings the same cards.

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/base/Value.h"
#include "src/feed/HotCell.h"
#include "src/feed/HotCollectionViewCell.h"
#include "src/feed/HotFeed.h"
#include "src/feed/WaterfallLayout.h"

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

// A page of replies while the list grows: the reply mapped and its cards measured, the cards appended
// to the feed's list, and the page that shows the list refreshed with it (its item heights, the
// waterfall). Argument: the page number; the pages before it were handled already. Should stay flat
// from page 1 to page 50.
void BM_HotPageAsTheListGrows(benchmark::State& state) {
  const int64_t pageNo = state.range(0);
  std::vector<velmor::HotModel> loaded;
  for (int64_t p = 1; p < pageNo; ++p) {
    auto cards = cardsOf(replyBody(1000000 + p));
    for (const auto& card : cards) benchmark::DoNotOptimize(velmor::HotCollectionViewCell::metrics(card, W));
    loaded.insert(loaded.end(), cards.begin(), cards.end());
  }
  // The page as the app makes it; with no room on screen it builds no card views, only the layout.
  auto page = std::make_shared<velmor::HotCell>();
  page->awakeFromNib();
  page->collection->setFrame({});
  int64_t iteration = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string body = replyBody(iteration++);
    // The list and the page as they were before this page arrived.
    velmor::HotList list(loaded);
    page->refreshUI(list);
    state.ResumeTiming();
    auto cards = cardsOf(body);
    for (const auto& card : cards) benchmark::DoNotOptimize(velmor::HotCollectionViewCell::metrics(card, W));
    list.append(std::move(cards));
    page->refreshUI(list);
    benchmark::DoNotOptimize(page->layout->collectionViewContentSize().height);
  }
}
BENCHMARK(BM_HotPageAsTheListGrows)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace
