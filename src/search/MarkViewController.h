#pragma once
// The tag and user results, opened by a tap on a span of a video description: for the key "@" the
// users whose nick name matches the value, each with the follow button; for any other key the videos
// tagged with the value, as video rows. One table, two kinds of row. The opener sets `searchType`,
// `searchText` and the title before the push.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "src/common/FindResultCell.h"
#include "src/common/FollowToggle.h"
#include "src/model/Models.h"
#include "src/net/Paging.h"
#include "src/common/VideoResultRows.h"

namespace velmor {

class MarkViewController : public ui::ViewController,
                           public ui::TableViewDataSource,
                           public ui::TableViewDelegate {
 public:
  static constexpr double kUserRowHeight = 60;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void setValue(const std::string& key, const base::Value& v) override;

  bool isUserList() const { return searchType == "@"; }
  void requestData(PageRequest r);
  void refreshData_new();
  void refreshData_more();
  void endRefresh();
  void click_btn(long tag);
  void comment_click(long tag);
  void BackAction();

  int numberOfRowsInSection(ui::TableView&, int) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tv,
                                                           const ui::IndexPath& ip) override;
  double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  void didSelectRowAtIndexPath(ui::TableView& tv, const ui::IndexPath& ip) override;
  void didEndDisplayingCell(ui::TableView& tv, ui::TableViewCell&, const ui::IndexPath& ip) override;

  long page_no() const { return pager.page_no(); }

  std::string searchType;
  std::string searchText;
  std::vector<FindFriendModel> dataArr;
  std::vector<PraiseModel> videoArr;
  Pager pager;
  std::shared_ptr<ui::TableView> tableView;
  std::shared_ptr<VideoResultRows> rows;
  std::shared_ptr<FollowToggle> toggle;
};

}  // namespace velmor
