#pragma once
// The drawer's content: a table of one row, the header cell, whose ten buttons are reported to the
// host by their tags (1 to 5 the menu rows, 100 to 104 the header's buttons) as the row of an index
// path in section 0. What each tag does is the host's.

#include <functional>
#include <memory>

#include "platform/base/Value.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableView.h"

namespace velmor {

class MenuView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  // The object is always absent; the row of the index path is the tapped button's tag.
  using RowBlock = std::function<void(const base::Value& object, const ui::IndexPath& indexPath)>;

  // The menu with its table, sized to the drawer.
  static std::shared_ptr<MenuView> menuView();

  // Stores the host's row callback.
  void didSelectRowAtIndexPath(RowBlock block) { block_ = std::move(block); }
  std::shared_ptr<ui::TableView> myTableView() const { return myTableView_.lock(); }

  // Every header button's action.
  void click_btn(ui::Button& sender);

  // Table.
  int numberOfRowsInSection(ui::TableView&, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath&) override;
  double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  void layoutSubviews() override;

 private:
  std::weak_ptr<ui::TableView> myTableView_;
  RowBlock block_;
};

}  // namespace velmor
