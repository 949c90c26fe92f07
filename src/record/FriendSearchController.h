#pragma once
// The friend picker of the publish screen: the user's mentionable friends sorted by the Latin key of
// their nicknames, grouped under their initials with a section index, and a search bar that filters
// them by name. A pick goes to the delegate and closes the picker.

#include <memory>
#include <string>
#include <vector>

#include "platform/base/Value.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchDisplayController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "src/record/ContactModel.h"

namespace velmor {

class FriendSearchDelegate {
 public:
  virtual ~FriendSearchDelegate() = default;
  virtual void getPeopleId(const std::string& friendId, const std::string& name) = 0;
};

class FriendSearchController : public ui::ViewController,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate,
                               public ui::SearchBarDelegate,
                               public ui::SearchDisplayDelegate {
 public:
  // A search-list entry: what the row shows, and the friend it stands for.
  struct SearchEntry {
    std::string nick_name, user_avatar;
    ContactModel contact;
  };

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void requestdata();
  // The back button: pops the picker.
  void click();
  void filterContentForSearchText(const std::string& searchText, const std::string& scope = "");

  // Both lists; each callback first asks which table calls.
  int numberOfSections(ui::TableView&) override;
  int numberOfRowsInSection(ui::TableView&, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  std::vector<std::string> sectionIndexTitlesForTableView(ui::TableView&) override;
  int sectionForSectionIndexTitle(ui::TableView&, const std::string& title, int index) override;
  double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  double heightForHeaderInSection(ui::TableView&, int section) override;
  std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView&, int section) override;
  void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

  // Search bar and search display.
  void searchBarTextDidBeginEditing(ui::SearchBar&) override;
  void searchBarCancelButtonClicked(ui::SearchBar&) override;
  void willShowSearchResultsTableView(ui::SearchDisplayController&, ui::TableView&) override;
  bool shouldReloadTableForSearchString(ui::SearchDisplayController&, const std::string& text) override;

  // Not owned: the publish screen holds the picker (on its stack), not the other way round.
  std::weak_ptr<FriendSearchDelegate> delegate;
  std::shared_ptr<ui::TableView> tableView;
  std::shared_ptr<ui::SearchBar> searchBar;
  std::shared_ptr<ui::SearchDisplayController> searchDisplayController;
  base::Json serverDataArr;
  std::vector<ContactModel> dataArr;
  std::vector<ContactDataHelper::Group> rowArr;
  std::vector<std::string> sectionArr;
  std::vector<SearchEntry> searchResultArr;

 private:
  bool isSearchList(const ui::TableView& t) const;
  const ContactModel* contactAt(ui::TableView& t, const ui::IndexPath& ip) const;
};

}  // namespace velmor
