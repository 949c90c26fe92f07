// The monkey: the app launched as the program launches it, against devserver in this process, fed
// seeded random events through the window's touch dispatcher (taps on touchable views and on random
// points, drags, drags from the left edge, cancelled touches, the wheel, back, typing into the first
// responder), with the run loop advanced between events and a frame drawn now and then. With
// --faults, a loopback proxy between the app and devserver answers some requests with a 500, a stall
// of up to 20 seconds, a body that is not JSON, nulls in place of values, a huge list, a broken
// picture, or a bomb: a reply or picture that inflates far past what any screen needs (gzip, or a PNG
// that declares 8000 x 8000 pixels); or inputs just inside the bounds: a description of 7 MB, a PNG of
// 4096 x 3072 pixels, JPEGs of 8000 x 8000 (progressive and not), a picture sent gzip-encoded.
//
//   velmor-monkey [--events N | --minutes M] [--seed S] [--faults] [--signed-out]
//
// Half the seeds start signed out (all with --signed-out). At the end it prints the longest gap
// between two frames the main thread could have drawn and the memory in use; views still alive once
// the app is torn down (a cycle that keeps a closed screen's views) fail the run, as a crash or a
// sanitizer report does. The seed it prints replays the run (network timing aside).
#include <cxxabi.h>
#include <httplib.h>
#include <zlib.h>

#include <unistd.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "devserver/server.h"
#include "platform/base/Folders.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/base/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/services/Analytics.h"
#include "platform/services/SocialKit.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Control.h"
#include "platform/ui/EventGenerator.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/Responder.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "shell/Renderer.h"
#include "src/app/AppDelegate.h"
#include "src/net/Config.h"
#include "src/richtext/STEmojiKeyboard.h"
#include "tests/support/LargePictures.h"

namespace {

namespace fs = std::filesystem;
using gfx::Point;

// ---- the fault proxy ----

// `size` zero bytes as a gzip stream (about a thousandth of their size).
std::string gzipZeros(size_t size) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  const std::string zeros(1 << 20, '\0');
  std::string out;
  std::string buffer(1 << 16, '\0');
  size_t left = size;
  int flush = Z_NO_FLUSH;
  do {
    const size_t n = std::min(left, zeros.size());
    left -= n;
    flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
    z.avail_in = static_cast<uInt>(n);
    do {
      z.next_out = reinterpret_cast<Bytef*>(buffer.data());
      z.avail_out = static_cast<uInt>(buffer.size());
      deflate(&z, flush);
      out.append(buffer.data(), buffer.size() - z.avail_out);
    } while (z.avail_out == 0);
  } while (flush != Z_FINISH);
  deflateEnd(&z);
  return out;
}


// `bytes` as a gzip stream.
std::string gzipped(const std::string& bytes) {
  z_stream z{};
  deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, static_cast<uLong>(bytes.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  return out;
}

// A description of 7 MB, within the bound on a reply: text, markup and emoji codes, as a person
// would never write it.
std::string longDescription() {
  const std::string piece = "今天去海边拍的视频 #旅行# [微笑] http://example.com/a @某人 ";
  std::string out;
  out.reserve((size_t{7} << 20) + piece.size());
  while (out.size() < (size_t{7} << 20)) out += piece;
  return out;
}

// Forwards every request to devserver; with faults on, spoils about one reply in six.
class FaultProxy {
 public:
  FaultProxy(int upstreamPort, uint64_t seed, bool faults)
      : port_(upstreamPort), rng_(seed), faults_(faults) {
    if (faults_) {
      gzipBomb_ = gzipZeros(size_t{256} << 20);
      pngBomb_ = testsupport::flatPng(8000, 8000);
      // Just inside the decoders' bounds: the most pixels a PNG may have, and 64 megapixels of JPEG.
      largePng_ = testsupport::flatPng(4096, 3072);
      progressiveJpeg_ = testsupport::flatJpeg(8000, 8000, true);
      baselineJpeg_ = testsupport::flatJpeg(8000, 8000, false);
      longDescription_ = longDescription();
    }
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { forward(req, res); };
    server_.Get(".*", handler);
    server_.Post(".*", handler);
    // One request per connection: stopping then waits for no idle connection.
    server_.set_keep_alive_max_count(1);
  }
  ~FaultProxy() { stop(); }
  int start() {
    const int port = server_.bind_to_any_port("127.0.0.1");
    if (port > 0) thread_ = std::thread([this] { server_.listen_after_bind(); });
    return port;
  }
  void stop() {
    {
      std::lock_guard<std::mutex> lock(stopMutex_);
      stopping_ = true;
    }
    stopped_.notify_all();
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }
  size_t spoiled() const { return spoiled_; }

 private:
  enum class Fault {
    None,
    Error500,
    Stall,
    NotJson,
    Nulls,
    HugeList,
    LongDescription,
    BadPicture,
    Bomb,
    LargePicture,
    Gzipped
  };

  Fault pick(bool picture) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!faults_ || std::uniform_int_distribution<int>(0, 5)(rng_) != 0) return Fault::None;
    if (picture) {
      static const Fault kinds[] = {Fault::BadPicture, Fault::Bomb, Fault::LargePicture, Fault::Gzipped};
      return kinds[std::uniform_int_distribution<size_t>(0, std::size(kinds) - 1)(rng_)];
    }
    static const Fault kinds[] = {Fault::Error500, Fault::Stall, Fault::NotJson,        Fault::Nulls,
                                  Fault::HugeList, Fault::Bomb,  Fault::LongDescription};
    return kinds[std::uniform_int_distribution<size_t>(0, std::size(kinds) - 1)(rng_)];
  }
  int roll(int n) {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::uniform_int_distribution<int>(0, n - 1)(rng_);
  }

  void forward(const httplib::Request& req, httplib::Response& res) {
    const bool picture =
        req.path.ends_with(".jpg") || req.path.ends_with(".png") || req.path.ends_with(".jpeg");
    const Fault fault = pick(picture);
    if (fault != Fault::None) ++spoiled_;
    if (fault == Fault::Error500) {
      res.status = 500;
      res.set_content("Internal Server Error", "text/plain");
      return;
    }
    if (fault == Fault::Stall) {
      // Mostly a moment, now and then up to 20 seconds; a stopping proxy ends it at once.
      const int ms = roll(4) == 0 ? 2000 + roll(18000) : 300 + roll(1500);
      std::unique_lock<std::mutex> lock(stopMutex_);
      stopped_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_; });
    }
    if (fault == Fault::Bomb) {
      // Sent as bytes that are not "compressible" text, so the server does not compress them again.
      const int which = roll(3);
      if (which == 0 || (picture && which == 1)) {
        res.set_header("Content-Encoding", "gzip");
        res.set_content(gzipBomb_, "application/octet-stream");
      } else if (picture) {
        res.set_content(pngBomb_, "image/png");
      } else {
        res.set_content(std::string(size_t{12} << 20, ' '), "application/octet-stream");
      }
      return;
    }
    if (fault == Fault::LargePicture) {
      // Each just inside a decoder's bounds, whatever the address asked for.
      const int which = roll(3);
      if (which == 0) {
        res.set_content(largePng_, "image/png");
      } else {
        res.set_content(which == 1 ? progressiveJpeg_ : baselineJpeg_, "image/jpeg");
      }
      return;
    }
    if (fault == Fault::NotJson) {
      res.set_content("<html><body>502 Bad Gateway</body></html>", "text/html");
      return;
    }
    httplib::Client upstream("127.0.0.1", port_);
    upstream.set_read_timeout(30, 0);
    httplib::Headers headers;
    for (const auto& [k, v] : req.headers)
      if (k == "Cookie" || k == "Authorization") headers.emplace(k, v);
    std::string target = req.path;
    if (!req.params.empty() && req.method == "GET")
      target += "?" + httplib::detail::params_to_query_str(req.params);
    httplib::Result r = req.method == "POST"
                            ? upstream.Post(target, headers, req.body, req.get_header_value("Content-Type"))
                            : upstream.Get(target, headers);
    if (!r) {
      res.status = 502;
      return;
    }
    res.status = r->status;
    std::string body = r->body;
    const std::string type = r->get_header_value("Content-Type");
    if (fault == Fault::BadPicture) {
      // A picture cut short, or bytes that only start like one.
      body =
          body.size() > 64 ? body.substr(0, body.size() / 3) : std::string("\x89PNG\r\n\x1a\n garbage", 17);
    } else if (fault == Fault::Gzipped) {
      // The picture itself, sent compressed as a server may send anything.
      res.set_header("Content-Encoding", "gzip");
      res.set_content(gzipped(body), "application/octet-stream");
      return;
    } else if (fault == Fault::Nulls || fault == Fault::HugeList || fault == Fault::LongDescription) {
      auto j = nlohmann::json::parse(body, nullptr, false);
      if (j.is_object()) {
        if (fault == Fault::Nulls)
          nullify(j, 0);
        else if (fault == Fault::HugeList)
          inflate(j);
        else
          lengthen(j, 0);
        body = j.dump();
      } else {
        body = "null";
      }
    }
    res.set_content(body, type.empty() ? "application/json" : type);
  }

  // Some values (not the status, so the reply is still read) become null, down into list items.
  void nullify(nlohmann::json& j, int depth) {
    if (depth > 3) return;
    if (j.is_array()) {
      for (auto& v : j) nullify(v, depth + 1);
    } else if (j.is_object()) {
      for (auto& [k, v] : j.items()) {
        if (k == "status") continue;
        if (roll(3) == 0)
          v = nullptr;
        else
          nullify(v, depth + 1);
      }
    }
  }
  // The first description in the reply, in a list or not, becomes a 7 MB text (one: the reply stays
  // within its bound).
  bool lengthen(nlohmann::json& j, int depth) {
    if (depth > 3) return false;
    if (j.is_array()) {
      for (auto& v : j)
        if (lengthen(v, depth + 1)) return true;
    } else if (j.is_object()) {
      for (auto& [k, v] : j.items()) {
        if (k == "video_describe" && v.is_string()) {
          v = longDescription_;
          return true;
        }
        if (lengthen(v, depth + 1)) return true;
      }
    }
    return false;
  }
  // Every list grows to a few thousand items (copies of its first one).
  void inflate(nlohmann::json& j) {
    for (auto& [k, v] : j.items()) {
      if (!v.is_array() || v.empty()) continue;
      const auto first = v[0];
      while (v.size() < 3000) v.push_back(first);
    }
  }

  int port_;
  std::mt19937_64 rng_;
  std::mutex mutex_;
  bool faults_;
  std::string gzipBomb_, pngBomb_, largePng_, progressiveJpeg_, baselineJpeg_, longDescription_;
  std::mutex stopMutex_;
  std::condition_variable stopped_;
  bool stopping_ = false;
  std::atomic<size_t> spoiled_{0};
  httplib::Server server_;
  std::thread thread_;
};

// ---- the monkey ----

struct Options {
  long events = 300;
  double minutes = 0;  // when set, runs this long instead of a number of events
  uint64_t seed = 1;
  bool faults = false;
  bool signedOut = false;
};

class Monkey {
 public:
  Monkey(uint64_t seed, std::shared_ptr<base::RunLoop> loop) : rng_(seed), loop_(std::move(loop)) {}

  // One random event; returns its name.
  const char* step() {
    auto window = ui::Application::shared().keyWindowRef();
    if (!window) return "none";
    auto& router = touches_.dispatcher();
    router.setRoot(window);
    const auto b = window->bounds();
    auto anywhere = [&] { return Point{uniform(0, b.width()), uniform(0, b.height())}; };
    // With a keyboard up, typing is likely: it is the only way text gets in.
    if (ui::Responder::current() && roll(3) == 0 && type()) return "type";
    const int kind = roll(100);
    if (kind < 40) {
      // A tap on something that takes touches, else anywhere.
      auto p = touchable(*window);
      tap(p ? *p : anywhere());
      return "tap";
    }
    if (kind < 50) {
      tap(anywhere());
      return "tap-anywhere";
    }
    if (kind < 65) {
      drag(anywhere(), anywhere(), false);
      return "drag";
    }
    if (kind < 70) {
      drag({uniform(1, 12), uniform(40, b.height() - 40)},
           {uniform(b.width() / 2, b.width()), uniform(0, b.height())}, false);
      return "edge-drag";
    }
    if (kind < 75) {
      drag(anywhere(), anywhere(), true);
      return "cancel";
    }
    if (kind < 83) {
      router.scroll(anywhere(), 0, uniform(-400, 400));
      return "wheel";
    }
    if (kind < 88) {
      ui::TouchDispatcher::swipeBack(*window);
      return "back";
    }
    if (type()) return "type";
    tap(anywhere());
    return "tap-anywhere";
  }

  // The screen on top, by its scene name or else its class.
  static std::string screen() {
    auto* w = ui::Application::shared().keyWindow();
    auto* top = w ? w->topViewController() : nullptr;
    if (!top) return "(none)";
    if (!top->storyboardIdentifier().empty()) return top->storyboardIdentifier();
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(*top).name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : typeid(*top).name();
    std::free(name);
    return out;
  }

  // Lets the app run: due timers on the manual clock, and replies that arrived from the network.
  void settle(double seconds) {
    loop_->advance(seconds);
    // A moment for the network threads to post what has arrived.
    std::this_thread::sleep_for(std::chrono::microseconds(500));
    loop_->runUntilIdle();
  }

 private:
  int roll(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }

  std::optional<Point> touchable(ui::Window& window) {
    std::vector<ui::View*> views;
    for (auto* v : window.descendants<ui::View>()) {
      if (!v->userInteractionEnabled() || !v->isVisibleOnScreen()) continue;
      if (dynamic_cast<ui::Control*>(v) || dynamic_cast<ui::TableViewCell*>(v) ||
          dynamic_cast<ui::CollectionViewCell*>(v) || !v->gestureRecognizers().empty())
        views.push_back(v);
    }
    if (views.empty()) return std::nullopt;
    auto* v = views[static_cast<size_t>(roll(static_cast<int>(views.size())))];
    // The centre of its part that shows, where a person would touch it.
    const auto visible = touches_.visibleRect(*v);
    if (visible.isEmpty()) return std::nullopt;
    return Point{visible.midX(), visible.midY()};
  }

  void tap(Point p) {
    touches_.dispatcher().touchBegan(p);
    if (roll(4) == 0) settle(uniform(0.05, 0.6));  // a held finger now and then
    touches_.dispatcher().touchEnded(p);
  }

  void drag(Point from, Point to, bool cancel) {
    touches_.dispatcher().touchBegan(from);
    const int steps = 2 + roll(8);
    for (int i = 1; i <= steps; ++i) {
      settle(1.0 / 60);
      const double t = static_cast<double>(i) / steps;
      touches_.dispatcher().touchMoved({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    }
    if (cancel)
      touches_.dispatcher().touchCancelled();
    else
      touches_.dispatcher().touchEnded(to);
  }

  bool type() {
    auto* input = dynamic_cast<ui::TextInput*>(ui::Responder::current());
    if (!input) return false;
    static const char* const kTexts[] = {"你好",
                                         "a",
                                         "😀👍🏽",
                                         "[微笑]",
                                         "#话题#",
                                         "@某人 ",
                                         "13800000001",
                                         "123456",
                                         "  ",
                                         "\xe2\x80\xae",
                                         "很长很长的一段文字，超过一行的长度，看看会怎样。"};
    auto keep = input->responderView().weak_from_this().lock();
    const int what = roll(10);
    if (what < 6) {
      input->insertText(kTexts[roll(static_cast<int>(std::size(kTexts)))]);
    } else if (what < 8) {
      input->deleteBackward();
    } else if (auto* f = dynamic_cast<ui::TextField*>(input)) {
      f->pressReturn();
    } else if (auto* t = dynamic_cast<ui::TextView*>(input)) {
      t->pressReturn();
    }
    return true;
  }

  std::mt19937_64 rng_;
  std::shared_ptr<base::RunLoop> loop_;
  // The window's own dispatcher under the tests' event generator; the monkey drives it directly, as
  // it also holds fingers down and cancels touches.
  ui::EventGenerator touches_;
};

// Resident memory now and at its peak, in megabytes.
std::pair<double, double> memoryMegabytes() {
  std::ifstream status("/proc/self/status");
  double rss = 0, peak = 0;
  std::string key;
  while (status >> key) {
    double kb = 0;
    if (key == "VmRSS:" && status >> kb) rss = kb / 1024;
    if (key == "VmHWM:" && status >> kb) peak = kb / 1024;
  }
  return {rss, peak};
}

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    auto next = [&](double& out) {
      if (i + 1 >= argc) return false;
      out = std::atof(argv[++i]);
      return true;
    };
    double v = 0;
    if (!std::strcmp(argv[i], "--events") && next(v)) {
      o.events = static_cast<long>(v);
    } else if (!std::strcmp(argv[i], "--minutes") && next(v)) {
      o.minutes = v;
    } else if (!std::strcmp(argv[i], "--seed") && i + 1 < argc) {
      o.seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (!std::strcmp(argv[i], "--faults")) {
      o.faults = true;
    } else if (!std::strcmp(argv[i], "--signed-out")) {
      o.signedOut = true;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  if (!parse(argc, argv, opt)) {
    std::fprintf(stderr,
                 "usage: velmor-monkey [--events N | --minutes M] [--seed S] [--faults] [--signed-out]\n");
    return 2;
  }
  // Half the seeds start signed out: a fresh install meets the screens that way.
  const bool signedOut = opt.signedOut || opt.seed % 2 == 0;
  std::printf("monkey: seed %llu%s, %s\n", static_cast<unsigned long long>(opt.seed),
              opt.faults ? ", faults" : "", signedOut ? "signed out" : "signed in");
  std::fflush(stdout);

  // A home of its own, as a fresh install has.
  const fs::path home = fs::temp_directory_path() / ("velmor-monkey-" + std::to_string(::getpid()));
  fs::create_directories(home);
  base::setLogLevel(base::LogLevel::Error);
  base::Folders::setRoot(home);
  base::UserDefaults::resetStandard();
  auto loop = std::make_shared<base::RunLoop>(std::make_shared<base::ManualClock>());
  base::RunLoop::setMain(loop);

  devserver::Options so;
  so.dataDir = home / "devserver";
  so.port = 0;
  so.media = false;
  so.quiet = true;
  so.passwordIterations = 1000;
  devserver::Server server(so);
  if (server.start() <= 0) {
    std::fprintf(stderr, "monkey: devserver: %s\n", server.lastError().c_str());
    return 1;
  }
  FaultProxy proxy(server.port(), opt.seed, opt.faults);
  const int proxyPort = proxy.start();
  if (proxyPort <= 0) {
    std::fprintf(stderr, "monkey: no port for the proxy\n");
    return 1;
  }
  const std::string base = "http://127.0.0.1:" + std::to_string(proxyPort);

  // As the program starts the app (headless: the simulated media engine).
  velmor::config::declare();
  base::Settings::shared().set("api_server", base);
  base::Settings::shared().set("share_host", base);
  base::Settings::shared().set("analytics_server", base);
  gfx::Image::setResourceFolder(VELMOR_RESOURCES_DIR "/images");
  services::Analytics::shared().setSink(std::make_shared<services::RecordingAnalyticsSink>());
  ui::ImagePickerController::setLibraryFolder({});
  if (!signedOut) base::UserDefaults::standard().setObject("1", "user_id");
  const long viewsBefore = ui::View::liveCount();
  auto delegate = velmor::launchApp();

  auto monkey = std::make_unique<Monkey>(opt.seed, loop);
  std::map<std::string, long> sent;
  std::set<std::string> screens;
  long events = 0;
  const auto start = std::chrono::steady_clock::now();
  auto going = [&] {
    if (opt.minutes > 0)
      return std::chrono::steady_clock::now() - start < std::chrono::duration<double>(opt.minutes * 60);
    return events < opt.events;
  };
  monkey->settle(0.5);
  screens.insert(Monkey::screen());
  const double rssAtStart = memoryMegabytes().first;
  const long viewsAtStart = ui::View::liveCount();
  // A line each minute, so growth shows as it happens rather than only at the end.
  auto nextReport = start + std::chrono::minutes(1);
  int minute = 0;
  // The longest the main thread went between two turns (one event and what it set off): a frame
  // could not have been drawn in between.
  double longestGap = 0;
  std::string gapAt;
  while (going()) {
    const auto turn = std::chrono::steady_clock::now();
    const char* kind = monkey->step();
    ++sent[kind];
    ++events;
    monkey->settle(events % 7 == 0 ? 1.0 : 0.1);
    screens.insert(Monkey::screen());
    if (events % 25 == 0)
      if (auto* w = ui::Application::shared().keyWindow()) shell::renderView(*w, 1);
    const double gap =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - turn).count();
    if (gap > longestGap) {
      longestGap = gap;
      gapAt = std::string(kind) + " on " + Monkey::screen();
    }
    if (std::chrono::steady_clock::now() >= nextReport) {
      nextReport += std::chrono::minutes(1);
      std::printf("monkey: minute %d: %ld events, memory %.0f MB, %ld views alive\n", ++minute, events,
                  memoryMegabytes().first, ui::View::liveCount());
      std::fflush(stdout);
    }
  }
  const auto [rss, peak] = memoryMegabytes();

  std::printf("monkey: %ld events sent (", events);
  bool first = true;
  for (const auto& [name, n] : sent) {
    std::printf("%s%s %ld", first ? "" : ", ", name.c_str(), n);
    first = false;
  }
  std::printf("), %zu screens reached:", screens.size());
  for (const auto& s : screens) std::printf(" %s", s.c_str());
  std::printf(
      "\nmonkey: longest frame gap %.1f ms (%s); memory %.0f MB at start, %.0f MB at the end, peak "
      "%.0f MB; views alive %ld at start, %ld at the end\n",
      longestGap, gapAt.c_str(), rssAtStart, rss, peak, viewsAtStart, ui::View::liveCount());
  std::printf("monkey: %zu replies spoiled; replay with seed %llu\n", proxy.spoiled(),
              static_cast<unsigned long long>(opt.seed));

  ui::Application::shared().terminate();
  loop->runUntilIdle();
  monkey.reset();
  delegate.reset();
  ui::Application::reset();
  loop->runUntilIdle();
  // The emoji keyboard is one for the whole process, as a phone's keyboards are, not a screen's.
  const auto keyboardViews =
      static_cast<long>(velmor::STEmojiKeyboard::keyboard()->descendants<ui::View>().size()) + 1;
  // A request still out holds its screen until its reply runs on the main loop, as a block holding
  // its screen does: end the peers so every transfer fails now, and let the replies run (on this
  // thread, while the loop is still there) before the views are counted.
  proxy.stop();
  server.stop();
  auto viewsAlive = [&] { return ui::View::liveCount() - viewsBefore - keyboardViews; };
  // On a loaded machine the last transfers and decodes can take a while to end: half a minute is
  // far more than any of them needs, and a view held for good still shows.
  for (int i = 0; i < 1500 && viewsAlive() > 0; ++i) {
    loop->runUntilIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  loop->runUntilIdle();
  const long viewsLeft = viewsAlive();
  if (viewsLeft > 0) std::printf("monkey: %ld views still alive after the app was torn down\n", viewsLeft);
  base::RunLoop::setMain(nullptr);
  std::error_code ec;
  fs::remove_all(home, ec);
  return viewsLeft > 0 ? 1 : 0;
}
