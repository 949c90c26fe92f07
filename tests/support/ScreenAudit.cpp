#include "support/ScreenAudit.h"

#include <cmath>

#include "platform/text/TextLayout.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Control.h"
#include "platform/ui/Picker.h"
#include "platform/ui/Responder.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"

namespace testsupport {

namespace {

using ui::EventGenerator;
using ui::Rect;
using ui::View;

constexpr double kSlack = 0.5;

bool holds(const Rect& outer, const Rect& inner) {
  return inner.minX() >= outer.minX() - kSlack && inner.minY() >= outer.minY() - kSlack &&
         inner.maxX() <= outer.maxX() + kSlack && inner.maxY() <= outer.maxY() + kSlack;
}

bool isRow(const View* v) {
  return dynamic_cast<const ui::TableViewCell*>(v) || dynamic_cast<const ui::CollectionViewCell*>(v);
}

// A control a person is meant to touch: enabled, and nothing on its way up turns touches off.
bool isTouchableControl(View* v, View* root) {
  auto* c = dynamic_cast<ui::Control*>(v);
  if (!c || !c->isEnabled()) return false;
  for (View* a = v; a && a != root; a = a->superview()) {
    if (!a->userInteractionEnabled()) return false;
    if (auto* ac = dynamic_cast<ui::Control*>(a); ac && !ac->isEnabled()) return false;
  }
  return true;
}

// A row that shows its actions: its content has slid aside to show them.
bool isOpenRow(View* v) {
  auto* cell = dynamic_cast<ui::TableViewCell*>(v);
  if (!cell) return false;
  for (View* a = cell->superview(); a; a = a->superview()) {
    if (auto* t = dynamic_cast<ui::TableView*>(a)) {
      const auto open = t->rowWithOpenActions();
      return open && t->indexPathForCell(cell) == open;
    }
  }
  return false;
}

// Inside each parent up to the scroll view it scrolls in (whose content may run past its edges) or
// the picker wheel it turns in, and inside the window when nothing scrolls it. The content of a row
// that shows its actions has slid aside, out of the row.
void checkContainment(View* v, View* root, std::vector<std::string>& faults) {
  const Rect r = v->convertRectToView(v->bounds(), root);
  for (View* a = v->superview(); a && a != root; a = a->superview())
    if (dynamic_cast<ui::PickerView*>(a)) return;
  for (View* a = v->superview(); a && a != root; a = a->superview()) {
    if (dynamic_cast<ui::ScrollView*>(a) || isOpenRow(a)) return;
    if (!holds(a->convertRectToView(a->bounds(), root), r)) {
      faults.push_back(EventGenerator::describe(v) + " runs out of its parent " +
                       EventGenerator::describe(a));
      return;
    }
  }
  if (!holds(root->bounds(), r)) faults.push_back(EventGenerator::describe(v) + " runs out of the window");
}

bool truncates(ui::LineBreakMode m) {
  return m == ui::LineBreakMode::TruncateTail || m == ui::LineBreakMode::TruncateHead ||
         m == ui::LineBreakMode::TruncateMiddle;
}

void checkLabel(ui::Label& l, std::vector<std::string>& faults) {
  const Rect b = l.bounds();
  const int lines = l.numberOfLines();
  if (lines == 1) {
    const double need = text::measureWidth(l.text(), l.font());
    if (!truncates(l.lineBreakMode()) && need > b.width() + kSlack)
      faults.push_back(EventGenerator::describe(&l) + " cuts its text without \"…\" (needs " +
                       std::to_string(static_cast<int>(std::ceil(need))) + " points of width)");
    return;
  }
  // Unlimited or wrapping without an ellipsis: every line must show.
  if (lines > 0 && truncates(l.lineBreakMode())) return;
  const auto need = l.sizeThatFits({b.width(), 0});
  if (need.height > b.height() + kSlack)
    faults.push_back(EventGenerator::describe(&l) + " shows only part of its text (needs " +
                     std::to_string(static_cast<int>(std::ceil(need.height))) + " points of height)");
}

void checkRows(View& list, std::vector<View*> rows, std::vector<std::string>& faults) {
  for (size_t i = 0; i < rows.size(); ++i) {
    for (size_t j = i + 1; j < rows.size(); ++j) {
      const Rect a = rows[i]->frame(), b = rows[j]->frame();
      const Rect both = a.intersection(b);
      if (both.width() > kSlack && both.height() > kSlack)
        faults.push_back("rows " + EventGenerator::describe(rows[i]) + " and " +
                         EventGenerator::describe(rows[j]) + " of " + EventGenerator::describe(&list) +
                         " overlap");
    }
  }
}

// A view under another is no fault when a person can get at it or is not meant to: content of a
// list under something that floats over the list (a bar, a button, a sheet) scrolls out from under
// it; and under a layer over the whole window (the dimming cover of a sheet, a search mask, an open
// drawer) nothing is meant to be touched, except the input a person is typing in and the controls
// beside it.
bool expectedCover(View& v, View* root, const Rect& visible) {
  View* hit = root->hitTest({visible.midX(), visible.midY()});
  if (!hit) return false;
  auto* responder = ui::Responder::current();
  View* typing = responder ? responder->responderView().superview() : nullptr;
  const bool typedIn = typing && (&v == typing || v.isDescendantOf(typing));
  // The layer may be the touched view or one that holds it (a sheet's buttons on its dimming, the
  // end of a clip with its choices), and may lie inside the list it covers.
  // A list is no such layer: what lies under a list is a fault of the page.
  for (View* c = hit; c && c != root; c = c->superview()) {
    if (&v == c || v.isDescendantOf(c)) break;
    if (dynamic_cast<ui::ScrollView*>(c)) continue;
    if (holds(c->convertRectToView(c->bounds(), root), root->bounds())) return !typedIn;
  }
  for (View* a = v.superview(); a && a != root; a = a->superview()) {
    if (dynamic_cast<ui::ScrollView*>(a)) return !hit->isDescendantOf(a);
  }
  return false;
}

}  // namespace

std::vector<std::string> auditScreen(ui::EventGenerator& touch) {
  std::vector<std::string> faults;
  auto root = touch.root();
  if (!root) return {"no window"};
  root->layoutIfNeeded();
  const Rect keyboard = ui::Responder::keyboardFrame();
  for (View* v : root->descendants<View>()) {
    if (!v->isVisibleOnScreen() || v->bounds().isEmpty()) continue;
    if (auto* t = dynamic_cast<ui::TableView*>(v)) {
      std::vector<View*> rows;
      for (auto& c : t->visibleCells())
        if (c->isVisibleOnScreen()) rows.push_back(c.get());
      checkRows(*t, rows, faults);
    } else if (auto* cv = dynamic_cast<ui::CollectionView*>(v)) {
      std::vector<View*> rows;
      for (auto& c : cv->visibleCells())
        if (c->isVisibleOnScreen()) rows.push_back(c.get());
      checkRows(*cv, rows, faults);
    }
    const bool row = isRow(v);
    const bool control = !row && isTouchableControl(v, root.get());
    auto* label = dynamic_cast<ui::Label*>(v);
    if (label && label->text().empty()) label = nullptr;
    if (!row && !control && !label) continue;
    if (!row) checkContainment(v, root.get(), faults);
    if (label) checkLabel(*label, faults);
    if (row || control) {
      const Rect visible = touch.visibleRect(*v);
      // Scrolled away, or wholly under the keyboard: nobody can see it to touch it.
      if (visible.isEmpty() || (!keyboard.isEmpty() && holds(keyboard, visible))) continue;
      if (auto reached = touch.reach(*v); !reached && !expectedCover(*v, root.get(), visible))
        faults.push_back(reached.message);
    }
  }
  return faults;
}

}  // namespace testsupport
