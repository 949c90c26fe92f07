// The velmor program.
//
//   velmor                      a phone-sized desktop window (without a display: as --headless)
//   velmor --scale 2            the window at two pixels per point
//   velmor --headless           runs the app on the system clock for --seconds (3) and prints what
//                               happens: launch events and the screen stack
//   velmor --screenshot F.png   renders the screen after --seconds (2) to a PNG at scale 2, no display
//   velmor --screenshots DIR    the home screen's three pages (hot, find, follow) as PNGs in DIR
//   velmor --input-demo         opens the sample screen of the comment input bar over the home screen
//   velmor --first-card         runs headless until the first card of the hot page is drawn, prints
//                               when (for start-up measurements, bench/startup.sh) and exits
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageWarmup.h"
#include "platform/media/MediaModule.h"
#include "platform/net/CurlTransport.h"
#include "platform/services/Analytics.h"
#include "platform/services/SocialKit.h"
#include "platform/text/TextLayout.h"
#include "platform/ui/Control.h"
#include "platform/ui/EventGenerator.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "shell/DesktopWindow.h"
#include "shell/Renderer.h"
#include "shell/StartupTrace.h"
#include "src/app/AppDelegate.h"
#include "src/app/DemoViewController.h"
#include "src/net/Config.h"
#include "src/richtext/CTTextEmojiUtil.h"

namespace {

// Reports each analytics event as it is sent, then passes it on: printed by a headless run, whose
// output is what happens; in the window a line of the debug log.
class EchoSink : public services::AnalyticsSink {
 public:
  explicit EchoSink(std::shared_ptr<services::AnalyticsSink> next) : next_(std::move(next)) {}
  void deliver(const std::string& url, const services::AnalyticsEvent& e) override {
    const std::string line = "event: " + e.name + " " + e.properties.dump();
    if (print) {
      std::printf("%s\n", line.c_str());
    } else {
      base::logDebug(line);
    }
    if (next_) next_->deliver(url, e);
  }
  bool flush(double maxSeconds) override { return next_ ? next_->flush(maxSeconds) : true; }
  bool print = true;

 private:
  std::shared_ptr<services::AnalyticsSink> next_;
};

// VELMOR_LOG (debug, info, warning, error or silent) sets how much the log says; info by default.
void setLogLevelFromEnvironment() {
  const char* v = std::getenv("VELMOR_LOG");
  if (!v) return;
  const struct {
    const char* name;
    base::LogLevel level;
  } levels[] = {{"debug", base::LogLevel::Debug},
                {"info", base::LogLevel::Info},
                {"warning", base::LogLevel::Warning},
                {"error", base::LogLevel::Error},
                {"silent", base::LogLevel::Silent}};
  for (const auto& l : levels) {
    if (!std::strcmp(v, l.name)) {
      base::setLogLevel(l.level);
      return;
    }
  }
  std::fprintf(stderr, "velmor: VELMOR_LOG=%s is not a log level (debug, info, warning, error, silent)\n", v);
}

void printStack() {
  auto* w = ui::Application::shared().keyWindow();
  if (!w) return;
  std::string line = "screens:";
  ui::ViewController* vc = w->rootViewController();
  if (auto* nav = dynamic_cast<ui::NavigationController*>(vc)) {
    for (auto& c : nav->viewControllers()) {
      line += " " + (c->storyboardIdentifier().empty() ? std::string("(code)") : c->storyboardIdentifier());
    }
  }
  std::printf("%s\n", line.c_str());
}

void runFor(double seconds) {
  auto& loop = base::RunLoop::main();
  const double end = loop.now() + seconds;
  loop.runUntil([&] { return loop.now() >= end; }, seconds + 1);
}

// The visible button showing `title` (the home screen's page buttons), or nullptr.
ui::Button* buttonTitled(ui::View& v, const std::string& title) {
  for (auto* b : v.descendants<ui::Button>()) {
    if (b->currentTitle() == title && b->isVisibleOnScreen()) return b;
  }
  return nullptr;
}

bool shoot(const std::string& path) {
  // A frame first: what it meets for the first time and reads off the main thread (emoji pictures) is
  // in by the shot, as a window shows it a frame later.
  if (auto* w = ui::Application::shared().keyWindow()) {
    shell::renderView(*w, 2);
    base::RunLoop::main().runUntil(
        [] { return velmor::CTTextEmojiUtil::shareInstance().pendingImages() == 0; }, 2);
  }
  if (!shell::writeScreenshot(path, 2)) {
    std::fprintf(stderr, "velmor: could not write %s\n", path.c_str());
    return false;
  }
  std::printf("screenshot: %s\n", path.c_str());
  return true;
}

int screenshots(const std::string& dir, double seconds) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  runFor(seconds);
  auto* w = ui::Application::shared().keyWindow();
  if (!w) return 1;
  bool ok = true;
  const struct {
    const char* title;
    const char* file;
  } pages[] = {{"热门", "home-hot.png"}, {"发现", "home-find.png"}, {"关注", "home-follow.png"}};
  for (const auto& page : pages) {
    ui::Button* b = buttonTitled(*w, page.title);
    if (!b && std::strcmp(page.title, "热门")) {
      std::printf("no \"%s\" button on screen: page skipped\n", page.title);
      continue;
    }
    if (b) {
      // Touched as a person touches it: a title button under something else is not pressed.
      ui::EventGenerator touch;
      if (auto tapped = touch.tap(*b); !tapped)
        std::printf("\"%s\" cannot be touched: %s\n", page.title, tapped.message.c_str());
      runFor(seconds / 2);
    }
    ok = shoot((std::filesystem::path(dir) / page.file).string()) && ok;
  }
  return ok ? 0 : 1;
}

// True once a card of the hot page lies in the key window, laid out.
bool hotCardOnScreen() {
  auto* w = ui::Application::shared().keyWindow();
  return w && velmor::hotCardOnScreen(*w);
}

// Runs until the first hot card is drawn (at most `seconds`), then prints the time of that.
// `laidOut` runs once the launched screen is laid out, before it is drawn.
int firstCard(double seconds, std::unique_ptr<gfx::CairoContext> canvas,
              const std::function<void()>& laidOut) {
  // As the window does, the launched screen is drawn while its first page loads, and the card's frame
  // draws on the same canvas.
  if (auto* w = ui::Application::shared().keyWindow()) {
    w->layoutIfNeeded();
    laidOut();
    shell::renderView(*w, ui::Application::shared().screenScale, canvas);
    shell::traceStep("first-frame");
  }
  if (!base::RunLoop::main().runUntil(hotCardOnScreen, seconds)) {
    std::fprintf(stderr, "velmor: no hot card within %g s\n", seconds);
    return 1;
  }
  shell::traceStep("first-card-laid-out");
  auto* w = ui::Application::shared().keyWindow();
  shell::renderView(*w, ui::Application::shared().screenScale, canvas);
  // Seconds since 1970 to the microsecond, as a shell's $EPOCHREALTIME gives the start.
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::printf("first hot card drawn at %lld.%06ld\n", static_cast<long long>(ts.tv_sec), ts.tv_nsec / 1000);
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  shell::traceStep("main");
  setLogLevelFromEnvironment();
  double seconds = -1, scale = 1;
  bool headless = false, inputDemo = false, untilFirstCard = false;
  std::string screenshot, screenshotDir;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    } else if (!std::strcmp(argv[i], "--scale") && i + 1 < argc) {
      scale = std::atof(argv[++i]) >= 2 ? 2 : 1;
    } else if (!std::strcmp(argv[i], "--headless")) {
      headless = true;
    } else if (!std::strcmp(argv[i], "--input-demo")) {
      inputDemo = true;
    } else if (!std::strcmp(argv[i], "--first-card")) {
      untilFirstCard = true;
    } else if (!std::strcmp(argv[i], "--screenshot") && i + 1 < argc) {
      screenshot = argv[++i];
    } else if (!std::strcmp(argv[i], "--screenshots") && i + 1 < argc) {
      screenshotDir = argv[++i];
    } else {
      const bool help = !std::strcmp(argv[i], "--help");
      std::fprintf(help ? stdout : stderr,
                   "usage: velmor [--scale 1|2] [--headless] [--seconds N] [--screenshot FILE.png] "
                   "[--screenshots DIR] [--input-demo] [--first-card]\n");
      return help ? 0 : 2;
    }
  }
  // Work beside the launch, each on a thread of its own: libcurl (and its TLS and name libraries) loads
  // on the HTTP client's thread, and the first requests of the screens wait there for it, not on the
  // main thread; the first frame's pictures are decoded (the hot cards' own at once, the screens' once
  // they are built: bars, buttons, the drawer; a picture the main thread asks for under way is waited
  // for, not decoded twice); the first frame's canvas is made (the first touch of its memory, a page
  // fault per 4 KiB of the screen's pixels, was a large part of that frame).
  // Loading libcurl holds the dynamic loader's locks for tens of ms, and making a thread, or a
  // thread's first use of each thread_local with a destructor, waits for them: every thread is made
  // before the loading starts, and the main thread's text layout makes its thread_locals first.
  text::measureWidth("0", text::Font::systemFont(12));
  gfx::Image::setResourceFolder(VELMOR_RESOURCES_DIR "/images");
  // The emoji table is read on a thread of its own from here (launchApp would start that too, but only
  // once the loading below is under way).
  velmor::CTTextEmojiUtil::startLoading();
  std::promise<void> launchedPromise, laidOutPromise;
  std::shared_future<void> launchedFuture = launchedPromise.get_future().share();
  std::shared_future<void> laidOutFuture = laidOutPromise.get_future().share();
  std::promise<void> transportMadePromise;
  std::shared_future<void> transportMade = transportMadePromise.get_future().share();
  std::thread warmPictures([launchedFuture, laidOutFuture] {
    velmor::prepareFirstScreenPictures();
    launchedFuture.wait();
    gfx::decodeNamedImages();
    // Then those of the rows and cells made by the first layout, while the main thread draws.
    laidOutFuture.wait();
    gfx::decodeNamedImages();
    shell::traceStep("pictures-ready");
  });
  std::unique_ptr<gfx::CairoContext> firstCanvas;
  std::thread warmCanvas;
  if (untilFirstCard) {
    const gfx::Size size = ui::Application::shared().screenSize();
    warmCanvas = std::thread([&firstCanvas, size, scale = ui::Application::shared().screenScale] {
      firstCanvas = std::make_unique<gfx::CairoContext>(size.width, size.height, scale);
      firstCanvas->clear(gfx::Color::black());
    });
  }
  std::thread warmTransport([transportMade] {
    transportMade.wait();
    net::CurlTransport::load();
    shell::traceStep("transport-ready");
  });
  net::CurlTransport::shared();
  transportMadePromise.set_value();
  auto echo = std::make_shared<EchoSink>(services::makeHttpAnalyticsSink());
  services::Analytics::shared().setSink(echo);

  const bool window = !headless && !untilFirstCard && screenshot.empty() && screenshotDir.empty();
  if (window && !shell::haveDisplay()) {
    std::printf("no display: running headless (use --screenshot FILE.png for a picture)\n");
    headless = true;
  }
  echo->print = headless;
  if (window && !headless) {
    // Real video and sound in the window, from the media module opened at the first playback; headless
    // runs keep the simulated engine.
    media::Engine::setFactory(media::moduleEngineFactory(true));
  }

  // The desktop's photo library is a folder of pictures; there is no camera. The social kit's sign-in
  // asks the person in a sheet and answers with the development account of the settings.
  ui::ImagePickerController::setLibraryFolder(velmor::config::photoLibraryFolder());
  auto& kit = services::SocialKit::shared();
  kit.asksInSheet = true;
  kit.nextLoginAccount.usid = velmor::config::wechatDevAccountId();
  kit.nextLoginAccount.accessToken = velmor::config::wechatDevAccessToken();

  shell::traceStep("launch");
  auto delegate = velmor::launchApp();
  shell::traceStep("launched");
  launchedPromise.set_value();
  // Only the first card's run waits for its first layout; the others decode what the launch named.
  bool laidOutSet = !untilFirstCard;
  if (laidOutSet) laidOutPromise.set_value();
  if (inputDemo) {
    auto* w = ui::Application::shared().keyWindow();
    if (auto* nav = w ? dynamic_cast<ui::NavigationController*>(w->rootViewController()) : nullptr)
      nav->pushViewController(std::make_shared<velmor::DemoViewController>(), false);
  }
  int status = 0;
  if (untilFirstCard) {
    shell::installSnapshotRenderer();
    warmCanvas.join();
    status = firstCard(seconds >= 0 ? seconds : 10, std::move(firstCanvas), [&] {
      laidOutPromise.set_value();
      laidOutSet = true;
    });
  } else if (!screenshot.empty() || !screenshotDir.empty()) {
    shell::installSnapshotRenderer();
    const double wait = seconds >= 0 ? seconds : 2;
    if (!screenshot.empty()) {
      runFor(wait);
      status = shoot(screenshot) ? 0 : 1;
    }
    if (!screenshotDir.empty()) status = screenshots(screenshotDir, wait) || status;
  } else if (headless) {
    printStack();
    runFor(seconds >= 0 ? seconds : 3);
    printStack();
  } else {
    std::string error;
    if (shell::tracingSteps()) {
      // The first frame that shows a hot card.
      shell::framePresented() = [] {
        if (!hotCardOnScreen()) return;
        shell::traceStep("first-content");
        shell::framePresented() = nullptr;
      };
    }
    status = shell::runDesktopWindowModule(scale, &error);
    if (status != 0) std::fprintf(stderr, "velmor: no window: %s\n", error.c_str());
  }
  if (!laidOutSet) laidOutPromise.set_value();  // no window to lay out
  warmTransport.join();
  warmPictures.join();
  if (warmCanvas.joinable()) warmCanvas.join();  // a first card that never came
  shell::traceStep("terminate");
  ui::Application::shared().terminate();
  base::RunLoop::main().runUntilIdle();
  shell::traceStep("terminated");
  // The screens go while the notification centre and the run loop they sign off from still stand.
  delegate.reset();
  ui::Application::reset();
  base::RunLoop::main().runUntilIdle();
  media::Engine::setFactory(nullptr);
  shell::traceStep("exit");
  return status;
}
