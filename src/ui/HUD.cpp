/*
 * Provides the app's progress overlays: a per-screen loading hint kept in the view controller's
 * HUD field, short notices on the key window, and HudToast's timed icon toasts and dimmed
 * messages. loadingHint makes the loading hints, replaceLoadingHint swaps them in so a screen has
 * one at a time, and hideHud hides them. Notices and toasts remove themselves once hidden.
 */
#include "src/ui/HUD.h"

#include "platform/ui/Control.h"
#include "platform/ui/Window.h"

namespace velmor {

namespace {

constexpr double kNoticeDuration = 2.0;

// Example: showing a second hint while the first is up hides and removes the first before HUD
// points at the second; passing the same hud again skips the removal.
void replaceLoadingHint(ui::ViewController& vc, std::shared_ptr<ui::ProgressHud> hud) {
  // The replaced overlay goes, shown or already hidden: hidden ones would pile up on the view.
  if (vc.HUD && vc.HUD != hud) {
    vc.HUD->removeFromSuperViewOnHide = true;
    if (vc.HUD->isVisible()) vc.HUD->hide(false);
    vc.HUD->removeFromSuperview();
  }
  vc.HUD = std::move(hud);
}

std::shared_ptr<ui::ProgressHud> loadingHint(ui::View& view, const std::string& hint) {
  auto hud = std::make_shared<ui::ProgressHud>();
  hud->setMode(ui::ProgressHud::Mode::Indeterminate);
  hud->setLabelText(hint);
  view.addSubview(hud);
  return hud;
}

ui::View* keyWindow() {
  return ui::Application::shared().keyWindow();
}

// The short notice on the key window.
std::shared_ptr<ui::ProgressHud> notice(const std::string& text, double yOffset) {
  ui::View* window = keyWindow();
  if (!window) return nullptr;
  auto hud = std::make_shared<ui::ProgressHud>();
  // With touches not blocked, the screen stays usable while the notice shows.
  hud->setBlocksTouches(false);
  hud->setMode(ui::ProgressHud::Mode::Text);
  hud->setLabelText(text);
  hud->setMargin(10);
  // The base offset is 200 when the screen height is 568, and 150 otherwise; the caller's yOffset
  // is added to it.
  const double shift = ui::Application::shared().screenSize().height == 568 ? 200 : 150;
  hud->setYOffset(shift + yOffset);
  hud->removeFromSuperViewOnHide = true;
  window->addSubview(hud);
  hud->show(true);
  // Shown with animation, then hidden after kNoticeDuration seconds, at which point
  // removeFromSuperViewOnHide takes it off the window.
  hud->hide(true, kNoticeDuration);
  return hud;
}

}  // namespace

void showHudInView(ui::ViewController& vc, ui::View& view, const std::string& hint, gfx::Color color) {
  auto hud = loadingHint(view, hint);
  // The colour is the overlay's own, behind the box; the box stays dark so its white text reads.
  hud->setBackgroundColor(color);
  replaceLoadingHint(vc, hud);
  hud->show(true);
}

void showHudInViewHint(ui::ViewController& vc, ui::View& view, const std::string& hint) {
  auto hud = loadingHint(view, hint);
  replaceLoadingHint(vc, hud);
  hud->show(true);
}

void hideHud(ui::ViewController& vc) {
  // This only hides the overlay; it stays in HUD and on the view until replaceLoadingHint removes
  // it.
  if (vc.HUD) vc.HUD->hide(true);
}

void showErrorHint(ui::ViewController&, const std::string& text) {
  HudToast::showError(text);
}

void showHintYOffset(ui::ViewController&, const std::string& text, double yOffset) {
  notice(text, yOffset);
}

void showNotice(const std::string& text) {
  if (auto hud = notice(text, 0)) {
    // An address is read in full: it wraps rather than being cut.
    hud->label().setNumberOfLines(0);
    hud->label().setLineBreakMode(ui::LineBreakMode::CharWrap);
    hud->setNeedsLayout();
  }
}

void showHint(ui::ViewController& vc, const std::string& text) {
  showHintYOffset(vc, text, 0);
}

std::shared_ptr<ui::ProgressHud> HudToast::show(const std::string& text, const std::string& icon,
                                                ui::View* view) {
  if (!view) view = keyWindow();
  if (!view) return nullptr;
  auto hud = std::make_shared<ui::ProgressHud>();
  hud->setLabelText(text);
  // An empty icon name gives an image view with no image, so showError shows text only.
  auto image = std::make_shared<ui::ImageView>(icon.empty() ? nullptr : gfx::Image::named(icon));
  hud->setCustomView(image);
  hud->setMode(ui::ProgressHud::Mode::CustomView);
  hud->removeFromSuperViewOnHide = true;
  view->addSubview(hud);
  hud->show(true);
  hud->hide(true, kToastDuration);
  return hud;
}

std::shared_ptr<ui::ProgressHud> HudToast::showError(const std::string& text, ui::View* view) {
  return show(text, "", view);
}

std::shared_ptr<ui::ProgressHud> HudToast::showSuccess(const std::string& text, ui::View* view) {
  return show(text, "success.png", view);
}

std::shared_ptr<ui::ProgressHud> HudToast::showMessage(const std::string& text, ui::View* view) {
  if (!view) {
    const auto& windows = ui::Application::shared().windows();
    // With no view given, the message goes on the last window in the list, or on the key window
    // when the list is empty.
    view = windows.empty() ? keyWindow() : windows.back().get();
  }
  if (!view) return nullptr;
  auto hud = std::make_shared<ui::ProgressHud>();
  hud->setLabelText(text);
  // Unlike show, a message is not hidden on a timer; the caller hides it, for example through
  // hideHUDForView.
  hud->setDimBackground(true);
  hud->removeFromSuperViewOnHide = true;
  view->addSubview(hud);
  hud->show(true);
  return hud;
}

std::shared_ptr<ui::ProgressHud> HudToast::showMessag(const std::string& text, ui::View* view) {
  return showMessage(text, view ? view : keyWindow());
}

void HudToast::hideHUDForView(ui::View* view) {
  if (view) ui::ProgressHud::hideHUDForView(*view, true);
}

}  // namespace velmor
