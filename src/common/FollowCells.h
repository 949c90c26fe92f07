#pragma once
// The rows of the follow lists: a round avatar, nick name, signature and the follow button whose
// image says whether the signed-in user follows that user. My follows' row also has `btnLb`, the
// button's label, grey when followed and in the theme colour when not.

#include <memory>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/TableView.h"

namespace velmor {

class UserCell : public ui::TableViewCell {
 public:
  static constexpr double kRowHeight = 60;

  UserCell(const std::string& reuseIdentifier, bool withButtonLabel);

  // Fills the row; `flag` read as an integer 1 is followed.
  void fill(const std::string& avatar, const std::string& nick, const std::string& signature,
            const std::string& flag);
  template <class Model>
  void refreshUI(const Model& m) {
    fill(m.user_avatar, m.nick_name, m.signature, m.mutual_concern);
  }

  void layoutSubviews() override;

  std::shared_ptr<ui::ImageView> HeadImg;
  std::shared_ptr<ui::Label> NameLb;
  std::shared_ptr<ui::Label> SignLb;
  std::shared_ptr<ui::Button> carebtn;
  std::shared_ptr<ui::Label> btnLb;  // my follows only; nullptr elsewhere
};

class CareCell : public UserCell {
 public:
  CareCell() : UserCell("cell", true) {}
};
class FansCell : public UserCell {
 public:
  FansCell() : UserCell("cell", false) {}
};
class FriendCareCell : public UserCell {
 public:
  FriendCareCell() : UserCell("mycell", false) {}
};

}  // namespace velmor
