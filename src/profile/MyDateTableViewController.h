#pragma once
// The signed-in user's profile data (scene "MyDate" of "Mine"), the hub of profile editing: the avatar
// through the photo sheet, sex and area through the choice sheet in place, nickname, age and signature
// through their editors. The record is read again on every appearance, so a saved edit shows what the
// server holds.

#include <memory>
#include <optional>
#include <string>

#include "src/common/photosView.h"
#include "src/profile/PickerChoiceView.h"
#include "src/profile/ProfileDataTable.h"

namespace velmor {

class MyDateTableViewController : public ProfileDataTable,
                                  public photosViewDelegate,
                                  public TFPickerDelegate {
 public:
  static constexpr long kSexType = 5;
  static constexpr long kAreaType = 9;

  MyDateTableViewController() : ProfileDataTable(ProfileTexts::Page::Own) {}

  // Which choice sheet is open: kSexType or kAreaType.
  long type = 0;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void requestData();

  void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  void photoFromImagePickerView(const gfx::ImageRef& image) override;
  void PickerSelectorIndixString(const std::string& text, const std::optional<std::string>& areaId) override;

 private:
  std::shared_ptr<MyDateTableViewController> self();
  void openChoice(long sheetType, long kind);
  void push(const char* scene);
};

}  // namespace velmor
