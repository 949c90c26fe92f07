#pragma once
// Stands in for the phone's keyboard window. While a text input is first responder, a window at the
// keyboard's frame, above the key window, holds the input's input view (the emoji keyboard) or, when
// it has none, a system-keyboard panel whose keys type into the input (letters, or digits for the
// number keyboards; the desktop keyboard types too), with the input accessory on top. It is drawn over the
// key window and takes the touches that land on it; when the input resigns it goes, and the views it held
// leave their window.

#include <memory>

#include "platform/graphics/DrawContext.h"
#include "platform/ui/Window.h"

namespace shell {

class KeyboardHost {
 public:
  KeyboardHost();
  ~KeyboardHost();

  // Follows the first responder and the keyboard frame. True when what shows changed.
  bool update();
  // The window while a keyboard is up, else nullptr. Its frame is the keyboard's, in screen points.
  std::shared_ptr<ui::Window> window() const { return shown_ ? window_ : nullptr; }
  // The point is on the keyboard (screen points).
  bool contains(gfx::Point p) const;
  // Draws the keyboard where it stands over a picture of the key window (screen points).
  void draw(gfx::DrawContext& c) const;

 private:
  void clear();

  std::shared_ptr<ui::Window> window_;
  std::shared_ptr<ui::View> panel_;  // the system keyboard's stand-in
  std::weak_ptr<ui::View> input_, accessory_;
  std::weak_ptr<ui::View> typingInto_;  // the input the keys were laid out for
  bool shown_ = false;
};

}  // namespace shell
