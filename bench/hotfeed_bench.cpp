// The hot page's work per reply: a 20-card hotList reply read into cards, each card's height worked
// out from its stored cover size and measured description, and the two-column waterfall laid out.
// Target: 100 us per reply. "Cold" descriptions have never been measured (each iteration
// makes them unique); "warm" ones are the same page again, as a pull-down that brings the same cards.
// The pages of real feeds (BM_HotRealPage...) carry descriptions that differ from card to card, with
// markup, emoji codes and Chinese at the lengths people write, and pictures of their own per card.

#include <cfloat>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "platform/base/RunLoop.h"
#include "platform/base/Value.h"
#include "platform/base/Workers.h"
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

// Descriptions as a feed brings them, every one different: Chinese phrases, emoji codes, the markup
// the parser knows (topics, mentions, tags, links, e-mail addresses, phone numbers), a little Latin
// text and numbers; from a few characters to a couple of hundred, 77 on average.
class DescriptionMaker {
 public:
  std::string operator()(uint64_t n) {
    state_ = n * 0x9E3779B97F4A7C15ULL + 0x632BE59BD9B4E5ULL;
    next();
    // Lengths (in characters, markup included) as people write them: many short, some long.
    const uint32_t shape = pick(100);
    const size_t target = shape < 35 ? 6 + pick(30) : shape < 80 ? 40 + pick(70) : 110 + pick(80);
    std::string out;
    size_t length = 0;
    while (length < target) {
      const size_t before = out.size();
      piece(out, n);
      length += characters(std::string_view(out).substr(before));
    }
    return out;
  }

 private:
  uint64_t next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1DULL;
  }
  uint32_t pick(uint32_t n) { return static_cast<uint32_t>(next() % n); }
  template <size_t N>
  const char* any(const char* const (&from)[N]) {
    return from[pick(N)];
  }
  static size_t characters(std::string_view utf8) {
    size_t n = 0;
    for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
    return n;
  }

  void piece(std::string& out, uint64_t n) {
    static const char* const kPhrases[] = {
        "今天去海边拍了日落", "太美了", "周末和朋友们一起去爬山", "空气特别好", "山顶的风景让人心情舒畅",
        "新歌翻唱", "求关注", "宝宝第一次走路", "记录成长的每一天", "美食探店第三期",
        "这家火锅真的绝了", "排队两小时也值得", "今天的天空好蓝啊", "猫咪又在捣乱了", "练了三个月的吉他",
        "终于能弹完整首歌了", "继续加油", "下雨天适合在家看电影", "推荐一部老片子", "看过的举手",
        "跑步打卡", "一起坚持", "云南大理", "洱海边的小院子", "慢生活的味道", "不知道说什么",
        "就放一张图吧", "第一次尝试这个挑战", "失败了好多次", "最后一条笑死我了", "评论区告诉我你们的想法",
        "家里的狗子学会了握手", "下班路上随手拍", "城市的夜景", "跟着节奏一起跳起来", "高清无水印",
        "需要的自取", "有合作请私信", "今天也是元气满满的一天", "手残党也能学会的简单教程"};
    static const char* const kPunctuation[] = {"，", "，", "。", "！", "～", "…", " ", "？", "！！"};
    static const char* const kEmoji[] = {"[微笑]", "[大笑]", "[哈哈]", "[害羞]", "[可爱]", "[调皮]", "[眨眼]",
                                         "[亲亲]", "[色]",   "[得意]", "[酷]",   "[惊讶]", "[疑问]", "[思考]",
                                         "[流汗]", "[流泪]", "[大哭]", "[委屈]", "[再见]", "[赞]",   "[鼓掌]",
                                         "[爱心]", "[玫瑰]", "[礼物]", "[蛋糕]", "[捂脸]"};
    static const char* const kNames[] = {"小鱼儿", "阿杰", "Lily", "跑团", "猫奴俱乐部", "大胃王", "老王", "momo"};
    static const char* const kTopics[] = {"旅行", "萌娃", "美食", "吉他", "健身", "街舞挑战", "日常", "宠物"};
    static const char* const kLatin[] = {"vlog", "OMG", "DIY", "Day", "ok", "MV", "cover", "nice"};
    const uint32_t kind = pick(100);
    const std::string id = std::to_string(n % 100000 + pick(900));
    if (kind < 50) {
      out.append(any(kPhrases)).append(any(kPunctuation));
    } else if (kind < 66) {
      out.append(any(kEmoji));
      if (pick(3) == 0) out.append(any(kEmoji));
    } else if (kind < 73) {
      out.append("#{").append(any(kTopics)).append(":").append(id).append("} ");
    } else if (kind < 79) {
      out.append("@{").append(any(kNames)).append(":").append(id).append("} ");
    } else if (kind < 83) {
      out.append("<at>").append(any(kNames)).append("</at> ");
    } else if (kind < 86) {
      out.append("<subject>").append(any(kTopics)).append("</subject>");
    } else if (kind < 88) {
      out.append("<tag type='video' value='").append(id).append("'>").append(any(kTopics)).append("</tag>");
    } else if (kind < 90) {
      out.append(" http://www.velmor.cn/v/").append(id).append(" ");
    } else if (kind < 91) {
      out.append(" 13").append(std::to_string(100000000 + n % 899999999)).append(" ");
    } else if (kind < 92) {
      out.append(" hi").append(id).append("@example.com ");
    } else if (kind < 96) {
      out.append(any(kLatin)).append(" ");
    } else {
      out.append("第").append(std::to_string(n)).append("天");
    }
  }

  uint64_t state_ = 0;
};

// Descriptions never handed out before in this process: a cache of laid-out texts never has them.
std::string freshDescription() {
  static DescriptionMaker make;
  static std::unordered_set<std::string> given;
  static uint64_t n = 0;
  for (;;) {
    std::string text = make(n++);
    if (given.insert(text).second) return text;
  }
}

// The body of a hotList reply of 20 cards as a real feed sends them: page `page` of the list, each
// card with a description of its own and its own cover and avatar addresses.
std::string realReplyBody(int64_t page) {
  std::string body = R"({"status":"1","video_list":[)";
  for (int i = 0; i < 20; ++i) {
    const int64_t id = page * 20 + i;
    const int64_t author = (id * 7919) % 1000003;
    if (i > 0) body.push_back(',');
    const auto number = [&](const char* key, int64_t n) {
      body.append("\"").append(key).append("\":").append(std::to_string(n));
    };
    const auto text = [&](const char* key, const std::string& value) {
      body.append("\"").append(key).append("\":");
      appendQuoted(body, value);
    };
    body.push_back('{');
    number("video_id", 100000 + id);
    body.push_back(',');
    text("video_url", numbered("http://media.velmor.cn/v/", 100000 + id, ".mp4"));
    body.push_back(',');
    text("video_cover", numbered("http://media.velmor.cn/c/", 100000 + id, ".jpg"));
    body.push_back(',');
    text("video_describe", freshDescription());
    body.push_back(',');
    number("create_time", 1700000000 + id * 37);
    body.push_back(',');
    text("play_nums", std::to_string((id * 2654435761u) % 200000));
    body.push_back(',');
    number("author_id", author);
    body.push_back(',');
    text("author_name", numbered("用户", author));
    body.push_back(',');
    text("author_avatar", numbered("http://media.velmor.cn/a/", author, ".jpg"));
    body.push_back(',');
    number("is_concern", id % 3 == 0);
    body.push_back(',');
    number("cover_width", 540);
    body.push_back(',');
    number("cover_hieght", id % 5 == 0 ? 540 : 960);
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

// The page faults the calling thread has taken so far. A fault on fresh memory costs more than the rest of
// a page's work on some virtual machines, so the page benchmarks count them beside the time.
double faultsSoFar() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return static_cast<double>(usage.ru_minflt + usage.ru_majflt);
}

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

// A page of replies while the list grows: the reply mapped, the cards appended to the feed's list, and
// the page that shows the list refreshed with it (the new cards measured, their item heights, the
// waterfall; on screen also the cards in view). Arguments: the page number (the pages before it were
// handled already) and whether the page is on screen, scrolled to the end of the pages before it as
// after a pull-up. Should stay flat from page 1 to page 400 (the 40 pages from there on).
void BM_HotPageAsTheListGrows(benchmark::State& state) {
  const int64_t pageNo = state.range(0);
  const bool onScreen = state.range(1) != 0;
  PageWorld world;
  // The list and the page as they are before the first timed page arrives, the list appended to page
  // by page as the feed does; each timed page adds to them, as pull-ups do (a fixed number of
  // iterations keeps the pages near the one asked for).
  velmor::HotList list;
  for (int64_t p = 1; p < pageNo; ++p) list.append(cardsOf(replyBody(1000000 + p)));
  auto page = hotPage(onScreen);
  page->refreshUI(list);
  int64_t iteration = 0;
  double faults = 0, faultsBefore = -1;
  for (auto _ : state) {
    state.PauseTiming();
    if (faultsBefore >= 0) faults += faultsSoFar() - faultsBefore;
    const std::string body = replyBody(iteration++);
    if (onScreen) {
      auto& cv = *page->collection;
      const double end = std::max(0.0, cv.contentSize().height - cv.bounds().height());
      cv.setContentOffset({0, end});
      cv.layoutIfNeeded();
    }
    faultsBefore = faultsSoFar();
    state.ResumeTiming();
    list.append(cardsOf(body));
    page->refreshUI(list);
    page->collection->layoutIfNeeded();
    benchmark::DoNotOptimize(page->layout->collectionViewContentSize().height);
  }
  faults += faultsSoFar() - faultsBefore;  // the last page
  state.counters["faults_per_page"] = faults / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HotPageAsTheListGrows)
    ->ArgNames({"page", "on_screen"})
    ->ArgsProduct({{1, 50, 200, 400}, {0, 1}})
    ->Iterations(40)
    ->Unit(benchmark::kMicrosecond);

// Replies read as the feed reads them: on the transfer's thread as they arrive (the feed hands the
// reader to its request), so that the main thread only takes the cards. One thread, kept from reply
// to reply as the transfer's is.
class TransferThread {
 public:
  std::vector<velmor::HotModel> read(const std::string& body) {
    std::promise<std::vector<velmor::HotModel>> cards;
    auto result = cards.get_future();
    thread_.post([&] { cards.set_value(cardsOf(body)); });
    return result.get();
  }

 private:
  base::Workers thread_{1};
};

// A page of a real feed arriving while the list grows (see BM_HotPageAsTheListGrows, whose pages
// repeat ten short descriptions and a few picture addresses): what the main thread does with a page
// whose reply was read into cards on the transfer's thread (BM_HotReply... time that read): the cards
// appended, the page refreshed (the new cards measured; on screen also the cards in view, asking for
// their own pictures), and each new description laid out as its card's view lays it out, never met
// before. Target: 100 us at any page number, on screen.
void BM_HotRealPageAsTheListGrows(benchmark::State& state) {
  const int64_t pageNo = state.range(0);
  const bool onScreen = state.range(1) != 0;
  const auto style = velmor::CTTextStyleModel::cardStyle();
  // The card's text view is as wide whatever the card (the page measured each card already).
  const double textWidth = velmor::HotCollectionViewCell::metricsFor(false, 15, 1, W).textFrame.width();
  PageWorld world;
  TransferThread transfer;
  velmor::HotList list;
  for (int64_t p = 1; p < pageNo; ++p) list.append(transfer.read(realReplyBody(p)));
  auto page = hotPage(onScreen);
  page->refreshUI(list);
  int64_t next = pageNo;
  double faults = 0, faultsBefore = -1;
  for (auto _ : state) {
    state.PauseTiming();
    if (faultsBefore >= 0) faults += faultsSoFar() - faultsBefore;
    auto cards = transfer.read(realReplyBody(next++));
    if (onScreen) {
      auto& cv = *page->collection;
      const double end = std::max(0.0, cv.contentSize().height - cv.bounds().height());
      cv.setContentOffset({0, end});
      cv.layoutIfNeeded();
    }
    faultsBefore = faultsSoFar();
    state.ResumeTiming();
    const size_t first = list.size();
    list.append(std::move(cards));
    page->refreshUI(list);
    page->collection->layoutIfNeeded();
    for (size_t i = first; i < list.size(); ++i) {
      benchmark::DoNotOptimize(velmor::CTTextDisplayView::getRowHeightWithText(
          list[i].video_describe, {textWidth, DBL_MAX}, *style));
    }
    benchmark::DoNotOptimize(page->layout->collectionViewContentSize().height);
  }
  faults += faultsSoFar() - faultsBefore;  // the last page
  state.counters["faults_per_page"] = faults / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HotRealPageAsTheListGrows)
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
    list.append(cardsOf(body));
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
