/*
 * Builds the home screen's drawer: a JKSideSlipView whose content is the menu, with the drawer
 * itself as the slip view's delegate. The menu's taps and the slip view's closing reach the host
 * only through the hooks, and install makes create the factory behind SideDrawer's maker.
 */
#include "src/app/MenuDrawer.h"

namespace velmor {

std::shared_ptr<MenuDrawer> MenuDrawer::create(const std::shared_ptr<ui::ViewController>& host, Hooks hooks) {
  auto drawer = std::make_shared<MenuDrawer>();
  drawer->hooks_ = std::move(hooks);
  drawer->sideSlipView_ = JKSideSlipView::initWithSender(host);
  // The slip view keeps its delegate weakly, so the pointer that create returns is what keeps the
  // drawer alive.
  drawer->sideSlipView_->setDelegate(drawer);
  drawer->menu_ = MenuView::menuView();
  // The menu's callback goes to the host's hook as it is when tapped; the drawer itself is not kept.
  std::weak_ptr<MenuDrawer> weak = drawer;
  drawer->menu_->didSelectRowAtIndexPath([weak](const base::Value&, const ui::IndexPath& indexPath) {
    auto self = weak.lock();
    if (self && self->hooks_.didSelectMenuRow) self->hooks_.didSelectMenuRow(indexPath.row);
  });
  drawer->sideSlipView_->setContentView(drawer->menu_);
  return drawer;
}

void MenuDrawer::install() {
  SideDrawer::setMaker([](const std::shared_ptr<ui::ViewController>& host, Hooks hooks) {
    return std::static_pointer_cast<SideDrawer>(create(host, std::move(hooks)));
  });
}

void MenuDrawer::reloadMenu() {
  if (auto table = menu_->myTableView()) table->reloadData();
}

void MenuDrawer::closemine() {
  if (hooks_.didClose) hooks_.didClose();
}

}  // namespace velmor
