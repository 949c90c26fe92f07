#pragma once
// The settings page (scene "Setter" of storyboard Mine): a static table whose rows 11, 13 and 15 lead
// to feedback, check the store for a newer version and show and clear the image cache, and a button
// below it that signs the user out (or opens the login screen when nobody is signed in).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Value.h"
#include "platform/ui/Alert.h"
#include "platform/ui/TableView.h"

namespace velmor {

class SetterTableViewController : public ui::TableViewController, public ui::AlertViewDelegate {
 public:
  static constexpr int kSignOutAlertTag = 310;
  static constexpr int kClearCacheAlertTag = 311;
  static constexpr int kUpdateAlertTag = 312;
  static constexpr int kFeedbackRow = 11;
  static constexpr int kVersionRow = 13;
  static constexpr int kCacheRow = 15;
  static constexpr double kLookupTimeout = 10;

  // Outlets.
  std::shared_ptr<ui::Label> cacheSizeLabel;
  std::shared_ptr<ui::Button> OutButton;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  int numberOfRowsInSection(ui::TableView&, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

  void outAction();
  void alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;
  // Asks the store's lookup service at `path`; the version record reaches receiveData.
  void Postpath(const std::string& path);
  // The version record: `status` "1" with the store's `version`, or "-1".
  void receiveData(const base::Json& record);
  void BackAction();

  // The version record of a lookup reply (std::nullopt: no reply came back). Only a first result with
  // a version counts as the store knowing the app.
  static base::Json versionRecord(const std::optional<std::string>& data);
  // The lookup address: the service's address with the app's store identifier as its `id`.
  static std::string lookupPath();

 private:
  std::shared_ptr<SetterTableViewController> self();
  void buildCells();
  void clearCache();
  void checkVersion();

  std::vector<std::shared_ptr<ui::TableViewCell>> cells_;
};

}  // namespace velmor
