/*
 * Runs the tag search on an HZSearchView. Each text the bar reports empties the results, stops any
 * playing video and asks the pager for a fresh request, which requestData sends to the label-name
 * query. Replies pass through pagedTable::reply, which is given the pager and a getter for the
 * result table. The success handler maps the reply's video_list into PraiseModel items and hands
 * them to pager.succeeded with searchResult. The rows object makes the cells and heights and
 * handles selection, playback and sharing, so the table callbacks and click forwarders only pass
 * through to it and do nothing before viewDidLoad has created it.
 */
#include "src/search/SearchVideoViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "src/common/PagedTable.h"
#include "src/model/ModelMapper.h"
#include "src/net/Api.h"
#include "src/ui/Colors.h"
#include "src/ui/SharedSelf.h"

namespace velmor {

SearchVideoViewController::SearchVideoViewController() = default;

// The controller is the search view's delegate and also the data source and delegate of its result
// table; sharedSelf(this) supplies the shared pointer these setters take.
void SearchVideoViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  auto self = sharedSelf(this);
  view()->setBackgroundColor(gfx::Color::whiteColor());

  // The bar starts 64 points down and spans the full view width at 44 points high.
  search = HZSearchView::create(gfx::Rect(0, 64, view()->bounds().width(), 44));
  search->setPlaceholder(kPlaceholder);
  search->setBackgroundColor(kAccent);
  search->setDelegate(std::static_pointer_cast<HZSearchViewDelegate>(self));
  search->setSearchResultsDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  search->setSearchResultsDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  search->setShowsCancelButton(false);

  // rows is created over searchResult and registers its cell under "cell" on the search view's own
  // result table, the same table pagedTable::attach is given next.
  rows = VideoResultRows::create(self, searchResult);
  auto& table = search->searchResultTableView();
  rows->attach(table, "cell");
  table->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  pagedTable::attach(*this, *table);
  view()->addSubview(search);
  // The share panel above the bar; raised above the mask when it opens.
  if (auto& share = rows->share()) {
    view()->bringSubviewToFront(share->coverButton().get());
    view()->bringSubviewToFront(share->photoshentView().get());
  }
}

void SearchVideoViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  ui::Application::shared().statusBarHidden = false;
  // While the search shows its header the bar stays hidden: it would cover the cancel button.
  if (auto* nav = navigationController())
    nav->setNavigationBarHidden(search && search->isEditingState(), animated);
}

void SearchVideoViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  if (rows) rows->closePlayer();
}

// The player is closed before the list is emptied, so no cell keeps playing a video whose row is
// about to disappear. The reload right after the request shows the emptied list.
void SearchVideoViewController::searchBar(ui::SearchBar&, const std::string& text) {
  search->text = text;
  if (rows) rows->closePlayer();
  searchResult.clear();
  requestData(pager.search(text));
  search->searchResultTableView()->reloadData();
}

void SearchVideoViewController::searchViewWillHide(HZSearchView&) {
  if (rows) rows->closePlayer();
}

// The query takes the request's text and page number. The table getter yields nullptr once search
// is gone, and the success lambda captures the request by value so it still knows what kind of
// request it answers.
void SearchVideoViewController::requestData(SearchRequest r) {
  using S = SearchVideoViewController;
  api::queryLabelName(r.text, r.page.page)
      .send(pagedTable::reply(
          weakSelf(this), r, &S::pager,
          [](S& s) { return s.search ? s.search->searchResultTableView() : nullptr; },
          [r](S& s, const base::Json& root) {
            // Only a reply whose request replaces the list stops playback first, since the playing
            // row is about to be dropped; an appended page leaves it playing.
            if (r.replacesList() && s.rows) s.rows->closePlayer();
            s.pager.succeeded(
                r, s.searchResult,
                mapList<PraiseModel>(base::valueAt(root, "video_list").json(), &PraiseModel::byHand));
          }));
}

void SearchVideoViewController::refreshData_new() {
  pagedTable::pullDown(*this, pager);
}

void SearchVideoViewController::refreshData_more() {
  pagedTable::pullUp(*this, pager);
}

void SearchVideoViewController::endRefresh() {
  if (search) pagedTable::endRefresh(search->searchResultTableView().get());
}

void SearchVideoViewController::click_btn(long tag) {
  if (rows) rows->click_btn(tag);
}

void SearchVideoViewController::comment_click(long tag) {
  if (rows) rows->comment_click(tag);
}

void SearchVideoViewController::BackAction() {
  if (auto* nav = navigationController()) nav->popViewController(true);
}

std::shared_ptr<ui::TableViewCell> SearchVideoViewController::cellForRowAtIndexPath(ui::TableView& tv,
                                                                                    const ui::IndexPath& ip) {
  // Before viewDidLoad has made rows there is no cell, and the height below is 0.
  return rows ? rows->cell(tv, ip) : nullptr;
}

double SearchVideoViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  return rows ? rows->rowHeight(ip.row) : 0;
}

void SearchVideoViewController::didSelectRowAtIndexPath(ui::TableView& tv, const ui::IndexPath& ip) {
  if (rows) rows->didSelectRowAtIndexPath(tv, ip);
}

void SearchVideoViewController::didEndDisplayingCell(ui::TableView& tv, ui::TableViewCell&,
                                                     const ui::IndexPath& ip) {
  if (rows) rows->didEndDisplayingCell(tv, ip);
}

void SearchVideoViewController::scrollViewDidScroll(ui::ScrollView& sv) {
  // A finger on the results puts the keyboard away; a reload that moves them does not.
  if (search && sv.isDragging()) ui::endEditing(*search);
}

}  // namespace velmor
