/*
 * Keeps the installed drawer maker in a function-local static; make() builds through it, or
 * returns nullptr while none is installed.
 */
#include "src/common/SideDrawer.h"

namespace velmor {

namespace {
SideDrawer::Maker& maker() {
  static SideDrawer::Maker m;
  return m;
}
}  // namespace

void SideDrawer::setMaker(Maker m) {
  maker() = std::move(m);
}

std::shared_ptr<SideDrawer> SideDrawer::make(const std::shared_ptr<ui::ViewController>& host, Hooks hooks) {
  return maker() ? maker()(host, std::move(hooks)) : nullptr;
}

}  // namespace velmor
