/*
 * Keeps a stack of screens in stack_, shows the top one's view below a NavigationBar, and moves
 * between screens through transition, which every push, pop and setViewControllers that changes
 * the top ends in. transition hands the keyboard away, runs the appearance callbacks only while
 * the controller itself is appearing, installs the new top view, removes the old one and refreshes
 * the bar's buttons and back button. The bar rebuilds its buttons from the top screen's navigation
 * item in showItemsOf and draws the title and back chevron itself, finding the controller through
 * the view it sits in. A screen points back to the controller while it is on the stack, and the
 * pointer is cleared when it leaves.
 */
#include "platform/ui/NavigationController.h"

#include <algorithm>

#include "platform/ui/Drawing.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {
constexpr double kBarButtonSize = 44;

// Builds a button for an item, or nullptr when there is no item; only a titled button takes the
// tint. The tap handler holds the item weakly, so a button that outlives its item does nothing
// when tapped.
std::shared_ptr<Button> barButton(const std::shared_ptr<BarButtonItem>& item, Color tint) {
  if (!item) return nullptr;
  auto b = std::make_shared<Button>();
  if (item->image) b->setImage(item->image);
  if (!item->title.empty()) {
    b->setTitle(item->title);
    b->setTitleColor(tint);
  }
  b->setAccessibilityIdentifier(item->accessibilityIdentifier);
  std::weak_ptr<BarButtonItem> weak = item;
  b->addTarget(ControlEvent::TouchUpInside, [weak](Control&) {
    auto i = weak.lock();
    if (i && i->action) i->action();
  });
  return b;
}
}  // namespace

// Removes the old buttons and title view before making new ones, so switching screens never leaves
// a stale button in the bar; a nullptr top clears all three. Layout runs at once so the new
// buttons have frames without waiting for a layout pass.
void NavigationBar::showItemsOf(ViewController* top) {
  for (auto* b : {static_cast<View*>(left_.get()), static_cast<View*>(right_.get()), title_.get()}) {
    if (b) b->removeFromSuperview();
  }
  left_ = top ? barButton(top->navigationItem().leftBarButtonItem, itemTint()) : nullptr;
  right_ = top ? barButton(top->navigationItem().rightBarButtonItem, itemTint()) : nullptr;
  title_ = top ? top->navigationItem().titleView : nullptr;
  if (left_) addSubview(left_);
  if (right_) addSubview(right_);
  if (title_) addSubview(title_);
  layoutSubviews();
}

Color NavigationBar::itemTint() const {
  return tintColor.value_or(Application::shared().tintColor);
}

void NavigationBar::layoutSubviews() {
  View::layoutSubviews();
  // The tint may be set after the items were shown (a screen paints the bar as it appears).
  for (auto* b : {left_.get(), right_.get()}) {
    if (b && !b->titleForState(StateNormal).empty()) b->setTitleColor(itemTint());
  }
  const Rect b = bounds();
  // A bar 64 or more high leaves its top 20 points free: a 64-high bar puts buttons at y 20 with
  // height min(44, 44) = 44, while a 44-high bar puts them at y 0.
  const double top = b.height() >= 64 ? 20 : 0;
  const double h = std::min(kBarButtonSize, b.height() - top);
  if (left_) left_->setFrame(Rect(4, top, kBarButtonSize, h));
  if (right_) right_->setFrame(Rect(b.width() - kBarButtonSize - 4, top, kBarButtonSize, h));
  // Clear of both buttons' places, whether or not they are shown, so the view stays centred.
  const double side = kBarButtonSize + 8;
  // With a 320-wide bar, side is 52, so the title view spans x 52 to 268, width 216; a bar
  // narrower than 104 gives it width 0.
  if (title_) title_->setFrame(Rect(side, top, std::max(0.0, b.width() - 2 * side), h));
}

NavigationController::NavigationController(std::shared_ptr<ViewController> root) {
  if (root) setViewControllers({std::move(root)});
}

NavigationController::~NavigationController() {
  // Clears the back pointer of every screen still on the stack, so none points at a destroyed
  // controller.
  for (auto& vc : stack_) vc->setNavigationControllerInternal(nullptr);
}

void NavigationController::loadView() {
  auto v = std::make_shared<View>(Application::shared().screenBounds());
  v->setBackgroundColor(Color::whiteColor());
  // The bar is 64 high and as wide as the screen, so its layout keeps the top 20 points free; its
  // hidden state follows any setNavigationBarHidden call made before the view loaded.
  bar_ = std::make_shared<NavigationBar>(Rect(0, 0, Application::shared().screenSize().width, 64));
  bar_->setBackgroundColor(Color::rgb(247, 247, 247));
  bar_->setHidden(barHidden_);
  bar_->setAccessibilityIdentifier("navigationBar");
  auto back = std::make_shared<Button>(Rect(0, 20, 60, 44));
  back->setAccessibilityIdentifier("backButton");
  // The back button holds the controller weakly, so it never keeps the controller alive.
  std::weak_ptr<ViewController> weak = weak_from_this();
  back->addTarget(ControlEvent::TouchUpInside, [weak](Control&) {
    if (auto self = weak.lock()) static_cast<NavigationController*>(self.get())->popViewController(true);
  });
  bar_->backButton_ = back;
  bar_->addSubview(back);
  updateBackButton();
  setView(v);
  // The top screen goes in before the bar is added, so install falls back to addSubview and the
  // bar, added next, lies above it.
  if (!stack_.empty()) install(*stack_.back());
  v->addSubview(bar_);
  bar_->showItemsOf(topViewController());
  // Runs again now that showItemsOf has made the top screen's left button, which hides the back
  // button.
  updateBackButton();
}

// Before this controller's own view loads, only loads the screen's view. Afterwards it makes that
// view the only stack view in the root, sized to the root and kept below the bar when the bar is
// in the root.
void NavigationController::install(ViewController& vc) {
  if (!isViewLoaded()) {
    vc.view();  // screens load before a push returns, even off screen
    return;
  }
  const auto& root = view();
  for (auto& other : stack_) {
    if (other.get() != &vc && other->isViewLoaded() && other->view()->superview() == root.get())
      other->view()->removeFromSuperview();
  }
  const auto& v = vc.view();
  v->setFrame(root->bounds());
  if (bar_ && bar_->superview() == root.get()) {
    root->insertSubviewBelow(v, bar_.get());
  } else {
    root->addSubview(v);
  }
}

void NavigationController::transition(const std::shared_ptr<ViewController>& from,
                                      const std::shared_ptr<ViewController>& to, bool animated) {
  // Appearance callbacks run only when isAppearing() is true, so a controller that isn't appearing
  // changes stacks without notifying its screens.
  const bool live = isAppearing();
  // The screen going out of sight gives up the keyboard, so typing never lands in a hidden field.
  if (from && from != to && from->isViewLoaded()) endEditing(*from->view());
  if (live && from) from->beginAppearance(false, animated);
  if (to) {
    if (live) to->beginAppearance(true, animated);
    install(*to);
  }
  // The outgoing view leaves the root only when it differs from the incoming one, so setting the
  // same top again keeps it on screen.
  if (from && from->isViewLoaded() && isViewLoaded() && from->view()->superview() == view().get() &&
      from != to) {
    from->view()->removeFromSuperview();
  }
  if (bar_) bar_->showItemsOf(topViewController());
  updateBackButton();
  // The end callbacks come after the bar and back button are updated, the outgoing screen first.
  if (live && from) from->endAppearance(animated);
  if (live && to) to->endAppearance(animated);
}

void NavigationController::updateBackButton() {
  // A screen's own left button takes the back button's place.
  if (bar_ && bar_->backButton_) bar_->backButton_->setHidden(stack_.size() < 2 || bar_->leftButton());
}

// Screens missing from the new list lose their back pointer and those in it gain it. A transition
// runs only when the top changes: replacing [A, B] with [C, B] keeps B on top and runs no
// callbacks.
void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> vcs, bool animated) {
  auto from = stack_.empty() ? nullptr : stack_.back();
  for (auto& vc : stack_) {
    if (std::find(vcs.begin(), vcs.end(), vc) == vcs.end()) vc->setNavigationControllerInternal(nullptr);
  }
  stack_ = std::move(vcs);
  for (auto& vc : stack_) vc->setNavigationControllerInternal(this);
  auto to = stack_.empty() ? nullptr : stack_.back();
  if (from != to) transition(from, to, animated);
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> vc, bool animated) {
  // A null screen or one already on the stack is ignored, so a push never adds a screen twice.
  if (!vc || std::find(stack_.begin(), stack_.end(), vc) != stack_.end()) return;
  auto from = stack_.empty() ? nullptr : stack_.back();
  vc->setNavigationControllerInternal(this);
  vc->view();  // loads before any appearance callback
  stack_.push_back(vc);
  transition(from, vc, animated);
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated) {
  // The root is never popped: with fewer than two screens this returns nullptr and changes
  // nothing.
  if (stack_.size() < 2) return nullptr;
  auto from = stack_.back();
  stack_.pop_back();
  transition(from, stack_.back(), animated);
  // The back pointer is cleared only after the transition, so the outgoing screen still has its
  // controller during its disappearance callbacks.
  from->setNavigationControllerInternal(nullptr);
  return from;
}

void NavigationController::popToRootViewController(bool animated) {
  if (stack_.size() < 2) return;
  popToViewController(stack_.front().get(), animated);
}

void NavigationController::popToViewController(const ViewController* target, bool animated) {
  auto it = std::find_if(stack_.begin(), stack_.end(), [&](auto& v) { return v.get() == target; });
  // Nothing happens when the target isn't on the stack or is already on top. With [A, B, C, D] and
  // target B, C and D are cut off, the transition runs from D to B, and then C and D lose their
  // back pointers.
  if (it == stack_.end() || it + 1 == stack_.end()) return;
  auto from = stack_.back();
  // The cut screens are held here so they stay alive through the transition and can be detached
  // after it.
  std::vector<std::shared_ptr<ViewController>> removed(it + 1, stack_.end());
  stack_.erase(it + 1, stack_.end());
  transition(from, stack_.back(), animated);
  for (auto& vc : removed) vc->setNavigationControllerInternal(nullptr);
}

// The animated flag is ignored; barHidden_ is kept so that a bar made later by loadView starts in
// the same state.
void NavigationController::setNavigationBarHidden(bool hidden, bool) {
  barHidden_ = hidden;
  if (bar_) bar_->setHidden(hidden);
}

bool NavigationController::swipeBack() {
  // Returns whether a pop happened; when the gesture is disabled or only the root is left, nothing
  // moves.
  if (!interactivePopEnabled || stack_.size() < 2) return false;
  popViewController(true);
  return true;
}

bool NavigationController::shouldAutorotate() {
  // Rotation questions go to the top screen, and to the base class when the stack is empty.
  return stack_.empty() ? ViewController::shouldAutorotate() : stack_.back()->shouldAutorotate();
}
unsigned NavigationController::supportedInterfaceOrientations() {
  return stack_.empty() ? ViewController::supportedInterfaceOrientations()
                        : stack_.back()->supportedInterfaceOrientations();
}
InterfaceOrientation NavigationController::preferredInterfaceOrientationForPresentation() {
  return stack_.empty() ? ViewController::preferredInterfaceOrientationForPresentation()
                        : stack_.back()->preferredInterfaceOrientationForPresentation();
}

// Only the top screen hears the controller's own appearance; the screens below it are not told.
void NavigationController::childrenBeginAppearance(bool appearing, bool animated) {
  if (!stack_.empty()) stack_.back()->beginAppearance(appearing, animated);
}
void NavigationController::childrenEndAppearance(bool animated) {
  if (!stack_.empty()) stack_.back()->endAppearance(animated);
}

void NavigationBar::drawRect(gfx::DrawContext& c, const Rect&) {
  const Rect b = bounds();
  // A half-point hairline along the bottom edge in black at 30% alpha.
  c.fillRect(Rect(b.x(), b.maxY() - 0.5, b.width(), 0.5), Color::black().withAlpha(0.3));
  auto* root = superview();
  // The controller is found through the root view the bar sits in; outside one, only the hairline
  // is drawn.
  auto* nav = root ? dynamic_cast<NavigationController*>(root->viewController()) : nullptr;
  if (!nav || !nav->topViewController()) return;
  const std::string& title = nav->topViewController()->title();
  const double top = b.height() >= 64 ? 20 : 0;
  // The title area keeps 60 points clear at each side and the same 20-point top inset as
  // layoutSubviews: a bar 320 wide and 64 high gives a 200 by 44 area at (60, 20).
  const Rect area(b.x() + 60, b.y() + top, b.width() - 120, b.height() - top);
  drawTextBlock(c, title, text::Font::boldSystemFont(17), Color::black(), area, TextAlignment::Center, 1,
                LineBreakMode::TruncateTail);
  if (nav->viewControllers().size() > 1 && !left_) {
    // The back chevron, unless the screen shows its own left button.
    const Color tint = itemTint();
    const double cy = area.midY();
    // Two strokes from x 18 on the title's vertical centre out to x 26, 8 points up and 8 down,
    // make a left-pointing chevron.
    c.strokeLine({b.x() + 18, cy}, {b.x() + 26, cy - 8}, tint, 2.5);
    c.strokeLine({b.x() + 18, cy}, {b.x() + 26, cy + 8}, tint, 2.5);
  }
}

}  // namespace ui
