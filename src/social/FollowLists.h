#pragma once
// The follow lists: my follows ("Care"), my fans ("Fans") and another user's follows or fans
// ("FriendCare"). One paged list screen serves all three; each differs only in its operation, its row
// model and cell, and its row of the follow toggle's copies table.
//
// A pull-down asks for page 1 again, a pull-up for the page after the last one loaded (Pager); the
// list is replaced only when page 1 succeeds, so a refused page 1 keeps list and table in step, and a
// failed page is asked for again by the next pull-up. A tap on a row opens that user's page; the
// row's button follows or unfollows through FollowToggle.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "src/common/FollowCells.h"
#include "src/common/FollowToggle.h"
#include "src/model/Models.h"
#include "src/net/Api.h"
#include "src/net/Paging.h"
#include "src/social/FollowModels.h"

namespace velmor {

template <class Model, class Cell>
class FollowListViewController : public ui::ViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate {
 public:
  FollowListViewController(const char* reuseIdentifier, FollowToggle::Copy copy)
      : reuseIdentifier_(reuseIdentifier), copy_(std::move(copy)) {}

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void setValue(const std::string& key, const base::Value& v) override;

  // Loads `r`'s page; page 1 replaces the list when it succeeds.
  void requestData(PageRequest r);
  void refreshData_new();
  void refreshData_more();
  void endRefresh();
  // The follow button of a row; the button's tag is the row + 1.
  void click_btn(long tag);
  void BackAction();

  int numberOfRowsInSection(ui::TableView&, int) override { return static_cast<int>(dataArr.size()); }
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tv,
                                                           const ui::IndexPath& ip) override;
  double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
    return UserCell::kRowHeight;
  }
  void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;

  std::vector<Model> dataArr;
  std::string user_id;
  std::shared_ptr<ui::TableView> tableView;
  Pager pager;
  std::shared_ptr<FollowToggle> toggle;

 protected:
  // The page request of this list.
  virtual api::Call pageCall(long page) const = 0;

 private:
  void repaintRow(size_t index);
  const char* reuseIdentifier_;
  FollowToggle::Copy copy_;
};

class CareTableViewController : public FollowListViewController<CareModel, CareCell> {
 public:
  CareTableViewController();
  void viewDidLoad() override;
  // The right bar button: the user search.
  void FindFriendAction();

 protected:
  api::Call pageCall(long page) const override;
};

class FansTableViewController : public FollowListViewController<FansModel, FansCell> {
 public:
  FansTableViewController();

 protected:
  api::Call pageCall(long page) const override;
};

class FriendCareTableViewController : public FollowListViewController<FriendCareModel, FriendCareCell> {
 public:
  FriendCareTableViewController();
  void setValue(const std::string& key, const base::Value& v) override;
  // "1" the user's follows, "2" the user's fans.
  std::string concern_type;

 protected:
  api::Call pageCall(long page) const override;
};

}  // namespace velmor
