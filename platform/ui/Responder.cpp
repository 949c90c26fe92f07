/*
 * Keeps the process-wide first responder in a weak slot and the keyboard's last frame in a static
 * rect. becomeFirstResponder and resignFirstResponder move focus through the should and did
 * callbacks. They then post keyboard will-show or will-hide notifications whose begin frame is the
 * previous frame. rectToJson, rectFromJson and KeyboardInfo write and read those notifications'
 * userInfo. deliverTap walks from the deepest hit view up to the root and gives the tap to the
 * first suitable control, touch-following view, text input or tap recogniser.
 */
#include "platform/ui/Responder.h"

#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

// The first responder is held weakly: when its view goes, nobody has the keyboard. A view belongs to
// one test's tree, so nothing of an earlier test's keyboard survives it.
std::weak_ptr<Responder>& firstSlot() {
  static std::weak_ptr<Responder> first;
  return first;
}

// The frame the keyboard was last given while up (the begin frame of the next change).
Rect& lastFrame() {
  // Empty while no keyboard is up; showKeyboard and hideKeyboard keep it in step with what was
  // posted.
  static Rect frame;
  return frame;
}

Rect shownFrame(double height) {
  Size screen = Application::shared().screenSize();
  // Example: a 320 by 568 screen and height 216 give (0, 352, 320, 216); hiddenFrame gives the
  // same rect at y 568, just below the screen.
  return Rect(0, screen.height - height, screen.width, height);
}

Rect hiddenFrame(double height) {
  Size screen = Application::shared().screenSize();
  return Rect(0, screen.height, screen.width, height);
}

void postKeyboard(const char* name, const Rect& begin, const Rect& end) {
  nlohmann::json info = {{kKeyboardFrameBeginKey, rectToJson(begin)},
                         {kKeyboardFrameEndKey, rectToJson(end)},
                         {kKeyboardAnimationDurationKey, kKeyboardAnimationDuration},
                         {kKeyboardAnimationCurveKey, kKeyboardAnimationCurve}};
  base::NotificationCenter::defaultCenter().post(name, nullptr, std::move(info));
}

void showKeyboard(double height) {
  Rect end = shownFrame(height);
  // The first show slides up from below the screen. A show while one is up, such as focus moving
  // between inputs or a changed keyboard, starts from the previous frame.
  Rect begin = lastFrame().isEmpty() ? hiddenFrame(height) : lastFrame();
  lastFrame() = end;
  postKeyboard(kKeyboardWillShow, begin, end);
}

void hideKeyboard() {
  Rect begin = lastFrame();
  lastFrame() = Rect();
  // Nothing was up, so a second hide in a row posts nothing.
  if (begin.isEmpty()) return;
  postKeyboard(kKeyboardWillHide, begin, hiddenFrame(begin.height()));
}

}  // namespace

nlohmann::json rectToJson(const Rect& r) {
  return {{"x", r.x()}, {"y", r.y()}, {"width", r.width()}, {"height", r.height()}};
}

Rect rectFromJson(const nlohmann::json& j) {
  if (!j.is_object()) return Rect();
  auto num = [&](const char* k) {
    auto it = j.find(k);
    // A missing or non-numeric key reads as 0.
    return it != j.end() && it->is_number() ? it->get<double>() : 0.0;
  };
  return Rect(num("x"), num("y"), num("width"), num("height"));
}

KeyboardInfo KeyboardInfo::from(const base::Notification& n) {
  return from(n.userInfo);
}

KeyboardInfo KeyboardInfo::from(const nlohmann::json& info) {
  KeyboardInfo k;
  if (!info.is_object()) return k;
  // Absent keys, or keys of the wrong type, leave the zero defaults; the curve is read only when
  // it is an integer.
  if (auto it = info.find(kKeyboardFrameBeginKey); it != info.end()) k.frameBegin = rectFromJson(*it);
  if (auto it = info.find(kKeyboardFrameEndKey); it != info.end()) k.frameEnd = rectFromJson(*it);
  if (auto it = info.find(kKeyboardAnimationDurationKey); it != info.end() && it->is_number()) {
    k.duration = it->get<double>();
  }
  if (auto it = info.find(kKeyboardAnimationCurveKey); it != info.end() && it->is_number_integer()) {
    k.curve = it->get<int>();
  }
  return k;
}

std::shared_ptr<Responder> Responder::handle() {
  auto owner = responderView().weak_from_this().lock();
  if (!owner) return nullptr;  // a view not held by a shared_ptr cannot be referred to weakly
  // Aliasing constructor: it shares the view's ownership but points at this Responder, so the weak
  // slot expires when the view is destroyed.
  return std::shared_ptr<Responder>(owner, this);
}

Responder* Responder::current() {
  return firstSlot().lock().get();
}

bool Responder::isFirstResponder() const {
  return current() == this;
}

Rect Responder::keyboardFrame() {
  // If the first responder's view was destroyed the slot has expired, so a stale lastFrame is
  // reported as empty.
  return current() ? lastFrame() : Rect();
}

bool Responder::becomeFirstResponder() {
  if (!canBecomeFirstResponder()) return false;
  if (isFirstResponder()) return true;
  auto self = handle();
  if (!self) return false;
  if (!responderShouldBegin()) return false;
  if (auto old = firstSlot().lock()) {
    if (!old->responderShouldEnd()) return false;
    // Cleared before responderDidEnd so the old responder already sees itself as no longer first.
    firstSlot().reset();
    old->responderDidEnd();
  } else {
    // Clearing it makes showKeyboard start from below the screen instead of from the gone
    // responder's frame.
    lastFrame() = Rect();  // a keyboard left by a responder that went away
  }
  firstSlot() = self;
  responderDidBegin();
  if (!isFirstResponder()) return false;  // the begin callback moved focus elsewhere
  if (keyboardHeight() > 0) {
    showKeyboard(keyboardHeight());
  } else {
    // An input without a keyboard takes focus and puts any keyboard away.
    hideKeyboard();
  }
  return true;
}

bool Responder::resignFirstResponder() {
  if (!isFirstResponder()) return true;
  if (!responderShouldEnd()) return false;
  // Keeps the view alive while responderDidEnd runs.
  auto keep = handle();
  firstSlot().reset();
  responderDidEnd();
  // Skips the hide when responderDidEnd handed focus to another responder.
  if (!current()) hideKeyboard();
  return true;
}

void Responder::keyboardDidChange() {
  if (!isFirstResponder()) return;
  if (keyboardHeight() > 0) {
    showKeyboard(keyboardHeight());
  } else {
    hideKeyboard();
  }
}

bool endEditing(View& root) {
  Responder* r = Responder::current();
  if (!r) return true;
  // A first responder outside root is left alone, and that counts as success.
  if (!r->responderView().isDescendantOf(&root)) return true;
  return r->resignFirstResponder();
}

bool deliverTap(View& root, Point p) {
  auto keep = root.weak_from_this().lock();
  View* hit = root.hitTest(p);
  if (!hit) return false;
  // A control that a scroll view lies in takes no touch from inside the scroll view.
  bool pastScrollView = false;
  // Walks from the hit view through its superviews and stops after root itself.
  for (View* v = hit; v; v = v == &root ? nullptr : v->superview()) {
    if (auto* control = dynamic_cast<Control*>(v); control && control->isEnabled() && !pastScrollView) {
      auto hold = control->weak_from_this().lock();
      control->sendActions(ControlEvent::TouchDown);
      control->sendActions(ControlEvent::TouchUpInside);
      if (auto* r = dynamic_cast<Responder*>(control); r && r->canBecomeFirstResponder()) {
        r->becomeFirstResponder();
      }
      // A control consumes the tap, so the walk ends here.
      return true;
    }
    if (auto* r = dynamic_cast<Responder*>(v); r && r->handlesTouches()) {
      auto hold = v->weak_from_this().lock();
      Point local = v->convertPointFromView(p, &root);
      r->touchBegan(local);
      r->touchEnded(local);
      // The tap is not consumed, so the caller may still select the row.
      return false;
    }
    // A text view (an input that is no control) takes the keyboard when tapped.
    if (auto* r = dynamic_cast<Responder*>(v); r && r->canBecomeFirstResponder()) {
      auto hold = v->weak_from_this().lock();
      r->becomeFirstResponder();
      return true;
    }
    for (auto& g : v->gestureRecognizers()) {
      auto* tap = dynamic_cast<TapGestureRecognizer*>(g.get());
      if (tap && tap->isEnabled()) {
        auto hold = g;
        // Only the first enabled tap recogniser on the view gets the tap, in the view's own
        // coordinates.
        tap->tap(v->convertPointFromView(p, &root));
        return false;
      }
    }
    // From here up, controls are skipped, but touch-following views, text inputs and tap
    // recognisers are still checked.
    if (dynamic_cast<ScrollView*>(v)) pastScrollView = true;
  }
  return false;
}

}  // namespace ui
