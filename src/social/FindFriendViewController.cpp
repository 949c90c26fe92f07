/*
 * Runs the user search. HZSearchView supplies the text field and a result table, and this
 * controller acts as its search delegate and as the table's data source and delegate. Each new
 * text clears searchResult and asks pager for a fresh search request; requestData sends it, and
 * pagedTable::reply passes the answer to pager.succeeded, which fills searchResult. Rows come from
 * fillFindResultRow with a follow button whose tap reaches toggle, and a row tap opens that user's
 * FriendPage scene.
 */
#include "src/social/FindFriendViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "src/common/PagedTable.h"
#include "src/common/SceneIds.h"
#include "src/model/ModelMapper.h"
#include "src/net/Api.h"
#include "src/net/Session.h"
#include "src/ui/SharedSelf.h"

namespace velmor {

FindFriendViewController::FindFriendViewController() {
  setTitle("添加好友");
}

void FindFriendViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  // The lambdas below hold only a weak pointer, so a callback that outlives the screen locks
  // nothing and does nothing.
  auto self = sharedSelf(this);
  std::weak_ptr<FindFriendViewController> weak = self;
  view()->setBackgroundColor(gfx::Color::whiteColor());

  search = HZSearchView::create(gfx::Rect(0, 72, view()->bounds().width(), 44));
  search->setPlaceholder(kPlaceholder);
  search->setDelegate(std::static_pointer_cast<HZSearchViewDelegate>(self));
  search->setSearchResultsDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  search->setSearchResultsDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  search->setShowsCancelButton(false);
  auto& table = search->searchResultTableView();
  table->registerCell<FindResultCell>(FindResultCell::kReuseIdentifier);
  table->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  view()->addSubview(search);
  // Cleared here so that a fresh screen shows the navigation bar on its first appearance.
  a = 0;
  pagedTable::attach(*this, *table);
  // The toggle reads rows from searchResult and gets the table through the weak lambda, which
  // yields null once the screen or its search view is gone.
  toggle = listFollowToggle(self, searchResult, [weak]() -> std::shared_ptr<ui::TableView> {
    auto s = weak.lock();
    return s && s->search ? s->search->searchResultTableView() : nullptr;
  });
}

void FindFriendViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  ui::Application::shared().statusBarHidden = false;
  auto* nav = navigationController();
  if (!nav) return;
  nav->setNavigationBarHidden(false, animated);
  // Back from a result's page the search still shows its header, which the bar would cover.
  if (a != 0) nav->setNavigationBarHidden(true, animated);
}

void FindFriendViewController::searchBar(ui::SearchBar&, const std::string& text) {
  search->text = text;
  // The old rows are cleared before the request goes out, and the reload then shows the emptied
  // list.
  searchResult.clear();
  requestData(pager.search(text));
  search->searchResultTableView()->reloadData();
}

void FindFriendViewController::requestData(SearchRequest r) {
  using S = FindFriendViewController;
  api::searchUserByNickName(currentUserId(), r.text, r.page.page)
      .send(pagedTable::reply(
          weakSelf(this), r, &S::pager,
          [](S& s) { return s.search ? s.search->searchResultTableView() : nullptr; },
          [r](S& s, const base::Json& root) {
            // Results reach searchResult only through pager.succeeded, given the request this
            // reply answers.
            s.pager.succeeded(r, s.searchResult, mapList<FindFriendModel>(base::valueAt(root, "list").json()));
          }));
}

void FindFriendViewController::refreshData_new() {
  pagedTable::pullDown(*this, pager);
}

void FindFriendViewController::refreshData_more() {
  pagedTable::pullUp(*this, pager);
}

void FindFriendViewController::endRefresh() {
  if (search) pagedTable::endRefresh(search->searchResultTableView().get());
}

void FindFriendViewController::click_btn(long tag) {
  // Example: tag 3 taps row 2 of the toggle's rows.
  if (toggle) toggle->tap(tag - 1);
}

void FindFriendViewController::BackAction() {
  if (auto* nav = navigationController()) nav->popViewController(true);
}

std::shared_ptr<ui::TableViewCell> FindFriendViewController::cellForRowAtIndexPath(ui::TableView& tv,
                                                                                   const ui::IndexPath& ip) {
  auto cell = tv.dequeueReusableCellAs<FindResultCell>(FindResultCell::kReuseIdentifier);
  if (!cell) return cell;
  auto weak = weakSelf(this);
  fillFindResultRow(*cell, searchResult, ip.row, [weak](long tag) {
    if (auto s = weak.lock()) s->click_btn(tag);
  });
  return cell;
}

void FindFriendViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  // Indexes outside searchResult are ignored before any scene is built.
  if (ip.row < 0 || static_cast<size_t>(ip.row) >= searchResult.size()) return;
  auto page = ui::Storyboard(storyboard::kMine).instantiate(scene::kFriendPage);
  if (!page) return;
  page->setValue("user_id", base::Value(searchResult[static_cast<size_t>(ip.row)].user_id));
  if (auto* nav = navigationController()) nav->pushViewController(page, true);
  // Set after the push, so viewWillAppear hides the bar when the user comes back to the results.
  a = 1;
}

void FindFriendViewController::scrollViewDidScroll(ui::ScrollView& sv) {
  // A finger on the results puts the keyboard away; a reload that moves them does not.
  if (search && sv.isDragging()) ui::endEditing(*search);
}

}  // namespace velmor
