#pragma once
// The row of a found user (the user search and the "@" results): round avatar, nick name, signature,
// and the follow button with its label, "已关注" in grey when followed, "加关注" in the theme colour when
// not. The follow button follows through FollowToggle; listFollowToggle wires one to such a list.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TableView.h"
#include "src/common/FollowCells.h"
#include "src/common/FollowToggle.h"
#include "src/model/Models.h"

namespace velmor {

class FindResultCell : public UserCell {
 public:
  static constexpr const char* kReuseIdentifier = "cell";

  FindResultCell() : UserCell(kReuseIdentifier, true) {}
  // `is_concern` read as an integer 1 is followed.
  void refreshUI(const FindFriendModel& m) { fill(m.user_avatar, m.nick_name, m.signature, m.is_concern); }

  // The outlets under their row names.
  std::shared_ptr<ui::ImageView>& headimg = HeadImg;
  std::shared_ptr<ui::Label>& name = NameLb;
  std::shared_ptr<ui::Label>& signature = SignLb;
  std::shared_ptr<ui::Label>& careLb = btnLb;
};

// The follow toggle of a list of found users shown in `table`: `list` is the screen's and lives as
// long as `screen`; rows are repainted from their items.
std::shared_ptr<FollowToggle> listFollowToggle(const std::shared_ptr<ui::ViewController>& screen,
                                               std::vector<FindFriendModel>& list,
                                               std::function<std::shared_ptr<ui::TableView>()> table);

// Fills `cell` for row `row` of `list`, its follow button calling `click_btn` with the tag row + 1.
void fillFindResultRow(FindResultCell& cell, const std::vector<FindFriendModel>& list, int row,
                       std::function<void(long tag)> click_btn);

}  // namespace velmor
