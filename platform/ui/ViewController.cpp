/*
 * Implements the controller lifecycle. view() loads the root view lazily through loadView and
 * viewDidLoad. beginAppearance and endAppearance pair the will and did callbacks through the
 * pending_ marker, then pass them to children. Presentation links two controllers by a strong
 * presented_ and a raw presenting_ back pointer; presenting first climbs to the outermost
 * container. Present and dismiss interleave the appearance calls of the covered and covering
 * controllers so that each will comes before each did.
 */
#include "platform/ui/ViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Window.h"

namespace ui {

ViewController::ViewController() = default;

ViewController::~ViewController() {
  // The view may outlive the controller, so its back pointer is cleared, but only while it still
  // points here.
  if (view_ && view_->viewController() == this) view_->setViewController(nullptr);
  // The presented controller holds only a raw pointer back; clearing it keeps it from reaching a
  // destroyed presenter.
  if (presented_) presented_->presenting_ = nullptr;
}

const std::shared_ptr<View>& ViewController::view() {
  // loading_ keeps a view() call from inside loadView or viewDidLoad from starting a second load;
  // such a call returns the current view_, which may still be null.
  if (!view_ && !loading_) {
    loading_ = true;
    loadView();
    // A loadView override that sets no view still gets an empty screen-sized one.
    if (!view_) view_ = std::make_shared<View>(Application::shared().screenBounds());
    view_->setViewController(this);
    viewDidLoad();
    loading_ = false;
  }
  return view_;
}

void ViewController::setView(std::shared_ptr<View> v) {
  // The old view is detached only if it still points to this controller, so a view handed to
  // another controller keeps that link.
  if (view_ && view_->viewController() == this) view_->setViewController(nullptr);
  view_ = std::move(v);
  if (view_) view_->setViewController(this);
}

void ViewController::loadView() {
  auto v = std::make_shared<View>(Application::shared().screenBounds());
  v->setBackgroundColor(Color::whiteColor());
  setView(v);
}

NavigationController* ViewController::navigationController() const {
  if (nav_) return nav_;
  // A controller inside a child container asks its parent, as on a phone.
  return parent_ ? parent_->navigationController() : nullptr;
}

base::Value ViewController::value(const std::string& key) const {
  auto it = values_.find(key);
  return it == values_.end() ? base::Value() : it->second;
}

void ViewController::beginAppearance(bool appearing, bool animated) {
  // A repeated call in the same direction does nothing, so pending_ is not overwritten and no
  // callback runs twice.
  if (appearing == appeared_) return;
  if (appearing) {
    // Loads the view first, so viewDidLoad runs before viewWillAppear.
    view();
    appeared_ = true;
    pending_ = 1;
    viewWillAppear(animated);
  } else {
    appeared_ = false;
    pending_ = 2;
    viewWillDisappear(animated);
  }
  childrenBeginAppearance(appearing, animated);
}

void ViewController::endAppearance(bool animated) {
  // Reading and clearing the marker gives at most one did callback per begin; with nothing pending
  // it returns without reaching the children.
  int p = pending_;
  pending_ = 0;
  if (p == 1) {
    viewDidAppear(animated);
  } else if (p == 2) {
    viewDidDisappear(animated);
  } else {
    return;
  }
  childrenEndAppearance(animated);
}

namespace {
// The controller that stands for `vc` on screen: its outermost container.
ViewController* outermost(ViewController* vc) {
  while (true) {
    // The nav != vc test stops a navigation controller that reports itself from looping forever.
    if (auto* nav = vc->navigationController(); nav && nav != vc) {
      vc = nav;
    } else if (vc->parentViewController()) {
      vc = vc->parentViewController();
    } else {
      return vc;
    }
  }
}
}  // namespace

void ViewController::presentViewController(std::shared_ptr<ViewController> vc, bool animated,
                                           std::function<void()> completion) {
  // A null controller, this controller, or a second presentation while one is up is ignored, and
  // completion is not called.
  if (!vc || presented_ || vc.get() == this) return;
  ViewController* host = outermost(this);
  // Presentation moves to the outermost container unless that container already presents
  // something, in which case this controller presents.
  if (host != this && !host->presented_) {
    host->presentViewController(std::move(vc), animated, std::move(completion));
    return;
  }
  presented_ = vc;
  vc->presenting_ = this;
  vc->view()->setFrame(Application::shared().screenBounds());
  Window* w = view()->window();
  if (!w) w = Application::shared().keyWindow();
  // The covered screens give up the keyboard.
  endEditing(w ? static_cast<View&>(*w) : *view());
  // When this screen is showing, the order is: its willDisappear, the presented controller's
  // willAppear, its didDisappear, then the presented controller's didAppear.
  bool onScreen = appeared_;
  if (onScreen) beginAppearance(false, animated);
  if (w) w->addSubview(vc->view());
  // The presented controller gets willAppear only if this one was showing or a window exists;
  // otherwise the endAppearance below finds nothing pending and does nothing.
  if (onScreen || w) vc->beginAppearance(true, animated);
  if (onScreen) endAppearance(animated);
  vc->endAppearance(animated);
  if (completion) completion();
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion) {
  if (!presented_) {
    // A presented controller with nothing of its own to dismiss asks its presenter, so it
    // dismisses itself.
    if (presenting_) presenting_->dismissViewController(animated, std::move(completion));
    return;
  }
  auto vc = presented_;
  // A chain unwinds from the top: whatever the presented controller presents is dismissed first,
  // without animation.
  if (vc->presented_) vc->dismissViewController(false);
  vc->beginAppearance(false, animated);
  // Checking isViewLoaded avoids loading a view only to remove it.
  if (vc->isViewLoaded()) vc->view()->removeFromSuperview();
  presented_.reset();
  vc->presenting_ = nullptr;
  // This controller gets appear callbacks again only when its view is in a window.
  bool inWindow = isViewLoaded() && view()->window();
  if (inWindow) beginAppearance(true, animated);
  vc->endAppearance(animated);
  if (inWindow) endAppearance(animated);
  if (completion) completion();
}

void PlaceholderViewController::viewDidLoad() {
  view()->setBackgroundColor(Color::white(0.96));
  if (title().empty()) setTitle(storyboardIdentifier());
}

void PlaceholderViewController::viewWillAppear(bool) {
  // This is checked again here, so a title cleared after load is filled again, while a title the
  // opener set is kept.
  if (title().empty()) setTitle(storyboardIdentifier());
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(false);
}

}  // namespace ui
