#pragma once
// What the two profile data pages share: a static table with one row per field (avatar, nickname,
// sex, age, area, signature on the odd rows, spacers between) and the texts each page shows for a
// profile record. The own page words the sex and the area as the other user's page does, except that
// the other user's page leaves out an area whose two names are both "保密".

#include <memory>
#include <string>
#include <vector>

#include "platform/base/Value.h"
#include "platform/ui/Control.h"
#include "platform/ui/TableView.h"

namespace velmor {

// The labels' texts for a profile record (`user` of the reply; anything that is no object reads as an
// empty record).
struct ProfileTexts {
  std::string nick_name, sex, age, area, signature;
  enum class Page { Own, Friend };
  static ProfileTexts of(const base::Json& user, Page page);
};

class ProfileDataTable : public ui::TableViewController {
 public:
  static constexpr int kRowCount = 13;
  static constexpr int kAvatarRow = 1, kNickRow = 3, kSexRow = 5, kAgeRow = 7, kAreaRow = 9,
                       kSignatureRow = 11;

  // Outlets.
  std::shared_ptr<ui::ImageView> user_avatar;
  std::shared_ptr<ui::Label> nick_name, sex, age, area, signature;

  void viewDidLoad() override;
  void BackAction();

  int numberOfRowsInSection(ui::TableView&, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

 protected:
  explicit ProfileDataTable(ProfileTexts::Page page) : page_(page) {}
  // Shows the record `user` on the labels and the avatar.
  void showUser(const base::Json& user);
  // Shows the record of a successful reply. A reply without a `user` object says nothing about the
  // user: "数据加载失败", and the labels keep what they showed.
  void showReply(const base::Json& root);

 private:
  void buildCells();
  ProfileTexts::Page page_;
  std::vector<std::shared_ptr<ui::TableViewCell>> cells_;
};

}  // namespace velmor
