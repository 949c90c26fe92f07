#include "support/Fixture.h"

#include <random>

#include "platform/base/Folders.h"
#include "platform/base/Log.h"
#include "platform/base/Settings.h"
#include "platform/base/UserDefaults.h"
#include "platform/net/HttpClient.h"
#include "platform/services/Analytics.h"
#include "platform/services/ImageFiles.h"
#include "platform/services/ImageLoader.h"
#include "platform/services/Pasteboard.h"
#include "platform/services/RecordingKit.h"
#include "platform/services/SocialKit.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHud.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"

namespace testsupport {

namespace fs = std::filesystem;

TempDir::TempDir() {
  static std::mt19937_64 rng{std::random_device{}()};
  path_ = fs::temp_directory_path() / ("velmor-test-" + std::to_string(rng()));
  fs::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void PlatformTest::SetUp() {
  static std::mt19937_64 rng{std::random_device{}()};
  home_ = fs::temp_directory_path() / ("velmor-home-" + std::to_string(rng()));
  fs::create_directories(home_);
  base::setLogLevel(base::LogLevel::Error);
  base::Folders::setRoot(home_);
  base::UserDefaults::resetStandard();
  base::Settings::shared().clearOverrides();
  base::Settings::shared().reload();
  loop_ = std::make_shared<base::RunLoop>(std::make_shared<base::ManualClock>());
  base::RunLoop::setMain(loop_);
  ui::Application::reset();
  // Events never leave a test: they are recorded (tests may install their own sink).
  services::Analytics::reset();
  services::Analytics::shared().setSink(std::make_shared<services::RecordingAnalyticsSink>());
  services::SocialKit::reset();
  // No photo library and no camera unless a test sets them.
  ui::ImagePickerController::setLibraryFolder({});
  ui::ImagePickerController::setCamera(nullptr);
  services::Pasteboard::reset();
  services::RecordingKit::reset();
  // Pictures cached in memory by one test must not answer the next one's requests.
  services::ImageLoader::resetShared();
  services::ImageFiles::resetShared();
  // A scene identifier outside the storyboards' tables fails the test that asked for it.
  ui::Storyboard::setUnknownSceneHandler([](const std::string& storyboard, const std::string& identifier) {
    ADD_FAILURE() << "no scene \"" << identifier << "\" in storyboard " << storyboard;
  });
}

void PlatformTest::settle(double limit) {
  constexpr double kFrame = 1.0 / 60;
  for (double t = 0; t < limit && ui::View::anyPresentationAnimation(loop_->now()); t += kFrame)
    loop_->advance(kFrame);
}

void ScriptedServerTest::SetUp() {
  PlatformTest::SetUp();
  server = std::make_shared<net::ScriptedTransport>();
  net::HttpClient::setTransport(server);
}

void PlatformTest::TearDown() {
  touch_.reset();  // its timers live on the loop
  ui::Storyboard::setUnknownSceneHandler(nullptr);
  net::HttpClient::resetTransport();
  services::RecordingKit::reset();
  ui::Application::reset();
  base::RunLoop::setMain(nullptr);
  loop_.reset();
  base::UserDefaults::resetStandard();
  base::Folders::setRoot({});
  std::error_code ec;
  fs::remove_all(home_, ec);
}

NavigationWindow openNavigationWindow(std::shared_ptr<ui::ViewController> root) {
  NavigationWindow out;
  out.nav = std::make_shared<ui::NavigationController>(root ? std::move(root)
                                                            : std::make_shared<ui::ViewController>());
  out.window = std::make_shared<ui::Window>(ui::Application::shared().screenBounds());
  out.window->setRootViewController(out.nav);
  out.window->makeKeyAndVisible();
  return out;
}

namespace {

// Shown, or fading in: a notice counts from the moment it is shown until it is told to go, however far
// its fade has come.
std::vector<ui::ProgressHud*> shownHuds(ui::Window& w) {
  std::vector<ui::ProgressHud*> out;
  for (auto* h : w.descendants<ui::ProgressHud>()) {
    bool hidden = !h->isVisible();
    for (ui::View* v = h; v && !hidden; v = v->superview()) hidden = v->isHidden();
    if (!hidden) out.push_back(h);
  }
  return out;
}

}  // namespace

std::vector<std::string> toastsOn(ui::Window& w) {
  std::vector<std::string> out;
  for (auto* h : shownHuds(w))
    if (h->mode() != ui::ProgressHud::Mode::Indeterminate && !h->labelText().empty())
      out.push_back(h->labelText());
  return out;
}

std::vector<std::string> hintsOn(ui::Window& w) {
  std::vector<std::string> out;
  for (auto* h : shownHuds(w)) out.push_back(h->labelText());
  return out;
}

}  // namespace testsupport
