#pragma once
// The user search: users found by nick name or phone number as the user types, on the search bar
// view's result table, with the follow button on each row and a tap opening the user's page. A new
// text asks for its page 1; only the reply to the newest request of the newest text is shown.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "src/common/FindResultCell.h"
#include "src/common/FollowToggle.h"
#include "src/common/HZSearchView.h"
#include "src/model/Models.h"
#include "src/net/Paging.h"

namespace velmor {

class FindFriendViewController : public ui::ViewController,
                                 public HZSearchViewDelegate,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate {
 public:
  static constexpr const char* kPlaceholder = "昵称/手机号";
  static constexpr double kRowHeight = 60;

  FindFriendViewController();
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void searchBar(ui::SearchBar& bar, const std::string& text) override;
  void requestData(SearchRequest r);
  void refreshData_new();
  void refreshData_more();
  void endRefresh();
  // The follow button of a row; its tag is the row + 1.
  void click_btn(long tag);
  void BackAction();

  int numberOfRowsInSection(ui::TableView&, int) override { return static_cast<int>(searchResult.size()); }
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tv,
                                                           const ui::IndexPath& ip) override;
  double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
  void didSelectRowAtIndexPath(ui::TableView& tv, const ui::IndexPath& ip) override;
  void scrollViewDidScroll(ui::ScrollView& sv) override;

  long page_no() const { return pager.page_no(); }

  std::shared_ptr<HZSearchView> search;
  std::vector<FindFriendModel> searchResult;
  SearchPager pager;
  // 1 once a result's page was opened: coming back keeps the navigation bar hidden.
  int64_t a = 0;
  std::shared_ptr<FollowToggle> toggle;
};

}  // namespace velmor
