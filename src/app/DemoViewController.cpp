#include "src/app/DemoViewController.h"

#include "platform/base/Log.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace velmor {

void DemoViewController::viewDidLoad() {
  setTitle("回复");
  view()->setBackgroundColor(gfx::Color::white(0.96));
  inputBar_ = STInputBar::inputBar();
  const gfx::Rect b = view()->bounds();
  inputBar_->setCenter({b.width() / 2, b.height() - inputBar_->bounds().height() / 2});
  inputBar_->setFitWhenKeyboardShowOrHide(true);
  inputBar_->setPlaceHolder("回复");
  view()->addSubview(inputBar_);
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
  base::logInfo("demo: " + text);
  inputBar_->resignFirstResponder();
}

}  // namespace velmor
