#include "platform/ui/Control.h"

namespace ui {

void Control::sendActions(ControlEvent e) {
  auto it = actions_.find(e);
  if (it == actions_.end()) return;
  auto keep = shared_from_this();
  auto copy = it->second;  // an action may change the targets
  for (auto& a : copy) (*a)(*this);
}

unsigned Control::state() const {
  unsigned s = StateNormal;
  if (highlighted_) s |= StateHighlighted;
  if (!enabled_) s |= StateDisabled;
  if (selected_) s |= StateSelected;
  return s;
}

View* Control::hitTest(Point p) {
  if (!enabled_) return nullptr;
  return View::hitTest(p);
}

template <class M>
auto Button::lookup(const M& m, unsigned state) -> typename M::mapped_type {
  if (auto it = m.find(state); it != m.end()) return it->second;
  // Selected+highlighted falls back to selected, then to normal.
  if (state & StateSelected) {
    if (auto it = m.find(StateSelected); it != m.end()) return it->second;
  }
  if (state & StateDisabled) {
    if (auto it = m.find(StateDisabled); it != m.end()) return it->second;
  }
  if (auto it = m.find(StateNormal); it != m.end()) return it->second;
  return {};
}

std::string Button::titleForState(unsigned state) const { return lookup(titles_, state); }
gfx::ImageRef Button::imageForState(unsigned state) const { return lookup(images_, state); }
gfx::ImageRef Button::currentBackgroundImage() const { return lookup(backgrounds_, state()); }
Color Button::currentTitleColor() const {
  if (titleColors_.empty()) return Color::whiteColor();
  return lookup(titleColors_, state());
}

}  // namespace ui
