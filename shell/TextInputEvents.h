#pragma once
// The window's typing, turned into edits of the first responder:
//
// - An input method's composition (SDL_TEXTEDITING) shows as marked text at the caret; it is not part
//   of the input's text, and no delegate or notification hears it.
// - The committed text (SDL_TEXTINPUT) goes once through insertText, as a keyboard's edit.
// - Keys pressed during a composition belong to the input method (Backspace shortens the composition,
//   not the text); otherwise Backspace deletes one character and Return presses the return key.
// - A composition left behind by an input that lost the keyboard is dropped.

#include <memory>

#ifdef VELMOR_HAVE_SDL2
#include <SDL.h>
#endif

#include "platform/ui/View.h"

namespace shell {

class TextInputEvents {
 public:
#ifdef VELMOR_HAVE_SDL2
  // True when the event was typing for the first responder (taken, whether or not it changed text).
  bool handle(const SDL_Event& e);
#endif
  // Drops a composition whose input no longer has the keyboard.
  void sync();

 private:
  std::weak_ptr<ui::View> composing_;
  bool composed_ = false;  // a composition came before the next committed text
};

}  // namespace shell
