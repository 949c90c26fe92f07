// The video page's work per comment page: a 20-comment queryCommentList reply parsed and mapped,
// appended to the list, the table reloaded (every row's height) and the rows on screen laid out and
// filled. Target: under 100 µs per reply. "Cold" comments have never been shown (each iteration makes
// their texts unique), so every height is measured once; "warm" is the same page again.

#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "platform/media/SimulatedEngine.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ScriptedTransport.h"
#include "platform/services/Analytics.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "src/app/Scenes.h"
#include "src/player/PlayerViewController.h"

namespace {

const char* const kTexts[] = {
    "沙发！",       "这个视频拍得太好了，背景音乐是什么？求分享",
    "哈哈哈哈哈😂😂", "第一次看到这么可爱的猫咪，我家的也是这样，每天早上五点准时叫我起床，真是又爱又恨",
    "支持一下",     "在哪里拍的呀？风景好美",
    "👍👍👍",          "作者更新好快，每天都在等",
};

// prefix + n (appended in place: GCC 12 warns wrongly about a literal + std::string).
std::string numbered(const char* prefix, int64_t n) {
  std::string s(prefix);
  s.append(std::to_string(n));
  return s;
}

std::string replyBody(int64_t iteration) {
  base::Json list = base::Json::array();
  for (int i = 0; i < 20; ++i) {
    std::string content = kTexts[i % std::size(kTexts)];
    if (iteration >= 0) content.append(numbered(" ", iteration));
    list.push_back({{"com_id", 5000 + i},
                    {"content", content},
                    {"author_id", 100 + i % 7},
                    {"author_name", numbered("评论者", i % 7)},
                    {"author_avatar", ""},
                    {"like_nums", i * 3},
                    {"is_like", i % 4 == 0},
                    {"create_time", 1700000000 + i * 60}});
  }
  return base::Json{{"status", "1"}, {"msg", "成功"}, {"comment_num", 100000}, {"comment_list", list}}.dump();
}

// The page on a window against a scripted server, its details answered with no comments.
struct Page {
  std::shared_ptr<base::RunLoop> loop =
      std::make_shared<base::RunLoop>(std::make_shared<base::ManualClock>());
  std::shared_ptr<net::ScriptedTransport> server = std::make_shared<net::ScriptedTransport>();
  std::shared_ptr<media::SimulatedEngine> engine;
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<velmor::PlayerViewController> page;

  Page() {
    base::RunLoop::setMain(loop);
    ui::Application::reset();
    ui::Application::shared().setScreenSize({375, 667});
    net::HttpClient::setTransport(server);
    services::Analytics::shared().setSink(std::make_shared<services::RecordingAnalyticsSink>());
    engine = media::SimulatedEngine::install();
    velmor::registerScenes();
    auto nav = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
    window = std::make_shared<ui::Window>(ui::Application::shared().screenBounds());
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    auto vc = ui::Storyboard("Main").instantiate("player");
    vc->setValue("url", base::Value("http://127.0.0.1:1/42.mp4"));
    vc->setValue("video_id", base::Value("42"));
    page = std::dynamic_pointer_cast<velmor::PlayerViewController>(vc);
    nav->pushViewController(vc, false);
    server->respondJsonTo("queryDetails", {{"status", "1"},
                                           {"video_id", 42},
                                           {"author_id", 9},
                                           {"comment_nums", 100000},
                                           {"comment_list", base::Json::array()}});
    loop->runUntilIdle();
  }
  ~Page() {
    page.reset();
    window.reset();
    ui::Application::reset();
    media::Engine::setFactory(nullptr);
    net::HttpClient::resetTransport();
    base::RunLoop::setMain(nullptr);
  }

  // Asks for the next page with an empty list, as a pull at the end does (outside the timing).
  void ask() {
    page->dataArr.clear();
    page->tableView->reloadData();
    server->clear();
    page->refresh_list();
  }
  // The reply: mapped, appended, heights, rows on screen laid out.
  void answer(const std::string& body) {
    server->respondTo("queryCommentList", 200, body);
    page->tableView->layoutIfNeeded();
  }
};

void run(benchmark::State& state, bool cold) {
  Page p;
  int64_t iteration = 0;
  const std::string warmBody = replyBody(-1);
  for (auto _ : state) {
    state.PauseTiming();
    const std::string body = cold ? replyBody(iteration++) : warmBody;
    p.ask();
    state.ResumeTiming();
    p.answer(body);
  }
  state.counters["rows"] = static_cast<double>(p.page->dataArr.size());
}

void BM_CommentPageCold(benchmark::State& state) {
  run(state, true);
}
void BM_CommentPageWarm(benchmark::State& state) {
  run(state, false);
}
BENCHMARK(BM_CommentPageCold)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CommentPageWarm)->Unit(benchmark::kMicrosecond);

}  // namespace
