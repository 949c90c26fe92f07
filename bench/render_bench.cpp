// Drawing the home screen with its hot feed at scale 2, as the desktop window does for every frame it
// redraws: yellow title bar with its five buttons, the tab strip of video types, and a two-column
// waterfall of cards (cover picture, rounded avatar, author and description). Target: under 4 ms a
// frame (a quarter of a 60 Hz frame).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include <filesystem>

#include "platform/base/Folders.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "platform/graphics/CairoContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/Jpeg.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ScriptedTransport.h"
#include "platform/services/Analytics.h"
#include "platform/services/ImageLoader.h"
#include "platform/ui/Control.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "shell/Renderer.h"
#include "src/app/AppDelegate.h"

namespace {

using gfx::Color;
using gfx::Rect;

gfx::ImageRef picture(int w, int h, int seed) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = static_cast<uint8_t>((x * 3 + seed * 40) & 0xFF);
      p[1] = static_cast<uint8_t>((y * 2 + seed * 17) & 0xFF);
      p[2] = static_cast<uint8_t>((x + y) & 0xFF);
      p[3] = 255;
    }
  return std::make_shared<gfx::Image>(w, h, std::move(px), 2.0);
}

std::shared_ptr<ui::View> homeScreen() {
  const double W = 375, H = 667;
  const Color yellow = Color::rgb(244, 186, 11);
  auto root = std::make_shared<ui::View>(Rect(0, 0, W, H));
  root->setBackgroundColor(Color::whiteColor());

  auto title = std::make_shared<ui::View>(Rect(0, 0, W, 64));
  title->setBackgroundColor(yellow);
  root->addSubview(title);
  const char* names[] = {"热门", "发现", "关注"};
  for (int i = 0; i < 3; ++i) {
    auto b = std::make_shared<ui::Button>(Rect(W / 2 - 85 + 60 * i, 32, 60, 23));
    b->setTitle(names[i]);
    b->setFont(text::Font::systemFont(16));
    b->setCornerRadius(13);
    b->setClipsToBounds(true);
    if (i == 0) b->setBackgroundColor(Color::rgb(229, 144, 7));
    title->addSubview(b);
  }
  for (double x : {0.0, W - 38}) {
    auto b = std::make_shared<ui::Button>(Rect(x, 28, x == 0 ? 50 : 25, x == 0 ? 29 : 25));
    b->setImage(picture(x == 0 ? 40 : 50, x == 0 ? 40 : 50, 3));
    title->addSubview(b);
  }

  auto strip = std::make_shared<ui::ScrollView>(Rect(0, 64, W - 40, 40));
  strip->setBackgroundColor(Color::rgb(246, 246, 246));
  strip->setClipsToBounds(true);
  const char* types[] = {"推荐", "搞笑", "萌宠", "美食", "旅行", "音乐", "运动"};
  for (int i = 0; i < 7; ++i) {
    auto l = std::make_shared<ui::Label>(Rect(10 + 60 * i, 0, 50, 40));
    l->setText(types[i]);
    l->setFont(text::Font::systemFont(15));
    l->setTextColor(Color::rgb(82, 82, 82));
    l->setTextAlignment(ui::TextAlignment::Center);
    strip->addSubview(l);
  }
  strip->setContentSize({430, 40});
  root->addSubview(strip);

  // The waterfall: two columns of cards with cover pictures of varying height.
  auto feed = std::make_shared<ui::ScrollView>(Rect(0, 104, W, H - 104));
  feed->setBackgroundColor(Color::rgb(240, 240, 240));
  feed->setClipsToBounds(true);
  root->addSubview(feed);
  const double colW = (W - 15) / 2;
  double y[2] = {5, 5};
  for (int i = 0; i < 12; ++i) {
    int col = y[0] <= y[1] ? 0 : 1;
    const double coverH = colW * (1.0 + 0.35 * ((i * 7) % 5) / 4.0);
    auto card = std::make_shared<ui::View>(Rect(5 + col * (colW + 5), y[col], colW, coverH + 70));
    card->setBackgroundColor(Color::whiteColor());
    card->setCornerRadius(4);
    card->setClipsToBounds(true);
    auto cover = std::make_shared<ui::ImageView>(picture(360, static_cast<int>(360 * coverH / colW), i));
    cover->setFrame(Rect(0, 0, colW, coverH));
    cover->setContentMode(ui::ContentMode::ScaleAspectFill);
    cover->setClipsToBounds(true);
    card->addSubview(cover);
    auto desc = std::make_shared<ui::Label>(Rect(5, coverH + 4, colW - 10, 36));
    desc->setNumberOfLines(2);
    desc->setFont(text::Font::systemFont(13));
    desc->setText("周末和朋友一起去海边玩，天气特别好，拍了好多好看的视频 #旅行#");
    card->addSubview(desc);
    auto avatar = std::make_shared<ui::ImageView>(picture(60, 60, i + 5));
    avatar->setFrame(Rect(5, coverH + 44, 22, 22));
    avatar->setCornerRadius(11);
    avatar->setClipsToBounds(true);
    card->addSubview(avatar);
    auto name = std::make_shared<ui::Label>(Rect(32, coverH + 44, colW - 80, 22));
    name->setFont(text::Font::systemFont(12));
    name->setTextColor(Color::rgb(82, 82, 82));
    name->setText("小明同学");
    card->addSubview(name);
    auto plays = std::make_shared<ui::Label>(Rect(colW - 50, coverH + 44, 45, 22));
    plays->setFont(text::Font::systemFont(11));
    plays->setTextAlignment(ui::TextAlignment::Right);
    plays->setText("1234");
    card->addSubview(plays);
    feed->addSubview(card);
    y[col] += coverH + 75;
  }
  feed->setContentSize({W, std::max(y[0], y[1])});
  return root;
}

void BM_HomeScreenFrame(benchmark::State& state) {
  auto root = homeScreen();
  gfx::CairoContext canvas(375, 667, 2.0);
  for (auto _ : state) {
    canvas.clear(Color::black());
    shell::Renderer::draw(*root, canvas);
  }
  state.SetLabel("375x667 points at scale 2");
}
BENCHMARK(BM_HomeScreenFrame)->Unit(benchmark::kMillisecond);

// A clip playing in the window: each decoded frame is a new picture of the clip's size, fitted into the
// player's box, and may be drawn more than once (the window redraws for its other timers too).
// Argument: how many times each frame is drawn.
void BM_VideoFrame(benchmark::State& state) {
  const int draws = static_cast<int>(state.range(0));
  gfx::CairoContext canvas(375, 667, 2.0);
  std::vector<uint32_t> words(640u * 360u);
  for (size_t i = 0; i < words.size(); ++i)
    words[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
  for (auto _ : state) {
    auto frame = gfx::Image::withDisplayPixels(640, 360, words, 1.0);
    for (int i = 0; i < draws; ++i)
      canvas.drawCachedImage(frame, Rect(0, 64.5, 375, 211), gfx::ContentMode::ScaleAspectFit);
  }
  state.SetLabel("640x360 into 375x211 points at scale 2");
}
BENCHMARK(BM_VideoFrame)->ArgName("draws")->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

// The same frame while a drawer slides in over it: each frame draws every view at its presentation
// values on the run loop's clock, as the window does while something moves. Same target.
void BM_HomeScreenFrameWhileADrawerSlides(benchmark::State& state) {
  auto clock = std::make_shared<base::ManualClock>();
  auto loop = std::make_shared<base::RunLoop>(clock);
  base::RunLoop::setMain(loop);
  {
    auto root = homeScreen();
    const double width = 375 - 375 / 6.0;
    auto drawer = std::make_shared<ui::View>(Rect(-width, 0, width, 667));
    drawer->setBackgroundColor(Color::rgb(250, 205, 60));
    for (int i = 0; i < 6; ++i) {
      auto row = std::make_shared<ui::Label>(Rect(20, 200 + 50 * i, width - 40, 44));
      row->setText("菜单项 " + std::to_string(i));
      row->setFont(text::Font::systemFont(15));
      drawer->addSubview(row);
    }
    root->addSubview(drawer);
    gfx::CairoContext canvas(375, 667, 2.0);
    double started = clock->now() - 1;
    for (auto _ : state) {
      if (clock->now() - started >= 0.3) {
        // Slide in again from closed (the last slide's end has run).
        loop->runUntilIdle();
        drawer->setFrame(Rect(-width, 0, width, 667));
        ui::View::animate(0.3, [&] { drawer->setFrame(Rect(0, 0, width, 667)); });
        started = clock->now();
      }
      clock->set(clock->now() + 1.0 / 60);
      canvas.clear(Color::black());
      shell::Renderer::draw(*root, canvas);
    }
    state.SetLabel("375x667 points at scale 2");
  }
  base::RunLoop::setMain(nullptr);
}
BENCHMARK(BM_HomeScreenFrameWhileADrawerSlides)->Unit(benchmark::kMillisecond);

// The app's own home screen, launched against a scripted server that answers the video types, the
// first hot page (ten cards) and every cover and avatar with `pictureBytes`; covers declare
// coverW x coverH (varying by card when coverH is 0).
void appHomeScreenFrames(benchmark::State& state, const std::string& pictureBytes, int coverW, int coverH) {
  namespace fs = std::filesystem;
  const fs::path home = fs::temp_directory_path() / "velmor-render-bench";
  fs::create_directories(home);
  base::setLogLevel(base::LogLevel::Error);
  base::Folders::setRoot(home);
  base::UserDefaults::resetStandard();
  services::ImageLoader::resetShared();  // no picture of another run in memory
  auto loop = std::make_shared<base::RunLoop>(std::make_shared<base::ManualClock>());
  base::RunLoop::setMain(loop);
  ui::Application::reset();
  ui::Application::shared().setScreenSize({375, 667});
  services::Analytics::shared().setSink(std::make_shared<services::RecordingAnalyticsSink>());
  auto server = std::make_shared<net::ScriptedTransport>();
  net::HttpClient::setTransport(server);
  {
    auto delegate = velmor::launchApp();
    base::Json types = base::Json::array(), cards = base::Json::array();
    for (int t = 1; t <= 6; ++t)
      types.push_back({{"week_cover", "类型" + std::to_string(t)}, {"video_id", t}});
    for (int i = 0; i < 10; ++i) {
      cards.push_back({{"video_id", i},
                       {"video_url", "http://bench/v.mp4"},
                       {"video_cover", "http://bench/cover" + std::to_string(i) + ".png"},
                       {"video_describe", "周末和朋友一起去海边玩，拍了好多好看的视频 #旅行#"},
                       {"create_time", 1700000000},
                       {"play_nums", 1234},
                       {"author_id", 5},
                       {"author_name", "小明同学"},
                       {"author_avatar", "http://bench/avatar.png"},
                       {"is_concern", 0},
                       {"cover_width", coverW},
                       {"cover_hieght", coverH > 0 ? coverH : 360 + 60 * (i % 4)}});
    }
    server->respondJsonTo("typeList", {{"status", "1"}, {"type_list", types}});
    server->respondJsonTo("hotList", {{"status", "1"}, {"video_list", cards}});
    // Pictures come back through the loader's worker threads.
    for (int round = 0; round < 20; ++round) {
      loop->runUntil([&] { return !server->pending().empty(); }, 0.2);
      for (size_t i : server->pending()) server->respond(i, 200, pictureBytes);
    }
    loop->runUntilIdle();
    auto* window = ui::Application::shared().keyWindow();
    gfx::CairoContext canvas(375, 667, 2.0);
    for (auto _ : state) {
      canvas.clear(Color::black());
      shell::Renderer::draw(*window, canvas);
    }
    state.SetLabel("375x667 points at scale 2");
  }
  net::HttpClient::resetTransport();
  ui::Application::reset();
  base::RunLoop::setMain(nullptr);
  base::UserDefaults::resetStandard();
  base::Folders::setRoot({});
  std::error_code ec;
  fs::remove_all(home, ec);
  services::ImageLoader::resetShared();
}

void BM_AppHomeScreenFrame(benchmark::State& state) {
  appHomeScreenFrames(state, *gfx::encodePng(*picture(360, 480, 1)), 360, 0);
}
BENCHMARK(BM_AppHomeScreenFrame)->Unit(benchmark::kMillisecond);

// The same with the covers the server keeps: 320 x 180 JPEG photos. Target: under 2 ms.
void BM_AppHomeScreenFrameWithJpegCovers(benchmark::State& state) {
  appHomeScreenFrames(state, *gfx::encodeJpeg(*picture(320, 180, 2), 0.8), 320, 180);
}
BENCHMARK(BM_AppHomeScreenFrameWithJpegCovers)->Unit(benchmark::kMillisecond);

}  // namespace
