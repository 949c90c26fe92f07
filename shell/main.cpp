// The velmor program. Without a window system (or with --headless) it runs the app on the system
// clock for a while and prints what happens: launch events and the screen stack.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/services/Analytics.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "src/app/AppDelegate.h"

namespace {

// Prints each analytics event as it is sent, then passes it on.
class EchoSink : public services::AnalyticsSink {
 public:
  explicit EchoSink(std::shared_ptr<services::AnalyticsSink> next) : next_(std::move(next)) {}
  void deliver(const std::string& url, const services::AnalyticsEvent& e) override {
    std::printf("event: %s %s\n", e.name.c_str(), e.properties.dump().c_str());
    if (next_) next_->deliver(url, e);
  }

 private:
  std::shared_ptr<services::AnalyticsSink> next_;
};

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

}  // namespace

int main(int argc, char** argv) {
  double seconds = 3;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) seconds = std::atof(argv[++i]);
  }
  gfx::Image::setResourceFolder(VELMOR_RESOURCES_DIR "/images");
  services::Analytics::shared().setSink(std::make_shared<EchoSink>(services::makeHttpAnalyticsSink()));
  auto delegate = velmor::launchApp();
  printStack();
  auto& loop = base::RunLoop::main();
  const double end = loop.now() + seconds;
  loop.runUntil([&] { return loop.now() >= end; }, seconds + 1);
  printStack();
  ui::Application::shared().terminate();
  loop.runUntilIdle();
  return 0;
}
