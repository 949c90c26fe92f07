/*
 * Drives a view tree the way a person would, for tests. It works out where a tap would land and
 * checks that the view is showing, enabled, not under the keyboard and actually hit. Only then
 * does it feed touches to the dispatcher, and it returns a TouchResult whose message names the
 * views involved. Every gesture starts with sync(), which points the dispatcher at the current
 * root and lays it out. Drags advance the main run loop between moves so that time passes for
 * recognisers and scrolling. press, move and lift share the held finger's state and must come in
 * that order. The row, item and wheel helpers first bring their target into view with
 * scrollToShow, then touch it at a point no inner control claims.
 */
#include "platform/ui/EventGenerator.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>
#include <typeinfo>

#include "platform/base/RunLoop.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Control.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/Picker.h"
#include "platform/ui/Responder.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

std::string num(double v) {
  char buf[32];
  // %g gives at most six significant digits and no trailing zeros: 12.5 prints "12.5" and 100.0
  // prints "100".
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
  // The demangler allocates its result with malloc. If it fails, the mangled name is kept.
  char* out = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string s = status == 0 && out ? out : name;
  std::free(out);
  return s;
}

}  // namespace

EventGenerator::EventGenerator(std::weak_ptr<View> root)
    : fixedRoot_(std::move(root)), keyWindow_(fixedRoot_.expired()), dispatcher_(fixedRoot_) {}

std::shared_ptr<View> EventGenerator::root() const {
  // The key window is read on every call, so a new key window is picked up without rebuilding the
  // generator.
  if (keyWindow_) return Application::shared().keyWindowRef();
  return fixedRoot_.lock();
}

void EventGenerator::sync() {
  auto r = root();
  // The dispatcher is re-rooted before each gesture because the key window may have changed.
  dispatcher_.setRoot(r);
  // The window lays itself out before it draws: a touch lands on what a person sees.
  if (r) r->layoutIfNeeded();
}

std::string EventGenerator::className(const View* v) {
  // typeid on the dereferenced pointer names the dynamic type, for example a Button seen through a
  // View*.
  return v ? demangle(typeid(*v).name()) : "nothing";
}

// Builds a description such as: Button 'save' "Save" tag 3 (20,40 100x44), followed by "in" and
// the enclosing view controller's class.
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
  // A view outside the root's tree counts as not visible at all.
  if (!r || (&v != r.get() && !v.isDescendantOf(r.get()))) return Rect();
  Rect out = v.convertRectToView(v.bounds(), r.get());
  // Every ancestor up to the root clips the rect, and then the root's own bounds do.
  for (const View* a = v.superview(); a; a = a == r.get() ? nullptr : a->superview())
    out = out.intersection(a->convertRectToView(a->bounds(), r.get()));
  return out.intersection(r->bounds());
}

TouchResult EventGenerator::reach(View& target, Point* at) {
  auto r = root();
  if (r) r->layoutIfNeeded();
  const std::string meant = describe(&target);
  if (!r) return TouchResult::failure("no window to touch " + meant + " in");
  if (&target != r.get() && !target.isDescendantOf(r.get()))
    return TouchResult::failure(meant + " is not in the window");
  // The walk from the target to the root fails at the first view that is hidden, has alpha 0.01 or
  // less, is disabled or refuses touches. The target itself may refuse touches, because it can be
  // tapped through the view that holds it.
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
  // The keyboard covers only the key window, so a fixed root that is not the key window ignores
  // it.
  if (!keyboard.isEmpty() && r.get() == Application::shared().keyWindow()) {
    const Rect under = visible.intersection(keyboard);
    if (!under.isEmpty()) {
      if (under.height() >= visible.height())
        return TouchResult::failure("cannot tap " + meant + ": it is under the keyboard");
      // For example, if the view is visible from y 500 to 600 and the keyboard starts at 550, the
      // part from 500 to 550 stays and the tap lands at 525.
      if (under.y() <= visible.y())
        visible = Rect(visible.x(), under.maxY(), visible.width(), visible.maxY() - under.maxY());
      else
        visible = Rect(visible.x(), visible.y(), visible.width(), under.y() - visible.y());
    }
  }
  // The tap goes to the centre of what remains visible.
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
  // Holds the target alive through the touch, since its action may remove it from the tree.
  auto keep = target.weak_from_this().lock();
  Point p;
  auto result = reach(target, &p);
  if (!result) return result;
  // The touch begins and ends at one point, with no run-loop time in between.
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
  // What lies under the point is described before the touch, which may change the tree.
  const std::string hit = describe(r->hitTest(p));
  dispatcher_.touchBegan(p);
  dispatcher_.touchEnded(p);
  return TouchResult::success("tapped " + hit + " at " + pointText(p));
}

TouchResult EventGenerator::drag(Point from, Point to, int steps, double stepSeconds) {
  sync();
  if (!root()) return TouchResult::failure("no window to drag in");
  // At least one move is sent. For example, from (0,0) to (100,0) in 4 steps, the finger moves to
  // x = 25, 50, 75 and 100.
  steps = std::max(steps, 1);
  dispatcher_.touchBegan(from);
  for (int i = 1; i <= steps; ++i) {
    // Time passes before each move, so the whole drag lasts steps * stepSeconds.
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
  // The drag starts 2 points from the left edge and ends at 60% of the width, 4 points lower, in
  // 10 steps.
  drag({2, b.height() / 2}, {b.width() * 0.6, b.height() / 2 + 4}, 10);
  // The swipe counts as a success only if the top view controller changed.
  if (window->topViewController() == before)
    return TouchResult::failure("a swipe from the left edge went back nowhere (" +
                                (before ? demangle(typeid(*before).name()) : std::string("no screen")) +
                                " stays on top)");
  return TouchResult::success();
}

TouchResult EventGenerator::typeText(std::string_view text) {
  // Types into whichever responder holds the keyboard now, not into a chosen view.
  auto* input = dynamic_cast<TextInput*>(Responder::current());
  if (!input)
    return TouchResult::failure("no text input has the keyboard to type \"" + std::string(text) + "\" into");
  auto keep = input->responderView().weak_from_this().lock();
  std::string run;
  auto flush = [&] {
    if (!run.empty()) input->insertText(run);
    run.clear();
  };
  // Plain characters gather into runs that are inserted at once. '\n' presses return and '\b'
  // deletes backward, each after the run so far is flushed.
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
    // Return may end editing, so the current responder is read again before more text goes in.
    if (!input) {
      if (&c != &text.back()) return TouchResult::failure("the keyboard went away before all was typed");
      return TouchResult::success();
    }
    // The new input's view is held alive in turn.
    keep = input->responderView().weak_from_this().lock();
  }
  // Inserts the run left after the last return or delete.
  flush();
  return TouchResult::success();
}

}  // namespace ui

// ---- rows, wheels, panels and held fingers ----

namespace ui {

namespace {

// One frame at 60 frames per second.
constexpr double kFrame = 1.0 / 60;

// A view on the way from a hit view up to what was meant that would take a tap for itself.
bool takesTapItself(View& v) {
  // An enabled control, a responder that handles touches or can take focus, or an enabled tap
  // recogniser each claim the tap for itself.
  if (auto* c = dynamic_cast<Control*>(&v); c && c->isEnabled()) return true;
  if (auto* r = dynamic_cast<Responder*>(&v);
      r && (r->handlesTouches() || r->followsLiveTouches() || r->canBecomeFirstResponder()))
    return true;
  for (auto& g : v.gestureRecognizers()) {
    if (g->isEnabled() && dynamic_cast<TapGestureRecognizer*>(g.get())) return true;
  }
  return false;
}

}  // namespace

Point EventGenerator::pointIn(const View& v, Point local) {
  auto r = root();
  // Converts a point in the view's own coordinates into the root's coordinates.
  return v.convertPointToView(local, r.get());
}

Rect EventGenerator::uncoveredRect(const View& v) {
  Rect visible = visibleRect(v);
  auto r = root();
  const Rect keyboard = Responder::keyboardFrame();
  // Applies the same keyboard trimming as reach, without failing. An empty rect means nothing can
  // be seen.
  if (visible.isEmpty() || keyboard.isEmpty() || r.get() != Application::shared().keyWindow()) return visible;
  const Rect under = visible.intersection(keyboard);
  if (under.isEmpty()) return visible;
  // The view lies wholly under the keyboard.
  if (under.height() >= visible.height()) return Rect();
  if (under.y() <= visible.y())
    return Rect(visible.x(), under.maxY(), visible.width(), visible.maxY() - under.maxY());
  return Rect(visible.x(), visible.y(), visible.width(), under.y() - visible.y());
}

bool EventGenerator::plainPoint(View& target, Point prefer, Point* at) {
  auto r = root();
  const Rect seen = uncoveredRect(target);
  if (!r || seen.isEmpty()) return false;
  std::vector<Point> points;
  // 9 columns by 7 rows of cell centres, plus the centre itself, give 64 candidates.
  constexpr int kCols = 9, kRows = 7;
  for (int i = 0; i < kCols; ++i)
    for (int j = 0; j < kRows; ++j)
      points.push_back({seen.x() + seen.width() * (i + 0.5) / kCols, seen.y() + seen.height() * (j + 0.5) / kRows});
  points.push_back({seen.midX(), seen.midY()});
  // Candidates nearest the preferred point are tried first. Stable sorting keeps grid order among
  // equal distances.
  std::stable_sort(points.begin(), points.end(), [&](Point a, Point b) {
    return std::hypot(a.x - prefer.x, a.y - prefer.y) < std::hypot(b.x - prefer.x, b.y - prefer.y);
  });
  for (Point p : points) {
    View* hit = r->hitTest(p);
    // The point must hit the target or something inside it.
    if (!hit || (hit != &target && !hit->isDescendantOf(&target))) continue;
    bool plain = true;
    // Every view from the hit view up to the target must leave the tap alone, so a cell is touched
    // away from its own buttons and switches.
    for (View* v = hit; v && plain; v = v == &target ? nullptr : v->superview()) plain = !takesTapItself(*v);
    if (!plain) continue;
    *at = p;
    return true;
  }
  return false;
}

TouchResult EventGenerator::drag(View& on, Point by, int steps, double stepSeconds) {
  sync();
  auto keep = on.weak_from_this().lock();
  Point p;
  // The drag starts where a tap on the view would land.
  if (auto reached = reach(on, &p); !reached) return reached;
  return drag(p, {p.x + by.x, p.y + by.y}, steps, stepSeconds);
}

TouchResult EventGenerator::press(View& on, Point local) {
  sync();
  auto r = root();
  if (!r) return TouchResult::failure("no window to press " + describe(&on) + " in");
  // Only one finger can be held down at a time.
  if (fingerDown_) return TouchResult::failure("a finger is down already: lift it first");
  const Point p = pointIn(on, local);
  View* hit = r->hitTest(p);
  // Unlike reach, only the hit test is checked here. Hidden, disabled or keyboard-covered
  // ancestors are not looked for.
  const bool reached = hit && (hit == &on || hit->isDescendantOf(&on) ||
                               (!on.userInteractionEnabled() && on.isDescendantOf(hit)));
  if (!reached)
    return TouchResult::failure("press on " + describe(&on) + " at " + pointText(p) + " reached " +
                                describe(hit) + " instead");
  fingerDown_ = true;
  // The point is remembered so that lift ends the touch where the finger last was.
  finger_ = p;
  dispatcher_.touchBegan(p);
  return TouchResult::success();
}

TouchResult EventGenerator::move(Point to) {
  // Moves are sent without a hit check; the touch stays with whatever it began on.
  if (!fingerDown_) return TouchResult::failure("no finger is down to move");
  sync();
  finger_ = to;
  dispatcher_.touchMoved(to);
  return TouchResult::success();
}

TouchResult EventGenerator::lift() {
  if (!fingerDown_) return TouchResult::failure("no finger is down to lift");
  sync();
  fingerDown_ = false;
  // The touch ends at the last pressed or moved point.
  dispatcher_.touchEnded(finger_);
  return TouchResult::success();
}

TouchResult EventGenerator::scrollToShow(ScrollView& scroll, Rect rect) {
  sync();
  auto r = root();
  const std::string meant = describe(&scroll);
  if (!r) return TouchResult::failure("no window to scroll " + meant + " in");
  auto keep = scroll.weak_from_this().lock();
  // How far the offset moves on one axis so that [lo, hi] lies in [vlo, vhi]; what does not fit
  // shows its start.
  auto need = [](double lo, double hi, double vlo, double vhi) {
    // For example, lo 100 and hi 140 in a view spanning 0 to 120 gives 20. Something larger than
    // the view stays put if its start lies in the first half; otherwise its start moves to the
    // view's start.
    if (hi - lo > vhi - vlo) return lo >= vlo && lo < (vlo + vhi) / 2 ? 0.0 : lo - vlo;
    if (lo < vlo) return lo - vlo;
    if (hi > vhi) return hi - vhi;
    return 0.0;
  };
  // At most 60 drags are made. Each round measures again after layout, because scrolling changes
  // what is visible.
  for (int round = 0; round < 60; ++round) {
    r->layoutIfNeeded();
    const Rect seen = uncoveredRect(scroll);
    if (seen.isEmpty()) return TouchResult::failure("cannot scroll " + meant + ": no part of it can be seen");
    const Point a = scroll.convertPointFromView({seen.minX(), seen.minY()}, r.get());
    const Point b = scroll.convertPointFromView({seen.maxX(), seen.maxY()}, r.get());
    // The uncovered part is expressed in the scroll view's own coordinates so it can be compared
    // directly with the content rect.
    const Rect inside(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
    double dx = need(rect.minX(), rect.maxX(), inside.minX(), inside.maxX());
    double dy = need(rect.minY(), rect.maxY(), inside.minY(), inside.maxY());
    // Within half a point on both axes counts as shown.
    if (std::fabs(dx) < 0.5 && std::fabs(dy) < 0.5) return TouchResult::success();
    const Point from = scroll.contentOffset(), lo = scroll.minimumContentOffset(),
                hi = scroll.maximumContentOffset();
    // The wanted offset is clamped to the scroll range; a maximum below the minimum is treated as
    // no range.
    dx = std::clamp(from.x + dx, lo.x, std::max(lo.x, hi.x)) - from.x;
    dy = std::clamp(from.y + dy, lo.y, std::max(lo.y, hi.y)) - from.y;
    // There is nothing left to scroll on either axis, although the rect is not yet shown.
    if (std::fabs(dx) < 0.5 && std::fabs(dy) < 0.5)
      return TouchResult::failure("cannot scroll " + meant + " to show " + rectText(rect) + ": it scrolls no further");
    // One drag moves at most most of what can be seen; the finger moves against the content.
    dx = std::clamp(dx, -seen.width() * 0.7, seen.width() * 0.7);
    dy = std::clamp(dy, -seen.height() * 0.7, seen.height() * 0.7);
    // A start where the drag goes to this scroll view, not to a recogniser or a wheel inside it.
    std::optional<Point> start;
    for (int i = 0; i < 5 && !start; ++i) {
      for (int j = 0; j < 5 && !start; ++j) {
        // Candidates start at the centre shifted by half the move, which keeps the path centred.
        // They then try offsets of 0, +1/6, -1/6 and +2/6 of the size on each axis.
        const Point p{seen.midX() + dx / 2 + seen.width() * (i % 2 ? -1 : 1) * (i / 2) / 6,
                      seen.midY() + dy / 2 + seen.height() * (j % 2 ? -1 : 1) * (j / 2) / 6};
        bool ok = false;
        // Walking up from the hit view, a picker or a view with an enabled pan recogniser met
        // before the scroll view would take the drag, so that point is rejected.
        for (View* v = r->hitTest(p); v; v = v == r.get() ? nullptr : v->superview()) {
          if (v == &scroll) {
            ok = true;
            break;
          }
          if (dynamic_cast<PickerView*>(v)) break;
          bool pan = false;
          for (auto& g : v->gestureRecognizers())
            pan = pan || (g->isEnabled() && dynamic_cast<PanGestureRecognizer*>(g.get()));
          if (pan) break;
        }
        if (ok) start = p;
      }
    }
    if (!start) return TouchResult::failure("cannot scroll " + meant + ": no place in it takes a drag");
    // The finger moves against the offset change: to raise the offset by dy, it moves by -dy.
    const Point to{start->x - dx, start->y - dy};
    dispatcher_.touchBegan(*start);
    constexpr int kSteps = 10;
    for (int i = 1; i <= kSteps; ++i) {
      base::RunLoop::main().advance(kFrame);
      dispatcher_.touchMoved({start->x - dx * i / kSteps, start->y - dy * i / kSteps});
    }
    // Held still before lifting: the list keeps no speed and stops where the finger left it.
    base::RunLoop::main().advance(0.2);
    dispatcher_.touchEnded(to);
    // Up to 180 frames (three seconds) let any deceleration or bounce finish before the offset is
    // measured.
    for (int i = 0; i < 180 && dispatcher_.isAnimating(); ++i) base::RunLoop::main().advance(kFrame);
    const Point now = scroll.contentOffset();
    // An offset still within half a point of where it started means the scroll view did not
    // respond.
    if (std::fabs(now.x - from.x) < 0.5 && std::fabs(now.y - from.y) < 0.5)
      return TouchResult::failure("a drag on " + meant + " did not scroll it");
  }
  return TouchResult::failure("cannot bring " + rectText(rect) + " of " + meant + " into view");
}

TouchResult EventGenerator::tapCell(ScrollView& list, const std::function<View*()>& cellNow, Rect contentRect,
                                    const std::string& meant) {
  auto keep = list.weak_from_this().lock();
  if (auto shown = scrollToShow(list, contentRect); !shown)
    return TouchResult::failure("cannot bring " + meant + " into view: " + shown.message);
  sync();
  // The cell is looked up only after scrolling, once it is laid out on screen.
  View* cell = cellNow();
  if (!cell) return TouchResult::failure(meant + " has no cell on screen");
  auto keepCell = cell->weak_from_this().lock();
  // reach's checks still apply to the cell, but the tap itself goes to a plain point within it.
  if (auto reached = reach(*cell); !reached) return reached;
  Point p;
  const Rect seen = uncoveredRect(*cell);
  if (!plainPoint(*cell, {seen.midX(), seen.midY()}, &p))
    return TouchResult::failure("cannot tap " + describe(cell) + ": every part of it a touch reaches is a control of its own");
  dispatcher_.touchBegan(p);
  dispatcher_.touchEnded(p);
  return TouchResult::success();
}

TouchResult EventGenerator::tapRow(TableView& table, const IndexPath& ip) {
  sync();
  const std::string meant = "row " + std::to_string(ip.section) + "." + std::to_string(ip.row) + " of " + describe(&table);
  // Out-of-range sections or rows fail before any scrolling.
  if (ip.section < 0 || ip.section >= table.numberOfSections() || ip.row < 0 ||
      ip.row >= table.numberOfRowsInSection(ip.section))
    return TouchResult::failure("there is no " + meant);
  return tapCell(table, [&] { return static_cast<View*>(table.cellForRowAtIndexPath(ip).get()); },
                 table.rectForRowAtIndexPath(ip), meant);
}

TouchResult EventGenerator::tapItem(CollectionView& collection, const IndexPath& ip) {
  sync();
  const std::string meant =
      "item " + std::to_string(ip.section) + "." + std::to_string(ip.item()) + " of " + describe(&collection);
  // A missing set of layout attributes means the collection has no such item.
  auto attributes = collection.layoutAttributesForItemAtIndexPath(ip);
  if (!attributes) return TouchResult::failure("there is no " + meant);
  return tapCell(collection, [&] { return static_cast<View*>(collection.cellForItemAtIndexPath(ip).get()); },
                 attributes->frame, meant);
}

TouchResult EventGenerator::swipeRow(TableView& table, const IndexPath& ip) {
  sync();
  const std::string meant = "row " + std::to_string(ip.section) + "." + std::to_string(ip.row) + " of " + describe(&table);
  if (ip.section < 0 || ip.section >= table.numberOfSections() || ip.row < 0 ||
      ip.row >= table.numberOfRowsInSection(ip.section))
    return TouchResult::failure("there is no " + meant);
  auto keep = table.weak_from_this().lock();
  if (auto shown = scrollToShow(table, table.rectForRowAtIndexPath(ip)); !shown)
    return TouchResult::failure("cannot bring " + meant + " into view: " + shown.message);
  sync();
  auto cell = table.cellForRowAtIndexPath(ip);
  if (!cell) return TouchResult::failure(meant + " has no cell on screen");
  const Rect seen = uncoveredRect(*cell);
  Point p;
  // Prefers a point 16 points in from the cell's right edge, where a leftward swipe starts.
  if (!plainPoint(*cell, {seen.maxX() - 16, seen.midY()}, &p))
    return TouchResult::failure("cannot swipe " + describe(cell.get()) + ": no part of it a touch reaches is free of its controls");
  // For example, a 320-point-wide row is swiped 192 points left; narrower rows are still swiped at
  // least 120.
  const double length = std::max(120.0, seen.width() * 0.6);
  return drag(p, {p.x - length, p.y});
}

TouchResult EventGenerator::turnWheel(PickerView& picker, int component, int row) {
  sync();
  auto keep = picker.weak_from_this().lock();
  const std::string meant = "wheel " + std::to_string(component) + " of " + describe(&picker);
  if (component < 0 || component >= picker.numberOfComponents())
    return TouchResult::failure("there is no " + meant);
  if (row < 0 || row >= picker.numberOfRowsInComponent(component))
    return TouchResult::failure(meant + " has no row " + std::to_string(row));
  const int selected = picker.selectedRowInComponent(component);
  // When the wheel is already on the row, nothing is touched.
  if (selected == row) return TouchResult::success();
  auto views = picker.visibleRowViews(component);
  if (views.empty() || !views.front()->superview()) return TouchResult::failure(meant + " shows no rows");
  if (auto reached = reach(picker); !reached) return reached;
  // The wheel is the common superview of the row views.
  View& wheel = *views.front()->superview();
  const double rowHeight = views.front()->frame().height();
  const Rect seen = uncoveredRect(wheel);
  if (seen.isEmpty()) return TouchResult::failure("cannot turn " + meant + ": it cannot be seen");
  // The drag starts at the wheel's horizontal middle and the picker's vertical middle.
  const Point start{seen.midX(), pointIn(picker, {0, picker.bounds().height() / 2}).y};
  if (View* hit = root()->hitTest(start); !hit || (hit != &picker && !hit->isDescendantOf(&picker)))
    return TouchResult::failure("turning " + meant + " at " + pointText(start) + " reached " + describe(hit) +
                                " instead");
  // The finger moves up to bring later rows to the middle.
  const double dy = -(row - selected) * rowHeight;
  // For example, going from row 2 to row 5 with 32-point rows moves the finger up 96 points in
  // clamp(6, 10, 200) = 10 steps.
  drag(start, {start.x, start.y + dy}, std::clamp(std::abs(row - selected) * 2, 10, 200));
  // Success is judged by the selected row after the drag, which must be exactly the requested row.
  if (picker.selectedRowInComponent(component) != row)
    return TouchResult::failure("a drag on " + meant + " turned it to row " +
                                std::to_string(picker.selectedRowInComponent(component)) + ", not " +
                                std::to_string(row));
  return TouchResult::success();
}

TouchResult EventGenerator::tapTitled(std::string_view title) {
  sync();
  auto r = root();
  if (!r) return TouchResult::failure("no window to find \"" + std::string(title) + "\" in");
  std::vector<View*> reachable;
  std::string seen;
  // Collects every button whose title, or label whose text, equals the title and that reach
  // accepts. Each rejection's message is kept for the failure text.
  for (View* v : r->descendants<View>()) {
    auto* b = dynamic_cast<Button*>(v);
    auto* l = dynamic_cast<Label*>(v);
    if (!((b && b->currentTitle() == title) || (l && l->text() == title))) continue;
    // A button's own title label is the button.
    if (l && std::any_of(reachable.begin(), reachable.end(), [&](View* x) { return l->isDescendantOf(x); }))
      continue;
    // reach lays out and checks but sends no touches, so trying every candidate touches nothing.
    if (auto reached = reach(*v); reached) {
      reachable.push_back(v);
    } else {
      seen += "\n  " + reached.message;
    }
  }
  if (reachable.empty())
    return TouchResult::failure("nothing titled \"" + std::string(title) + "\" can be touched" +
                                (seen.empty() ? std::string(": there is none") : ":" + seen));
  // More than one touchable match is reported as an error rather than guessed between.
  if (reachable.size() > 1) {
    std::string all;
    for (View* v : reachable) all += "\n  " + describe(v);
    return TouchResult::failure("several views titled \"" + std::string(title) + "\" can be touched:" + all);
  }
  // The single match is tapped through tap, which runs the full checks again.
  return tap(*reachable.front());
}

}  // namespace ui
