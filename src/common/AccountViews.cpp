/*
 * Factory helpers that build the controls the sign-in screens share, most of them added to a given
 * parent and all returned for further setup. The helpers are independent of one another.
 * backButton, titleLabel and underlinedField add their views to `parent`; accentButton returns a
 * button that is not attached to anything. onBackgroundTap attaches a tap recognizer, and hideBars
 * changes the application-wide status bar and the navigation bar of the controller's stack.
 */
#include "src/common/AccountViews.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace velmor::account {

std::shared_ptr<ui::Button> backButton(ui::View& parent, std::function<void()> action) {
  // The arrow is white (it was drawn for the yellow bars): on these white screens it sits on a grey disc.
  auto b = std::make_shared<ui::Button>(gfx::Rect(12, 26, 32, 32));
  b->setImage(gfx::Image::named("返回"));
  b->setBackgroundColor(gfx::Color::black().withAlpha(0.25));
  b->setCornerRadius(16);
  b->setClipsToBounds(true);
  b->setAccessibilityIdentifier("back");
  // The action is moved into the closure, so the button keeps its own copy and the caller's
  // function does not need to outlive the button.
  b->addTarget(ui::ControlEvent::TouchUpInside, [action = std::move(action)](ui::Control&) { action(); });
  parent.addSubview(b);
  return b;
}

std::shared_ptr<ui::Label> titleLabel(ui::View& parent, const std::string& text) {
  const double w = parent.bounds().width();
  // The 60-point margins on each side clear the back button, which covers x 12 to 44; on a
  // 375-wide parent the title is 255 wide.
  auto l = std::make_shared<ui::Label>(gfx::Rect(60, 20, w - 120, 44));
  l->setText(text);
  l->setTextAlignment(ui::TextAlignment::Center);
  l->setFont(text::Font::systemFont(18));
  l->setTextColor(gfx::Color::rgb(51, 51, 51));
  parent.addSubview(l);
  return l;
}

std::shared_ptr<ui::TextField> underlinedField(ui::View& parent, const gfx::Rect& frame,
                                               const std::string& placeholder) {
  auto f = std::make_shared<ui::TextField>(frame);
  f->setPlaceholder(placeholder);
  f->placeholderColor = kPlaceholderGrey;
  f->setFont(text::Font::systemFont(16));
  f->setTextColor(gfx::Color::rgb(51, 51, 51));
  parent.addSubview(f);
  // The line sits exactly on the field's bottom edge, half a point tall. It is a sibling in
  // `parent`, not a child of the field, so moving the field later leaves the line behind.
  auto line = std::make_shared<ui::View>(gfx::Rect(frame.x(), frame.maxY(), frame.width(), 0.5));
  line->setBackgroundColor(kLineGrey);
  parent.addSubview(line);
  return f;
}

// The button is not added to any parent; the caller places it.
std::shared_ptr<ui::Button> accentButton(const gfx::Rect& frame, const std::string& title) {
  auto b = std::make_shared<ui::Button>(frame);
  b->setTitle(title);
  b->setTitleColor(gfx::Color::whiteColor());
  b->setFont(text::Font::systemFont(17));
  b->setBackgroundColor(kAccent);
  return b;
}

void onBackgroundTap(ui::View& view, std::function<void()> action) {
  auto tap = std::make_shared<ui::TapGestureRecognizer>();
  tap->addTarget([action = std::move(action)](ui::GestureRecognizer&) { action(); });
  // The recognizer is added to `view`, which keeps it, so the caller does not need to hold it.
  view.addGestureRecognizer(tap);
}

void hideBars(ui::ViewController& vc, bool statusBarHidden) {
  // This flag belongs to the whole application, so it stays set after `vc` goes away until
  // something sets it again.
  ui::Application::shared().statusBarHidden = statusBarHidden;
  // The bar is hidden with animation; nothing happens when `vc` has no navigation controller.
  if (auto* nav = vc.navigationController()) nav->setNavigationBarHidden(true, true);
}

}  // namespace velmor::account
