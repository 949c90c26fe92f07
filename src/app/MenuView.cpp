/*
 * Builds and runs the drawer's menu: menuView makes a view the drawer's width and the screen's
 * height that holds one table, with the menu as the table's data source and delegate. Each time
 * the one row is asked for, the header cell is dequeued, its ten buttons are tagged and wired to
 * click_btn, and the cell refreshes itself. click_btn turns the tapped button's tag into a row
 * index in section 0 and passes it to the stored block.
 */
#include "src/app/MenuView.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Window.h"
#include "src/app/JKSideSlipView.h"
#include "src/app/MineHesderCell.h"
#include "src/ui/SharedSelf.h"

namespace velmor {

std::shared_ptr<MenuView> MenuView::menuView() {
  const gfx::Size screen = ui::Application::shared().screenSize();
  auto menu = std::make_shared<MenuView>();
  menu->setFrame(gfx::Rect(0, 0, JKSideSlipView::drawerWidth(), screen.height));
  menu->setAccessibilityIdentifier("MenuView");
  auto table = std::make_shared<ui::TableView>(menu->bounds());
  table->setAccessibilityIdentifier("myTableView");
  table->setDataSource(menu);
  table->setDelegate(menu);
  menu->addSubview(table);
  // The menu keeps only a weak reference, so callers of myTableView check it for nullptr.
  menu->myTableView_ = table;
  return menu;
}

void MenuView::layoutSubviews() {
  if (auto table = myTableView()) table->setFrame(bounds());
}

int MenuView::numberOfRowsInSection(ui::TableView&, int) {
  return 1;
}

double MenuView::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  // Short screens scroll through a taller header; others fit it to one screen.
  const double h = ui::Application::shared().screenSize().height;
  // At a screen height of 480 the row is 550 points tall; at 812 it is 812.
  return h < 500 ? 550 : h;
}

std::shared_ptr<ui::TableViewCell> MenuView::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                   const ui::IndexPath& indexPath) {
  // The table's look and the cell's registration are set on each row request rather than in
  // menuView.
  tableView.separatorStyle = ui::TableViewCellSeparatorStyle::None;
  tableView.bounces = false;
  tableView.registerCell<MineHesderCell>(MineHesderCell::kReuseIdentifier);
  auto cell = std::dynamic_pointer_cast<MineHesderCell>(
      tableView.dequeueReusableCell(MineHesderCell::kReuseIdentifier, indexPath));
  // A dequeued cell of another type gives no cell at all.
  if (!cell) return nullptr;

  const std::pair<std::shared_ptr<ui::Button>, int> tags[] = {
      {cell->img_btn, 100},  {cell->addFriend_btn, 101}, {cell->video_btn, 102}, {cell->focus_btn, 103},
      {cell->fans_btn, 104}, {cell->btn_1, 1},           {cell->btn_2, 2},       {cell->btn_3, 3},
      {cell->btn_4, 4},      {cell->btn_5, 5},
  };
  auto weak = weakSelf(this);
  for (const auto& [button, tag] : tags) {
    button->setTag(tag);
    // A reused cell is wired again: one action per tap, not one per reload.
    button->removeTargets(ui::ControlEvent::TouchUpInside);
    button->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control& sender) {
      // The weak pointer keeps the buttons from holding the menu alive; a tap after the menu is
      // gone does nothing.
      if (auto self = weak.lock()) self->click_btn(static_cast<ui::Button&>(sender));
    });
  }
  cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
  auto background = std::make_shared<ui::ImageView>(gfx::Image::named("个人中心背景"));
  background->setContentMode(ui::ContentMode::ScaleAspectFill);
  background->setClipsToBounds(true);
  cell->setBackgroundView(background);
  cell->refreshUI();
  return cell;
}

void MenuView::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  tableView.deselectRow(indexPath, true);
}

void MenuView::click_btn(ui::Button& sender) {
  // Tag 3 becomes row 3 of section 0, and tag 101 becomes row 101.
  const ui::IndexPath indexPath = ui::IndexPath::forRow(sender.tag(), 0);
  // Keep the menu alive through the callback: the host may rebuild its views in it.
  auto self = sharedSelf(this);
  if (block_) block_(base::Value(), indexPath);
  if (auto table = myTableView()) table->deselectRow(indexPath, true);
}

}  // namespace velmor
