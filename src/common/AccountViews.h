#pragma once
// Pieces the sign-in screens share: their colours, the back button, the underlined text field and
// the rounded yellow button, and the tap on the background that puts the keyboard away.

#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/Geometry.h"
#include "platform/ui/Control.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "src/ui/Colors.h"

namespace velmor::account {

inline const gfx::Color kTextGrey = gfx::Color::rgb(98, 98, 98);
inline const gfx::Color kPlaceholderGrey = gfx::Color::rgb(170, 170, 170);
inline const gfx::Color kLineGrey = gfx::Color::rgb(224, 224, 224);
inline constexpr const char* kLoadingText = "数据加载中";

// The back arrow at the top left; `action` runs on a tap.
std::shared_ptr<ui::Button> backButton(ui::View& parent, std::function<void()> action);
// A title centred at the top of the screen.
std::shared_ptr<ui::Label> titleLabel(ui::View& parent, const std::string& text);
// A borderless field with a grey placeholder over a thin line, `frame` in `parent`.
std::shared_ptr<ui::TextField> underlinedField(ui::View& parent, const gfx::Rect& frame,
                                               const std::string& placeholder);
// The yellow button with a white title.
std::shared_ptr<ui::Button> accentButton(const gfx::Rect& frame, const std::string& title);
// A tap on `view` (outside its controls) runs `action`.
void onBackgroundTap(ui::View& view, std::function<void()> action);
// The navigation bar of `vc`'s stack hidden, the status bar as asked.
void hideBars(ui::ViewController& vc, bool statusBarHidden);

}  // namespace velmor::account
