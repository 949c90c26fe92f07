/*
 * Runs the search results page for one search type and text, both set by key through setValue. It
 * shows either users (dataArr, in FindResultCell rows whose follow buttons go through toggle) or
 * videos (videoArr, handled by rows), and isUserList picks between them at every data source and
 * delegate call. requestData sends the user or label search for one page, and through
 * pagedTable::reply the mapped list goes to the pager for the list shown. Pulling down or up asks
 * the pager for the matching request.
 */
#include "src/search/MarkViewController.h"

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

namespace {
const gfx::Color kTableGrey = gfx::Color::rgb(246, 246, 246);
}  // namespace

void MarkViewController::loadView() {
  ui::ViewController::loadView();
  tableView = pagedTable::addTableBelowBar(*view(), kTableGrey, "tableView");
}

void MarkViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  ui::Application::shared().statusBarHidden = false;
  auto self = sharedSelf(this);
  // The handlers and the toggle's table getter hold the controller weakly; the getter yields null
  // once the controller is gone.
  std::weak_ptr<MarkViewController> weak = self;
  const double W = ui::Application::shared().screenSize().width;
  auto header = std::make_shared<ui::View>(gfx::Rect(0, 0, W, 20));
  header->setBackgroundColor(gfx::Color::clear());
  tableView->setTableHeaderView(header);
  tableView->setBackgroundColor(kTableGrey);
  tableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  tableView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  tableView->registerCell<FindResultCell>(FindResultCell::kReuseIdentifier);
  rows = VideoResultRows::create(self, videoArr);
  rows->attach(tableView, "praisecell");
  toggle = listFollowToggle(self, dataArr, [weak]() -> std::shared_ptr<ui::TableView> {
    auto s = weak.lock();
    return s ? s->tableView : nullptr;
  });
  pagedTable::attach(*this, *tableView);
  // The first page is asked for only once everything its reply and the cells use has been made.
  requestData(pager.refresh());
}

void MarkViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  ui::Application::shared().statusBarHidden = false;
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

void MarkViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  // Stops any playing video when leaving the page.
  if (rows) rows->closePlayer();
}

void MarkViewController::setValue(const std::string& key, const base::Value& v) {
  // Only searchType and searchText are kept here; every key also goes to the base class.
  ui::ViewController::setValue(key, v);
  if (key == "searchType") searchType = v.text();
  if (key == "searchText") searchText = v.text();
}

void MarkViewController::requestData(PageRequest r) {
  using S = MarkViewController;
  const bool users = isUserList();
  const api::Call call = users ? api::searchUserByNickName(currentUserId(), searchText, r.page)
                               : api::queryLabelName(searchText, r.page);
  // The lambda receives the controller and the reply's root JSON and fills the list for the kind
  // of search that was sent.
  call.send(pagedTable::reply(weakSelf(this), r, &S::pager, &S::tableView, [r, users](S& s, const base::Json& root) {
    if (users) {
      s.pager.succeeded(r, s.dataArr, mapList<FindFriendModel>(base::valueAt(root, "list").json()));
      return;
    }
    // A request that replaces the video list first closes the player, before the old rows are
    // replaced.
    if (r.replacesList() && s.rows) s.rows->closePlayer();
    s.pager.succeeded(r, s.videoArr,
                      mapList<PraiseModel>(base::valueAt(root, "video_list").json(), &PraiseModel::byHand));
  }));
}

void MarkViewController::refreshData_new() {
  pagedTable::pullDown(*this, pager);
}

void MarkViewController::refreshData_more() {
  pagedTable::pullUp(*this, pager);
}

void MarkViewController::endRefresh() {
  pagedTable::endRefresh(tableView.get());
}

void MarkViewController::click_btn(long tag) {
  if (isUserList()) {
    // The tag is one more than the index toggle takes: tag 3 taps index 2.
    if (toggle) toggle->tap(tag - 1);
    return;
  }
  if (rows) rows->click_btn(tag);
}

void MarkViewController::comment_click(long tag) {
  if (rows) rows->comment_click(tag);
}

void MarkViewController::BackAction() {
  if (auto* nav = navigationController()) nav->popViewController(true);
}

int MarkViewController::numberOfRowsInSection(ui::TableView&, int) {
  return static_cast<int>(isUserList() ? dataArr.size() : videoArr.size());
}

std::shared_ptr<ui::TableViewCell> MarkViewController::cellForRowAtIndexPath(ui::TableView& tv,
                                                                             const ui::IndexPath& ip) {
  if (!isUserList()) return rows ? rows->cell(tv, ip) : nullptr;
  auto cell = tv.dequeueReusableCellAs<FindResultCell>(FindResultCell::kReuseIdentifier);
  if (!cell) return cell;
  auto weak = weakSelf(this);
  // Each button tap comes back through click_btn with that button's tag.
  fillFindResultRow(*cell, dataArr, ip.row, [weak](long tag) {
    if (auto s = weak.lock()) s->click_btn(tag);
  });
  return cell;
}

double MarkViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  if (isUserList()) return kUserRowHeight;
  return rows ? rows->rowHeight(ip.row) : 0;
}

void MarkViewController::didSelectRowAtIndexPath(ui::TableView& tv, const ui::IndexPath& ip) {
  if (!isUserList()) {
    if (rows) rows->didSelectRowAtIndexPath(tv, ip);
    return;
  }
  // A row outside dataArr, or a scene that fails to load, opens no page.
  if (ip.row < 0 || static_cast<size_t>(ip.row) >= dataArr.size()) return;
  auto page = ui::Storyboard(storyboard::kMine).instantiate(scene::kFriendPage);
  if (!page) return;
  // The friend page gets the chosen user's id under the key user_id.
  page->setValue("user_id", base::Value(dataArr[static_cast<size_t>(ip.row)].user_id));
  if (auto* nav = navigationController()) nav->pushViewController(page, true);
}

void MarkViewController::didEndDisplayingCell(ui::TableView& tv, ui::TableViewCell&,
                                              const ui::IndexPath& ip) {
  // Passed on to rows for user and video lists alike.
  if (rows) rows->didEndDisplayingCell(tv, ip);
}

}  // namespace velmor
