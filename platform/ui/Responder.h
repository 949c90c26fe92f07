#pragma once
// Responders: the process-wide first responder (the text input that has the keyboard), the keyboard
// notifications, and touches for views that follow a finger themselves.
//
// A responder is a view that mixes this class in (TextField, TextView, a rich-text view). The first
// responder is held weakly by the Application, so a fresh Application (tests) starts with none.
//
// Keyboard: when a text input becomes first responder, kKeyboardWillShow is posted (also when focus
// moves from one input to another, and when the input views are reloaded); when the first responder
// resigns and nothing takes its place, kKeyboardWillHide. The userInfo holds the begin and end frames
// ({"x","y","width","height"} in screen points), the duration 0.25 and the curve 7. The keyboard is
// 216 points high, or its custom input view's height, plus the input accessory's height.
//
// Touch order (tables and collections; see deliverTap): the deepest enabled control under the finger
// takes a tap and consumes it (no row selection); so does a text input that is no control (a text
// view), which takes the keyboard. Otherwise the deepest view that follows touches
// itself (touchBegan, then touchEnded: a rich-text span reports here) or has a tap recogniser handles
// it first, and then the row or item is selected.

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/base/NotificationCenter.h"
#include "platform/ui/View.h"

namespace ui {

inline constexpr const char* kKeyboardWillShow = "ui.KeyboardWillShow";
inline constexpr const char* kKeyboardWillHide = "ui.KeyboardWillHide";
inline constexpr const char* kKeyboardFrameBeginKey = "frameBegin";
inline constexpr const char* kKeyboardFrameEndKey = "frameEnd";
inline constexpr const char* kKeyboardAnimationDurationKey = "duration";
inline constexpr const char* kKeyboardAnimationCurveKey = "curve";

inline constexpr double kKeyboardHeight = 216;
inline constexpr double kKeyboardAnimationDuration = 0.25;
inline constexpr int kKeyboardAnimationCurve = 7;

// The keyboard notification's userInfo, read back.
struct KeyboardInfo {
  Rect frameBegin;
  Rect frameEnd;
  double duration = 0;
  int curve = 0;
  static KeyboardInfo from(const base::Notification& n);
  static KeyboardInfo from(const nlohmann::json& userInfo);
};
nlohmann::json rectToJson(const Rect& r);
Rect rectFromJson(const nlohmann::json& j);  // zero rect for anything that is not such an object

class Responder {
 public:
  virtual ~Responder() = default;

  // The view that is this responder.
  virtual View& responderView() = 0;

  virtual bool canBecomeFirstResponder() const { return false; }
  // Takes the keyboard: asks this responder, then the current one may refuse to give it up.
  virtual bool becomeFirstResponder();
  // Gives the keyboard up (true when this responder is not, or no longer, first responder).
  virtual bool resignFirstResponder();
  bool isFirstResponder() const;

  // The current first responder, or nullptr.
  static Responder* current();
  // The keyboard's frame while it is up; an empty rect when it is down.
  static Rect keyboardFrame();
  static bool isKeyboardVisible() { return !keyboardFrame().isEmpty(); }

  // Touches for views that follow a finger (points in the view's own coordinates).
  virtual bool handlesTouches() const { return false; }
  // A view that follows a finger live (a keyboard's key grid): the shell gives it touchBegan when the
  // finger lands, touchMoved while nothing scrolls, then touchEnded or touchCancelled, in place of the
  // tap that others get when the finger lifts.
  virtual bool followsLiveTouches() const { return false; }
  virtual void touchBegan(Point) {}
  virtual void touchMoved(Point) {}
  virtual void touchEnded(Point) {}
  virtual void touchCancelled() {}

 protected:
  // Asked before taking / giving up the keyboard; told after.
  virtual bool responderShouldBegin() { return true; }
  virtual void responderDidBegin() {}
  virtual bool responderShouldEnd() { return true; }
  virtual void responderDidEnd() {}
  // The height of the keyboard this responder brings up (0: none).
  virtual double keyboardHeight() const { return 0; }
  // Posts keyboard will-show again for a changed keyboard (first responder only).
  void keyboardDidChange();

 private:
  std::shared_ptr<Responder> handle();
};

// Resigns the first responder when it is `root` or inside it. True when no responder inside `root`
// holds the keyboard afterwards.
bool endEditing(View& root);

// A user's tap at `p` (in `root`'s coordinates) delivered to the views under it, up to `root`, in the
// touch order above. Returns true when a control consumed it.
bool deliverTap(View& root, Point p);

}  // namespace ui
