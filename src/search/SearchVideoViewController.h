#pragma once
// The video search behind the home screen's search button: the user types a tag and gets the videos
// that carry it, as video rows on the search bar view's result table, searched again on every change
// of the text. A new text asks for its page 1; only the reply to the newest request of the newest
// text is shown.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "src/common/HZSearchView.h"
#include "src/model/Models.h"
#include "src/net/Paging.h"
#include "src/common/VideoResultRows.h"

namespace velmor {

class SearchVideoViewController : public ui::ViewController,
                                  public HZSearchViewDelegate,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate {
 public:
  static constexpr const char* kPlaceholder = "昵称/手机号";

  SearchVideoViewController();
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void searchBar(ui::SearchBar& bar, const std::string& text) override;
  void searchViewWillHide(HZSearchView& view) override;
  void requestData(SearchRequest r);
  void refreshData_new();
  void refreshData_more();
  void endRefresh();
  void click_btn(long tag);
  void comment_click(long tag);
  void BackAction();

  int numberOfRowsInSection(ui::TableView&, int) override { return static_cast<int>(searchResult.size()); }
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tv,
                                                           const ui::IndexPath& ip) override;
  double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  void didSelectRowAtIndexPath(ui::TableView& tv, const ui::IndexPath& ip) override;
  void didEndDisplayingCell(ui::TableView& tv, ui::TableViewCell&, const ui::IndexPath& ip) override;
  void scrollViewDidScroll(ui::ScrollView& sv) override;

  // The page of the next request.
  long page_no() const { return pager.page_no(); }
  long select_index() const { return rows ? rows->player().select_index() : -1; }

  std::shared_ptr<HZSearchView> search;
  std::vector<PraiseModel> searchResult;
  SearchPager pager;
  std::shared_ptr<VideoResultRows> rows;
};

}  // namespace velmor
