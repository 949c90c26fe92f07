#pragma once
// View controllers: a lazily loaded root view, the appearance lifecycle, presentation, and a bag of
// named values that openers set before a screen loads (screens also copy them into their members).

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Value.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"

namespace ui {

class NavigationController;
class ProgressHud;

enum class StatusBarStyle { Default, LightContent };
enum InterfaceOrientationMask : unsigned {
  OrientationPortrait = 1 << 1,
  OrientationLandscapeLeft = 1 << 4,
  OrientationLandscapeRight = 1 << 3,
  OrientationPortraitUpsideDown = 1 << 2,
  OrientationLandscape = (1 << 4) | (1 << 3),
  OrientationAll = 0x1e,
  OrientationAllButUpsideDown = 0x1a,
};
enum class InterfaceOrientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 4, LandscapeRight = 3 };

class ViewController : public std::enable_shared_from_this<ViewController> {
 public:
  ViewController();
  virtual ~ViewController();
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  // The root view; loads it (loadView, then viewDidLoad once) on first use.
  const std::shared_ptr<View>& view();
  bool isViewLoaded() const { return view_ != nullptr; }
  void setView(std::shared_ptr<View> v);

  virtual void loadView();
  virtual void viewDidLoad() {}
  virtual void viewWillAppear(bool /*animated*/) {}
  virtual void viewDidAppear(bool /*animated*/) {}
  virtual void viewWillDisappear(bool /*animated*/) {}
  virtual void viewDidDisappear(bool /*animated*/) {}
  virtual void viewWillLayoutSubviews() {}
  virtual void viewDidLayoutSubviews() {}

  const std::string& title() const { return title_; }
  virtual void setTitle(std::string t) { title_ = std::move(t); }

  // The stack this controller is on (nullptr once popped or never pushed).
  NavigationController* navigationController() const;
  ViewController* parentViewController() const { return parent_; }
  ViewController* presentingViewController() const { return presenting_; }
  ViewController* presentedViewController() const { return presented_.get(); }
  std::shared_ptr<ViewController> presentedViewControllerRef() const { return presented_; }
  void presentViewController(std::shared_ptr<ViewController> vc, bool animated,
                             std::function<void()> completion = nullptr);
  // Dismisses what this controller presented, or this controller if it was presented.
  void dismissViewController(bool animated, std::function<void()> completion = nullptr);

  // Values set by whoever opens the screen. Screens override setValue to read them into their
  // members, and call this base so tests can read them back.
  virtual void setValue(const std::string& key, const base::Value& v) { values_[key] = v; }
  base::Value value(const std::string& key) const;
  const std::map<std::string, base::Value>& values() const { return values_; }

  // Storyboard identifiers this controller was made from ("" when made in code).
  const std::string& storyboardName() const { return storyboardName_; }
  const std::string& storyboardIdentifier() const { return storyboardId_; }
  void setStoryboardIdentity(std::string sb, std::string id) {
    storyboardName_ = std::move(sb);
    storyboardId_ = std::move(id);
  }

  // Rotation answers.
  virtual bool shouldAutorotate() { return true; }
  virtual unsigned supportedInterfaceOrientations() { return OrientationAllButUpsideDown; }
  virtual InterfaceOrientation preferredInterfaceOrientationForPresentation() {
    return InterfaceOrientation::Portrait;
  }

  // True between viewWillAppear and viewWillDisappear.
  bool isAppearing() const { return appeared_; }
  bool hidesBottomBarWhenPushed = false;
  bool automaticallyAdjustsScrollViewInsets = true;

  // The bar buttons the navigation bar shows while this screen is on top; set them before the push
  // (or call the bar's showItemsOf after a change).
  NavigationItem& navigationItem() { return navigationItem_; }

  // The loading overlay this controller showed last (held strongly until replaced).
  std::shared_ptr<ProgressHud> HUD;

  // Appearance plumbing, used by containers and the window.
  void beginAppearance(bool appearing, bool animated);
  void endAppearance(bool animated);
  void setNavigationControllerInternal(NavigationController* nav) { nav_ = nav; }
  void setParentInternal(ViewController* p) { parent_ = p; }

 protected:
  virtual void childrenBeginAppearance(bool /*appearing*/, bool /*animated*/) {}
  virtual void childrenEndAppearance(bool /*animated*/) {}

 private:
  std::shared_ptr<View> view_;
  std::string title_;
  NavigationController* nav_ = nullptr;
  ViewController* parent_ = nullptr;
  ViewController* presenting_ = nullptr;
  std::shared_ptr<ViewController> presented_;
  std::map<std::string, base::Value> values_;
  std::string storyboardName_, storyboardId_;
  NavigationItem navigationItem_;
  bool appeared_ = false;
  int pending_ = 0;  // 1 appearing, 2 disappearing: between will and did
  bool loading_ = false;
};

using ViewControllerRef = std::shared_ptr<ViewController>;

// A screen the app has no class for yet: it keeps what the opener set on it, so pushes work. It shows
// the navigation bar with its back button, and its identifier as the title unless the opener set one,
// so a person who opens it can see where they are and go back.
class PlaceholderViewController : public ViewController {
 public:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
};

}  // namespace ui
