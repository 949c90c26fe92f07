#pragma once
// Another user's profile data, read only (scene "FriendDate" of "Mine"); the opener sets `user_id`.
// The record is read once, when the page loads.

#include <string>

#include "src/profile/ProfileDataTable.h"

namespace velmor {

class FriendDateTableViewController : public ProfileDataTable {
 public:
  FriendDateTableViewController() : ProfileDataTable(ProfileTexts::Page::Friend) {}

  std::string user_id;
  void setUser_id(std::string id) { user_id = std::move(id); }
  void setValue(const std::string& key, const base::Value& v) override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void requestData();
};

}  // namespace velmor
