#pragma once
// A row of the friend picker: the round avatar and the nickname.

#include <memory>

#include "platform/ui/TableView.h"

namespace velmor {

class ContactTableViewCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "cellIde";

  explicit ContactTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                const std::string& reuseIdentifier = kReuseIdentifier);
  // Made on first use.
  const std::shared_ptr<ui::ImageView>& headImageView();
  const std::shared_ptr<ui::Label>& nameLabel();

 private:
  void setUpView();
  std::shared_ptr<ui::ImageView> headImageView_;
  std::shared_ptr<ui::Label> nameLabel_;
};

}  // namespace velmor
