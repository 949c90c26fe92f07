#pragma once
// A navigation stack. Pushes and pops run the appearance callbacks at once; a rightward swipe pops.

#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/ViewController.h"

namespace ui {

class NavigationBar : public View {
 public:
  using View::View;
  // The colour of the back chevron and the bar buttons' titles; unset, the app's tint colour. Set,
  // it wins over the app-wide tint, which confirmation alerts change.
  std::optional<Color> tintColor;
  Color itemTint() const;
  // The touch area of the back chevron (left end of the bar), shown while a screen lies below the top
  // one and that screen has no left button of its own; a tap pops the top screen.
  const std::shared_ptr<Button>& backButton() const { return backButton_; }
  // Shows the bar buttons of `top` (none for nullptr) as buttons in the bar.
  void showItemsOf(ViewController* top);
  // The buttons showing the top screen's items; nullptr when it has none.
  const std::shared_ptr<Button>& leftButton() const { return left_; }
  const std::shared_ptr<Button>& rightButton() const { return right_; }
  // The top screen's title view; nullptr when it has none.
  const std::shared_ptr<View>& titleView() const { return title_; }
  void layoutSubviews() override;
  // The hairline at the bottom, the top screen's title and the back chevron.
  bool drawsContent() const override { return true; }
  void drawRect(gfx::DrawContext& c, const Rect& r) override;

 private:
  friend class NavigationController;
  std::shared_ptr<Button> backButton_;
  std::shared_ptr<Button> left_, right_;
  std::shared_ptr<View> title_;
};

class NavigationController : public ViewController {
 public:
  NavigationController() = default;
  explicit NavigationController(std::shared_ptr<ViewController> root);
  ~NavigationController() override;

  void loadView() override;

  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
  void setViewControllers(std::vector<std::shared_ptr<ViewController>> vcs, bool animated = false);
  ViewController* topViewController() const { return stack_.empty() ? nullptr : stack_.back().get(); }
  ViewController* rootViewController() const { return stack_.empty() ? nullptr : stack_.front().get(); }

  void pushViewController(std::shared_ptr<ViewController> vc, bool animated);
  std::shared_ptr<ViewController> popViewController(bool animated);
  void popToRootViewController(bool animated);
  void popToViewController(const ViewController* vc, bool animated);

  bool isNavigationBarHidden() const { return barHidden_; }
  void setNavigationBarHidden(bool hidden, bool animated = false);
  NavigationBar* navigationBar() const { return bar_.get(); }

  // The swipe-back gesture: pops a pushed screen when enabled.
  bool interactivePopEnabled = true;
  bool swipeBack();

  bool shouldAutorotate() override;
  unsigned supportedInterfaceOrientations() override;
  InterfaceOrientation preferredInterfaceOrientationForPresentation() override;

 protected:
  void childrenBeginAppearance(bool appearing, bool animated) override;
  void childrenEndAppearance(bool animated) override;

 private:
  void install(ViewController& vc);
  void updateBackButton();
  void transition(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to,
                  bool animated);
  std::vector<std::shared_ptr<ViewController>> stack_;
  std::shared_ptr<NavigationBar> bar_;
  bool barHidden_ = false;
};

}  // namespace ui
