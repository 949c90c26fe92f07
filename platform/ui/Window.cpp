#include "platform/ui/Window.h"

#include <malloc.h>

#include <algorithm>

#include "platform/base/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

namespace ui {

Window::Window(const Rect& frame) : View(frame) { setBackgroundColor(Color::whiteColor()); }

void Window::setRootViewController(std::shared_ptr<ViewController> vc) {
  if (root_ == vc) return;
  bool live = Application::shared().keyWindow() == this;
  if (root_) {
    if (live) root_->beginAppearance(false, false);
    if (root_->isViewLoaded()) root_->view()->removeFromSuperview();
    if (live) root_->endAppearance(false);
  }
  root_ = std::move(vc);
  if (!root_) return;
  root_->view()->setFrame(bounds());
  insertSubview(root_->view(), 0);
  if (live) {
    root_->beginAppearance(true, false);
    root_->endAppearance(false);
  }
}

void Window::makeKeyAndVisible() {
  auto& app = Application::shared();
  bool wasKey = app.keyWindow() == this;
  std::shared_ptr<Window> self = std::static_pointer_cast<Window>(shared_from_this());
  app.setKeyWindow(self);
  setHidden(false);
  if (!wasKey && root_) {
    root_->beginAppearance(true, false);
    root_->endAppearance(false);
  }
}

ViewController* Window::topViewController() const {
  ViewController* vc = root_.get();
  while (vc) {
    if (vc->presentedViewController()) {
      vc = vc->presentedViewController();
    } else if (auto* nav = dynamic_cast<NavigationController*>(vc); nav && nav->topViewController()) {
      vc = nav->topViewController();
    } else {
      break;
    }
  }
  return vc;
}

namespace {
std::unique_ptr<Application>& appSlot() {
  static std::unique_ptr<Application> app;
  return app;
}
}  // namespace

Application& Application::shared() {
  auto& s = appSlot();
  if (!s) s = std::make_unique<Application>();
  return *s;
}

void Application::reset() { appSlot() = std::make_unique<Application>(); }

void Application::setKeyWindow(std::shared_ptr<Window> w) {
  if (w) addWindow(w);
  key_ = std::move(w);
}

void Application::addWindow(std::shared_ptr<Window> w) {
  if (std::find(windows_.begin(), windows_.end(), w) == windows_.end()) windows_.push_back(std::move(w));
}

bool Application::canOpenURL(const std::string& url) const { return url.find(':') != std::string::npos; }

bool Application::openURL(const std::string& url) {
  opened_.push_back(url);
  if (urlOpener) return urlOpener(url);
  return canOpenURL(url);
}

bool Application::launch(std::shared_ptr<ApplicationDelegate> delegate, const std::string& mainStoryboard) {
#ifdef M_MMAP_THRESHOLD
  // Pictures, their copies and their bytes come and go in blocks of hundreds of kilobytes. Left to
  // itself, glibc raises its mapping threshold past such a block once one is freed and serves the
  // next ones from the heap, where the freed ones stay resident. At fixed thresholds they are mapped
  // apart and go back to the system when freed, and so does free memory at the top of the heap.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024);
#endif
  delegate_ = std::move(delegate);
  window = std::make_shared<Window>(screenBounds());
  bool ok = delegate_ ? delegate_->applicationDidFinishLaunchingWithOptions(*this, base::Json::object()) : true;
  // As on a phone, the first screen loads once the launch has finished (its kits and analytics are
  // set up by then).
  if (auto root = Storyboard(mainStoryboard).instantiateInitialViewController()) window->setRootViewController(root);
  window->makeKeyAndVisible();
  if (delegate_) delegate_->applicationDidBecomeActive(*this);
  return ok;
}

bool Application::openIncomingURL(const std::string& url, const std::string& sourceApplication) {
  if (!delegate_) return false;
  return delegate_->applicationOpenURLSourceApplicationAnnotation(*this, url, sourceApplication, base::Json());
}

void Application::terminate() {
  if (delegate_) delegate_->applicationWillTerminate(*this);
  // A save still under way on its thread is finished before the process goes.
  base::UserDefaults::synchronizeStandard();
}

}  // namespace ui
