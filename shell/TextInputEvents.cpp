/*
 * Routes the window's typing to whichever text input is the current responder. Each event first
 * runs sync, so marked text left in a view that lost focus is unmarked before anything else
 * happens. composing_ follows the view holding marked text through a weak pointer, so a destroyed
 * view only empties it. composed_ records whether a composition preceded the next commit, and that
 * choice sets the primary language to "zh-Hans" or "en-US".
 */
#include "shell/TextInputEvents.h"

#include <string>

#include "platform/ui/Responder.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

namespace shell {

namespace {

// Null when there is no responder or the responder is not a text input, and each case below then
// declines the event.
ui::TextInput* focusedInput() {
  return dynamic_cast<ui::TextInput*>(ui::Responder::current());
}

}  // namespace

void TextInputEvents::sync() {
  auto v = composing_.lock();
  if (!v) return;
  auto* held = dynamic_cast<ui::TextInput*>(v.get());
  if (held && held != focusedInput()) held->unmarkText();
  // This also forgets a held view that is no longer a text input, which the unmark above cannot
  // reach.
  if (!held || held != focusedInput()) composing_.reset();
}

#ifdef VELMOR_HAVE_SDL2

bool TextInputEvents::handle(const SDL_Event& e) {
  sync();
  auto* input = focusedInput();
  switch (e.type) {
    case SDL_TEXTEDITING: {
      if (!input) return false;
      input->setMarkedText(std::string(e.edit.text));
      // Only an input method composes: the users' ones are Chinese.
      if (input->hasMarkedText()) {
        composed_ = true;
        ui::TextInputMode::setCurrentPrimaryLanguage("zh-Hans");
      }
      // An update that empties the marked text, such as backspacing the whole composition, clears
      // composing_.
      composing_ =
          input->hasMarkedText() ? input->responderView().weak_from_this() : std::weak_ptr<ui::View>();
      return true;
    }
    case SDL_TEXTINPUT: {
      if (!input) return false;
      // Keeps the responder's view alive while the commit edits it.
      auto keep = input->responderView().weak_from_this().lock();
      // Text that no composition preceded came from plain keys.
      if (!composed_) ui::TextInputMode::setCurrentPrimaryLanguage("en-US");
      composed_ = false;
      input->unmarkText();
      composing_.reset();
      input->insertText(e.text.text);
      return true;
    }
    case SDL_KEYDOWN: {
      if (!input) return false;
      // The input method owns the keys while it composes.
      if (input->hasMarkedText()) return true;
      const auto key = e.key.keysym.sym;
      auto keep = input->responderView().weak_from_this().lock();
      if (key == SDLK_BACKSPACE) {
        input->deleteBackward();
        return true;
      }
      if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
        // Both casts are tried; an input that is neither kind still has Return taken, with no
        // effect.
        if (auto* f = dynamic_cast<ui::TextField*>(input)) f->pressReturn();
        if (auto* t = dynamic_cast<ui::TextView*>(input)) t->pressReturn();
        return true;
      }
      // Other keys are declined, so the caller can handle them.
      return false;
    }
    default:
      return false;
  }
}

#endif

}  // namespace shell
