#pragma once
// The hints every screen uses: the loading hint, the error toast and the short notice.
//
// They are free functions taking the screen (any ui::ViewController) rather than members, so every
// controller has them without a common app base class; the loading hint a screen showed last is
// remembered in its `HUD` member.

#include <memory>
#include <string>

#include "platform/graphics/Geometry.h"
#include "platform/ui/ProgressHud.h"
#include "platform/ui/ViewController.h"

namespace velmor {

// Loading hint on `view` (spinner and `hint`), the overlay's own colour set to `color`; shown animated
// and remembered as vc.HUD. The loading hint it replaces is taken off its view, shown or hidden, so the
// screen never keeps a spinner nobody will hide and hidden overlays never pile up.
void showHudInView(ui::ViewController& vc, ui::View& view, const std::string& hint, gfx::Color color);
// The same with the overlay's default colour.
void showHudInViewHint(ui::ViewController& vc, ui::View& view, const std::string& hint);
// Hides the remembered loading hint, animated (it stays on its view, hidden); nothing when none.
void hideHud(ui::ViewController& vc);
// The error toast: `text` alone on the key window for 0.7 seconds.
void showErrorHint(ui::ViewController& vc, const std::string& text);
// A short notice on the key window: text only, margin 10, 200 points below the centre on a
// 568-point-tall screen and 150 otherwise, not blocking touches, gone after 2 seconds.
void showHint(ui::ViewController& vc, const std::string& text);
// The notice with `yOffset` added to its shift.
void showHintYOffset(ui::ViewController& vc, const std::string& text, double yOffset);
// The notice for what belongs to no screen (an address nothing on this machine can open).
void showNotice(const std::string& text);

// The toast operations of the overlay. A missing view means the key window (or, for showMessage,
// the app's last window); with no window at all nothing is shown and nullptr is returned.
class HudToast {
 public:
  static constexpr double kToastDuration = 0.7;

  // Text alone, removed when hidden, hidden after 0.7 s.
  static std::shared_ptr<ui::ProgressHud> showError(const std::string& text, ui::View* view = nullptr);
  // The same with the icon "success.png".
  static std::shared_ptr<ui::ProgressHud> showSuccess(const std::string& text, ui::View* view = nullptr);
  // Text on a dimmed background, removed when hidden, not hidden by itself.
  static std::shared_ptr<ui::ProgressHud> showMessage(const std::string& text, ui::View* view = nullptr);
  // showMessage on the key window.
  static std::shared_ptr<ui::ProgressHud> showMessag(const std::string& text, ui::View* view = nullptr);
  // The overlay with the named icon ("" for none) in custom-view mode, hidden after 0.7 s.
  static std::shared_ptr<ui::ProgressHud> show(const std::string& text, const std::string& icon,
                                               ui::View* view = nullptr);
  // Hides the newest overlay of `view`, animated; hideHUD() has no view and hides nothing.
  static void hideHUDForView(ui::View* view);
  static void hideHUD() { hideHUDForView(nullptr); }
};

}  // namespace velmor
