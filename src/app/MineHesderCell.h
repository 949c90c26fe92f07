#pragma once
// The one cell of the drawer's menu: the signed-in user's avatar, nickname and counts, the
// new-message dot, and the buttons to the personal pages and the five menu rows. The menu tags the
// buttons and routes them; the cell only fills itself from the user defaults.

#include <memory>

#include "platform/ui/Control.h"
#include "platform/ui/TableView.h"

namespace velmor {

class MineHesderCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "mineHesderCell";

  MineHesderCell();

  // The header's content from the user defaults (signed in or not).
  void refreshUI();

  // Outlets (the views belong to the cell's content view).
  std::shared_ptr<ui::Button> img_btn;        // over the avatar: my profile data
  std::shared_ptr<ui::Button> addFriend_btn;  // find friends
  std::shared_ptr<ui::Button> video_btn, focus_btn, fans_btn;
  std::shared_ptr<ui::Button> btn_1, btn_2, btn_3, btn_4, btn_5;  // the menu rows
  std::shared_ptr<ui::ImageView> img;                             // avatar
  std::shared_ptr<ui::Label> name;
  std::shared_ptr<ui::Label> count;  // likes
  std::shared_ptr<ui::Label> videocount_lab, focuscount_lab, fanscount_lab;
  std::shared_ptr<ui::View> countview;
  std::shared_ptr<ui::Label> red_lb;  // the new-message dot
  std::shared_ptr<ui::Button> my_img;

 private:
  void build();
};

}  // namespace velmor
