/*
 * Wires a FollowToggle to a screen's list of found users and fills result rows with tagged follow
 * buttons. The toggle's host closures reach the list only while the screen is alive and repaint
 * FindResultCell rows from their items. Each row's button carries the tag row + 1, matching
 * FollowToggle::tap, which takes the tag minus one.
 */
#include "src/common/FindResultCell.h"

namespace velmor {

std::shared_ptr<FollowToggle> listFollowToggle(const std::shared_ptr<ui::ViewController>& screen,
                                               std::vector<FindFriendModel>& list,
                                               std::function<std::shared_ptr<ui::TableView>()> table) {
  std::weak_ptr<ui::ViewController> weak = screen;
  // Kept as a raw pointer and dereferenced only after the screen is found alive.
  auto* items = &list;
  // The list lives as long as the screen: every access checks the screen first.
  auto alive = [weak, items]() -> std::vector<FindFriendModel>* { return weak.lock() ? items : nullptr; };
  FollowToggle::Host host;
  host.screen = screen;
  // Once the screen is gone the count is 0, so the toggle's loops run over nothing.
  host.count = [alive]() -> size_t {
    auto* l = alive();
    return l ? l->size() : 0;
  };
  // A dead screen or an index past the list yields an empty id, on which tap returns without
  // sending.
  host.userAt = [alive](size_t i) {
    auto* l = alive();
    return l && i < l->size() ? (*l)[i].user_id : std::string();
  };
  host.flagAt = [alive](size_t i) {
    auto* l = alive();
    return l && i < l->size() ? (*l)[i].is_concern : std::string();
  };
  host.setFlag = [alive](size_t i, const std::string& flag) {
    auto* l = alive();
    if (l && i < l->size()) (*l)[i].is_concern = flag;
  };
  // The table is fetched anew on every repaint. Row i of section 0 is looked up, and a cell that
  // is missing or not a FindResultCell is skipped.
  host.repaintRow = [alive, table = std::move(table)](size_t i) {
    auto* l = alive();
    auto t = l && table ? table() : nullptr;
    if (!t || i >= l->size()) return;
    auto cell = std::dynamic_pointer_cast<FindResultCell>(t->cellForRowAtIndexPath({0, static_cast<int>(i)}));
    if (cell) cell->refreshUI((*l)[i]);
  };
  return FollowToggle::create(std::move(host), FollowToggle::findFriendCopy());
}

void fillFindResultRow(FindResultCell& cell, const std::vector<FindFriendModel>& list, int row,
                       std::function<void(long tag)> click_btn) {
  // An out-of-range row leaves the cell as it was.
  if (row < 0 || static_cast<size_t>(row) >= list.size()) return;
  // Row 0 gets tag 1, row 5 gets tag 6.
  cell.carebtn->setTag(row + 1);
  // A reused cell still has the target of the row it showed before.
  cell.carebtn->removeTargets(ui::ControlEvent::TouchUpInside);
  // With an empty `click_btn`, taps do nothing.
  cell.carebtn->addTarget(ui::ControlEvent::TouchUpInside, [click_btn](ui::Control& b) {
    if (click_btn) click_btn(b.tag());
  });
  cell.refreshUI(list[static_cast<size_t>(row)]);
}

}  // namespace velmor
