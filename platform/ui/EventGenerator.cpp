#include "platform/ui/EventGenerator.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include "platform/base/RunLoop.h"
#include "platform/ui/Control.h"
#include "platform/ui/Responder.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

std::string rectText(const Rect& r) {
  return "(" + num(r.x()) + "," + num(r.y()) + " " + num(r.width()) + "x" + num(r.height()) + ")";
}

std::string pointText(Point p) {
  return "(" + num(p.x) + "," + num(p.y) + ")";
}

std::string demangle(const char* name) {
  int status = 0;
  char* out = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string s = status == 0 && out ? out : name;
  std::free(out);
  return s;
}

}  // namespace

EventGenerator::EventGenerator(std::weak_ptr<View> root)
    : fixedRoot_(std::move(root)), keyWindow_(fixedRoot_.expired()), dispatcher_(fixedRoot_) {}

std::shared_ptr<View> EventGenerator::root() const {
  if (keyWindow_) return Application::shared().keyWindowRef();
  return fixedRoot_.lock();
}

void EventGenerator::sync() {
  dispatcher_.setRoot(root());
}

std::string EventGenerator::className(const View* v) {
  return v ? demangle(typeid(*v).name()) : "nothing";
}

std::string EventGenerator::describe(const View* v) {
  if (!v) return "nothing";
  std::string s = className(v);
  if (!v->accessibilityIdentifier().empty()) s += " '" + v->accessibilityIdentifier() + "'";
  if (auto* b = dynamic_cast<const Button*>(v); b && !b->currentTitle().empty())
    s += " \"" + b->currentTitle() + "\"";
  if (auto* l = dynamic_cast<const Label*>(v); l && !l->text().empty()) s += " \"" + l->text() + "\"";
  if (v->tag() != 0) s += " tag " + std::to_string(v->tag());
  s += " " + rectText(v->convertRectToView(v->bounds(), nullptr));
  if (auto* vc = v->enclosingViewController()) s += " in " + demangle(typeid(*vc).name());
  return s;
}

Rect EventGenerator::visibleRect(const View& v) {
  auto r = root();
  if (!r || (&v != r.get() && !v.isDescendantOf(r.get()))) return Rect();
  Rect out = v.convertRectToView(v.bounds(), r.get());
  for (const View* a = v.superview(); a; a = a == r.get() ? nullptr : a->superview())
    out = out.intersection(a->convertRectToView(a->bounds(), r.get()));
  return out.intersection(r->bounds());
}

TouchResult EventGenerator::reach(View& target, Point* at) {
  auto r = root();
  const std::string meant = describe(&target);
  if (!r) return TouchResult::failure("no window to touch " + meant + " in");
  if (&target != r.get() && !target.isDescendantOf(r.get()))
    return TouchResult::failure(meant + " is not in the window");
  for (View* v = &target; v; v = v == r.get() ? nullptr : v->superview()) {
    const std::string who = v == &target ? "it" : describe(v);
    if (v->isHidden()) return TouchResult::failure("cannot tap " + meant + ": " + who + " is hidden");
    if (v->alpha() <= 0.01)
      return TouchResult::failure("cannot tap " + meant + ": " + who + " is transparent");
    if (auto* c = dynamic_cast<Control*>(v); c && !c->isEnabled())
      return TouchResult::failure("cannot tap " + meant + ": " + who + " is disabled");
    if (v != &target && !v->userInteractionEnabled())
      return TouchResult::failure("cannot tap " + meant + ": " + who + " takes no touches");
  }
  if (target.bounds().isEmpty()) return TouchResult::failure("cannot tap " + meant + ": it has no size");
  Rect visible = visibleRect(target);
  if (visible.isEmpty())
    return TouchResult::failure("cannot tap " + meant + ": no part of it lies in the window and its parents");
  // The keyboard lies over the key window's lower part.
  const Rect keyboard = Responder::keyboardFrame();
  if (!keyboard.isEmpty() && r.get() == Application::shared().keyWindow()) {
    const Rect under = visible.intersection(keyboard);
    if (!under.isEmpty()) {
      if (under.height() >= visible.height())
        return TouchResult::failure("cannot tap " + meant + ": it is under the keyboard");
      if (under.y() <= visible.y())
        visible = Rect(visible.x(), under.maxY(), visible.width(), visible.maxY() - under.maxY());
      else
        visible = Rect(visible.x(), visible.y(), visible.width(), under.y() - visible.y());
    }
  }
  const Point p{visible.midX(), visible.midY()};
  View* hit = r->hitTest(p);
  bool reached = hit && (hit == &target || hit->isDescendantOf(&target));
  // A view that takes no touches itself (a label, a picture) is tapped through to what holds it.
  if (!reached && hit && !target.userInteractionEnabled() && target.isDescendantOf(hit)) reached = true;
  if (!reached)
    return TouchResult::failure("tap on " + meant + " at " + pointText(p) + " reached " + describe(hit) +
                                " instead");
  if (at) *at = p;
  return TouchResult::success();
}

TouchResult EventGenerator::tap(View& target) {
  sync();
  auto keep = target.weak_from_this().lock();
  Point p;
  auto result = reach(target, &p);
  if (!result) return result;
  dispatcher_.touchBegan(p);
  dispatcher_.touchEnded(p);
  return result;
}

TouchResult EventGenerator::tap(const std::shared_ptr<View>& target) {
  if (!target) return TouchResult::failure("cannot tap a view that does not exist");
  return tap(*target);
}

TouchResult EventGenerator::tapAt(Point p) {
  sync();
  auto r = root();
  if (!r) return TouchResult::failure("no window to tap at " + pointText(p));
  const std::string hit = describe(r->hitTest(p));
  dispatcher_.touchBegan(p);
  dispatcher_.touchEnded(p);
  return TouchResult::success("tapped " + hit + " at " + pointText(p));
}

TouchResult EventGenerator::drag(Point from, Point to, int steps, double stepSeconds) {
  sync();
  if (!root()) return TouchResult::failure("no window to drag in");
  steps = std::max(steps, 1);
  dispatcher_.touchBegan(from);
  for (int i = 1; i <= steps; ++i) {
    base::RunLoop::main().advance(stepSeconds);
    dispatcher_.touchMoved({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
  }
  dispatcher_.touchEnded(to);
  return TouchResult::success();
}

TouchResult EventGenerator::swipeBack() {
  sync();
  auto r = root();
  auto* window = dynamic_cast<Window*>(r.get());
  if (!window) return TouchResult::failure("no window to swipe back in");
  ViewController* before = window->topViewController();
  const Rect b = window->bounds();
  drag({2, b.height() / 2}, {b.width() * 0.6, b.height() / 2 + 4}, 10);
  if (window->topViewController() == before)
    return TouchResult::failure("a swipe from the left edge went back nowhere (" +
                                (before ? demangle(typeid(*before).name()) : std::string("no screen")) +
                                " stays on top)");
  return TouchResult::success();
}

TouchResult EventGenerator::typeText(std::string_view text) {
  auto* input = dynamic_cast<TextInput*>(Responder::current());
  if (!input)
    return TouchResult::failure("no text input has the keyboard to type \"" + std::string(text) + "\" into");
  auto keep = input->responderView().weak_from_this().lock();
  std::string run;
  auto flush = [&] {
    if (!run.empty()) input->insertText(run);
    run.clear();
  };
  for (char c : text) {
    if (c != '\n' && c != '\b') {
      run += c;
      continue;
    }
    flush();
    if (c == '\b') {
      input->deleteBackward();
    } else if (auto* f = dynamic_cast<TextField*>(input)) {
      f->pressReturn();
    } else if (auto* t = dynamic_cast<TextView*>(input)) {
      t->pressReturn();
    }
    // Return may hand the keyboard on (the next field) or put it away.
    input = dynamic_cast<TextInput*>(Responder::current());
    if (!input) {
      if (&c != &text.back()) return TouchResult::failure("the keyboard went away before all was typed");
      return TouchResult::success();
    }
    keep = input->responderView().weak_from_this().lock();
  }
  flush();
  return TouchResult::success();
}

}  // namespace ui
