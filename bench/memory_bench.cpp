// What the hot feed holds in memory as it grows: the app launched headless against a scripted server,
// 50 pages of 20 cards with real 540 x 960 JPEG covers (each card its own address) and JPEG avatars,
// each page scrolled through to its end and drawn at scale 2 by the desktop renderer on the way, then
// the next page asked for with a pull-up. Counters: the process's resident set (MB) after pages 1, 5,
// 10, 25 and 50, and the growth per page from page 10 to page 50. Target: under 55 MB after 1,000
// cards, flat after the first screens.
//
// RSS belongs to the process, so each run needs a process of its own: memory_rss.sh beside this file
// runs it a few times and prints min and median. The program is linked as the app is (bench/
// CMakeLists.txt) and loads what the app loads at start. MEMORY_BENCH_SMAPS=FILE writes the process's
// mappings (/proc/self/smaps) at the end to FILE, to see what is resident.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/base/Folders.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "platform/graphics/CairoContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Jpeg.h"
#include "platform/net/CurlTransport.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ScriptedTransport.h"
#include "platform/services/Analytics.h"
#include "platform/services/ImageLoader.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Control.h"
#include "platform/ui/Window.h"
#include "shell/Renderer.h"
#include "src/app/AppDelegate.h"
#include "src/feed/HotCell.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPages = 50;
constexpr int kCardsPerPage = 20;

// Resident set of this process in bytes (from /proc, as top shows it).
double residentMB() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * 4096.0 / (1024.0 * 1024.0);
}

// One line of /proc/self/status (kB), in MB: RssAnon is the heap's part of the resident set, RssFile
// the mapped files' (libraries, fonts, ICU data).
double statusMB(const char* key) {
  double kb = 0;
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    const size_t n = std::strlen(key);
    while (std::fgets(line, sizeof line, f)) {
      if (std::strncmp(line, key, n) == 0 && line[n] == ':') kb = std::atof(line + n + 1);
    }
    std::fclose(f);
  }
  return kb / 1024.0;
}

// A photo-like picture: smooth gradients with a little grain, different for each seed, so that the
// JPEG costs what a real cover costs to decode.
std::string photoJpeg(int w, int h, int seed) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  uint32_t noise = 2654435761u * static_cast<uint32_t>(seed + 1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      noise = noise * 1103515245u + 12345u;
      const int grain = static_cast<int>((noise >> 16) & 15);
      uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = static_cast<uint8_t>((x * 255 / w + seed * 37 + grain) & 0xFF);
      p[1] = static_cast<uint8_t>((y * 255 / h + seed * 71 + grain) & 0xFF);
      p[2] = static_cast<uint8_t>((128 + 100 * std::sin((x + y + seed * 13) / 40.0)) + grain);
      p[3] = 255;
    }
  return *gfx::encodeJpeg(gfx::Image(w, h, std::move(px)), 0.8);
}

class HotFeedSession {
 public:
  HotFeedSession() {
    home_ = fs::temp_directory_path() / ("velmor-memory-bench-" + std::to_string(::getpid()));
    fs::create_directories(home_);
    base::setLogLevel(base::LogLevel::Error);
    base::Folders::setRoot(home_);
    base::UserDefaults::resetStandard();
    loop_ = std::make_shared<base::RunLoop>(std::make_shared<base::ManualClock>());
    base::RunLoop::setMain(loop_);
    ui::Application::reset();
    ui::Application::shared().setScreenSize({375, 667});
    services::Analytics::shared().setSink(std::make_shared<services::RecordingAnalyticsSink>());
    // The network library as the app has it: loaded and set up at start (shell/main.cpp), though the
    // pages and pictures come from the scripted server here.
    net::CurlTransport::load();
    server_ = std::make_shared<net::ScriptedTransport>();
    net::HttpClient::setTransport(server_);
    for (int i = 0; i < 16; ++i) covers_.push_back(photoJpeg(540, 960, i));
    for (int i = 0; i < 4; ++i) avatars_.push_back(photoJpeg(100, 100, 100 + i));
    delegate_ = velmor::launchApp();
  }
  ~HotFeedSession() {
    delegate_.reset();
    net::HttpClient::resetTransport();
    ui::Application::reset();
    services::ImageLoader::resetShared();
    base::RunLoop::setMain(nullptr);
    base::UserDefaults::resetStandard();
    base::Folders::setRoot({});
    std::error_code ec;
    fs::remove_all(home_, ec);
  }

  // Answers whatever the app asks for: the type list, the next hot page and every picture.
  void serve() {
    auto& loader = services::ImageLoader::shared();
    for (int round = 0; round < 200; ++round) {
      loop_->runUntilIdle();
      // Pictures read from disk or decoded come back from the loader's threads.
      loop_->runUntil([&] { return !server_->pending().empty() || loader.pendingLoads() == 0; }, 2.0);
      const auto pending = server_->pending();
      if (pending.empty() && loader.pendingLoads() == 0) break;
      for (size_t i : pending) {
        const std::string url = server_->request(i).url;
        if (url.find("typeList") != std::string::npos) {
          server_->respondJson(i, {{"status", "1"}, {"type_list", types()}});
        } else if (url.find("hotList") != std::string::npos) {
          server_->respondJson(i, {{"status", "1"}, {"video_list", page(nextPage_++)}});
        } else if (url.find("/cover") != std::string::npos) {
          server_->respond(i, 200, covers_[std::hash<std::string>{}(url) % covers_.size()]);
        } else if (url.find("/avatar") != std::string::npos) {
          server_->respond(i, 200, avatars_[std::hash<std::string>{}(url) % avatars_.size()]);
        } else {
          server_->respond(i, 404, "");
        }
      }
    }
    loop_->runUntilIdle();
  }

  // The first type's waterfall (the page of the pager on screen).
  ui::CollectionView* waterfall() {
    auto* window = ui::Application::shared().keyWindow();
    if (!window) return nullptr;
    for (auto* page : window->descendants<velmor::HotCell>()) {
      if (page->collection && page->isVisibleOnScreen()) return page->collection.get();
    }
    return nullptr;
  }

  void drawFrame() {
    canvas_.clear(gfx::Color::black());
    shell::Renderer::draw(*ui::Application::shared().keyWindow(), canvas_);
  }

  // Scrolls the waterfall from where it is to its end, a screen's third at a time, drawing each step
  // and loading the pictures that come into view, then pulls up for the next page.
  void scrollThroughAndPullUp() {
    auto* cv = waterfall();
    if (!cv) return;
    for (;;) {
      const double y = cv->contentOffset().y;
      const double end = cv->maximumContentOffset().y;
      drawFrame();
      serve();
      drawFrame();
      if (y >= end) break;
      cv->setContentOffset({cv->contentOffset().x, std::min(end, y + 220)});
    }
    cv->pullUp();
    serve();
  }

  // Scrolls the waterfall back by `screens` screens, a screen's third at a time, drawing each step
  // without letting a picture arrive, and adds to `shownEmpty` the covers that came on screen showing
  // their placeholder: pictures the memory cache no longer had. Then lets them load.
  void scrollBack(double screens, std::set<std::string>& shownEmpty) {
    auto* cv = waterfall();
    if (!cv) return;
    auto& loader = services::ImageLoader::shared();
    const gfx::Rect screen = ui::Application::shared().screenBounds();
    const double to = std::max(0.0, cv->contentOffset().y - screens * screen.size.height);
    for (;;) {
      drawFrame();
      for (auto* view : cv->descendants<ui::ImageView>()) {
        const std::string url = loader.currentURL(*view);
        if (url.find("/cover") == std::string::npos || !view->isVisibleOnScreen()) continue;
        const gfx::Rect at = view->convertRectToView(view->bounds(), nullptr);
        const bool onScreen = at.origin.y < screen.size.height && at.origin.y + at.size.height > 0;
        if (onScreen && !(view->image() && view->image()->hasDisplayPixels())) shownEmpty.insert(url);
      }
      const double y = cv->contentOffset().y;
      if (y <= to) break;
      cv->setContentOffset({cv->contentOffset().x, std::max(to, y - 220)});
    }
    serve();
  }

  int pagesServed() const { return nextPage_ - 1; }

 private:
  static base::Json types() {
    base::Json list = base::Json::array();
    for (int t = 1; t <= 6; ++t)
      list.push_back({{"week_cover", "类型" + std::to_string(t)}, {"video_id", t}});
    return list;
  }
  static base::Json page(int n) {
    base::Json cards = base::Json::array();
    for (int i = 0; i < kCardsPerPage; ++i) {
      const int id = n * 1000 + i;
      const std::string sid = std::to_string(id);
      cards.push_back(
          {{"video_id", id},
           {"video_url", "http://media.bench/v" + sid + ".mp4"},
           {"video_cover", "http://media.bench/cover" + sid + ".jpg"},
           {"video_describe", "周末和朋友一起去海边玩，拍了好多好看的视频 #旅行# 第" + sid + "条"},
           {"create_time", 1700000000 + id},
           {"play_nums", 1234 + id},
           {"author_id", 500 + id % 97},
           {"author_name", "作者" + std::to_string(id % 97)},
           {"author_avatar", "http://media.bench/avatar" + std::to_string(id % 97) + ".jpg"},
           {"is_concern", id % 2},
           {"cover_width", 540},
           {"cover_hieght", 960}});
    }
    return cards;
  }

  fs::path home_;
  std::shared_ptr<base::RunLoop> loop_;
  std::shared_ptr<net::ScriptedTransport> server_;
  std::vector<std::string> covers_, avatars_;
  std::shared_ptr<velmor::AppDelegate> delegate_;
  gfx::CairoContext canvas_{375, 667, 2.0};
  int nextPage_ = 1;
};

void BM_HotFeedResidentMemory(benchmark::State& state) {
  for (auto _ : state) {
    HotFeedSession session;
    session.serve();
    session.drawFrame();
    std::vector<double> after(kPages + 1, 0);
    for (int p = 1; p <= kPages; ++p) {
      session.scrollThroughAndPullUp();
      after[static_cast<size_t>(p)] = residentMB();
    }
    state.counters["rss_p1_MB"] = after[1];
    state.counters["rss_p5_MB"] = after[5];
    state.counters["rss_p10_MB"] = after[10];
    state.counters["rss_p25_MB"] = after[25];
    state.counters["rss_p50_MB"] = after[kPages];
    state.counters["anon_p50_MB"] = statusMB("RssAnon");
    state.counters["file_p50_MB"] = statusMB("RssFile");
    state.counters["MB_per_page_10to50"] = (after[kPages] - after[10]) / (kPages - 10);
    state.counters["pages"] = session.pagesServed();
    // MEMORY_BENCH_SMAPS=file: the mappings as they stand at the end, to see what is resident.
    if (const char* out = std::getenv("MEMORY_BENCH_SMAPS")) {
      if (FILE* in = std::fopen("/proc/self/smaps", "r")) {
        if (FILE* to = std::fopen(out, "w")) {
          char buf[4096];
          for (size_t n; (n = std::fread(buf, 1, sizeof buf, in)) > 0;) std::fwrite(buf, 1, n, to);
          std::fclose(to);
        }
        std::fclose(in);
      }
    }
    // What the bound on pictures in memory costs a person scrolling back: covers that showed their
    // placeholder (until read again from disk) within one screen back, and within three.
    std::set<std::string> shownEmpty;
    session.scrollBack(1, shownEmpty);
    state.counters["placeholders_back_1_screen"] = static_cast<double>(shownEmpty.size());
    session.scrollBack(2, shownEmpty);
    state.counters["placeholders_back_3_screens"] = static_cast<double>(shownEmpty.size());
  }
}
BENCHMARK(BM_HotFeedResidentMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
