/*
 * Builds the demo screen: an input bar at the bottom, kept above the keyboard, whose send callback
 * logs the text and closes the keyboard. time() formats the run loop's clock through one static
 * formatter.
 */
#include "src/app/DemoViewController.h"

#include <ctime>

#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace velmor {

namespace {
// Formats seconds since 1970 as local "HH:mm:ss"; one is made on first use and kept.
class ClockFormatter {
 public:
  // The seconds are truncated to whole seconds before conversion.
  std::string format(double seconds) const {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    // When the local conversion fails, the result is an empty string.
    if (!localtime_r(&t, &local)) return "";
    char buf[16];
    // strftime returns the number of characters written; "HH:MM:SS" takes 8, well within the
    // 16-byte buffer.
    return std::string(buf, std::strftime(buf, sizeof buf, "%H:%M:%S", &local));
  }
};
}  // namespace

void DemoViewController::viewDidLoad() {
  setTitle("回复");
  view()->setBackgroundColor(gfx::Color::white(0.96));
  inputBar_ = STInputBar::inputBar();
  const gfx::Rect b = view()->bounds();
  // Centring half the bar's height above the bottom edge puts the bar flush with it: on a 667-high
  // view with a 50-high bar, the centre is at y=642.
  inputBar_->setCenter({b.width() / 2, b.height() - inputBar_->bounds().height() / 2});
  inputBar_->setFitWhenKeyboardShowOrHide(true);
  inputBar_->setPlaceHolder("回复");
  view()->addSubview(inputBar_);
  // The callback holds the screen weakly, so the bar does not keep its own screen alive.
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  inputBar_->setDidSendClicked([weak](const std::string& text) {
    if (auto self = std::static_pointer_cast<DemoViewController>(weak.lock())) self->updateMessage(text);
  });
}

void DemoViewController::viewWillAppear(bool animated) {
  ui::Application::shared().statusBarHidden = false;
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

void DemoViewController::updateMessage(const std::string& text) {
  base::logDebug("demo: " + text);
  inputBar_->resignFirstResponder();
}

std::string DemoViewController::time() const {
  // The formatter is built once, on the first call, and reused afterwards.
  static const ClockFormatter formatter;
  return formatter.format(base::RunLoop::main().now());
}

}  // namespace velmor
