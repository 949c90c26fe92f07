#pragma once
// Shows a search over a list: while its search bar is in use and holds text, a results table lies
// over the contents controller's view below the bar. Both tables may share one data source: the
// results table's data source and delegate are told which table asks (the TableView& they get).

#include <memory>
#include <string>

#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace ui {

class SearchDisplayController;

class SearchDisplayDelegate {
 public:
  virtual ~SearchDisplayDelegate() = default;
  // Before the results table is shown over the list.
  virtual void willShowSearchResultsTableView(SearchDisplayController&, TableView&) {}
  // After the search text changed; true reloads the results table.
  virtual bool shouldReloadTableForSearchString(SearchDisplayController&, const std::string&) { return true; }
};

class SearchDisplayController : public SearchBarDelegate,
                                public std::enable_shared_from_this<SearchDisplayController> {
 public:
  // The bar and the controller are not owned; call attach() once the object is held by a shared_ptr.
  static std::shared_ptr<SearchDisplayController> make(const std::shared_ptr<SearchBar>& bar,
                                                       const std::shared_ptr<ViewController>& contents);

  std::shared_ptr<SearchBar> searchBar() const { return bar_.lock(); }
  // Made on first use; plain style, the same data source and delegate for its whole life.
  const std::shared_ptr<TableView>& searchResultsTableView();

  void setDelegate(std::weak_ptr<SearchDisplayDelegate> d) { delegate_ = std::move(d); }
  void setSearchResultsDataSource(std::weak_ptr<TableViewDataSource> ds);
  void setSearchResultsDelegate(std::weak_ptr<TableViewDelegate> d);

  // Active from the moment the bar begins editing until the search is cancelled.
  bool isActive() const { return active_; }
  void setActive(bool active);
  // Whether the results table lies over the list now (active with text).
  bool isShowingResults() const;

  // The bar's events (heard as its display observer).
  void searchBarTextDidBeginEditing(SearchBar&) override;
  void textDidChange(SearchBar&, const std::string& text) override;
  void searchBarCancelButtonClicked(SearchBar&) override;

 private:
  SearchDisplayController() = default;
  void update();

  std::weak_ptr<SearchBar> bar_;
  std::weak_ptr<ViewController> contents_;
  std::weak_ptr<SearchDisplayDelegate> delegate_;
  std::weak_ptr<TableViewDataSource> dataSource_;
  std::weak_ptr<TableViewDelegate> tableDelegate_;
  std::shared_ptr<TableView> results_;
  bool active_ = false;
};

}  // namespace ui
