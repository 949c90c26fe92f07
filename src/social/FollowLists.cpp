/*
 * Implements the shared follow-list screen once, as a template over row model and cell, then
 * instantiates it for the three lists. Each list supplies only its title, reuse identifier, toggle
 * copies and pageCall. loadView makes the table; viewDidLoad wires it, builds a FollowToggle host
 * over dataArr and asks for page 1. requestData shows the loading hint and sends pageCall through
 * pagedTable::reply into pager.succeeded. Row buttons reach the toggle by tag, and the toggle
 * repaints a changed row through repaintRow.
 */
#include "src/social/FollowLists.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "src/common/PagedTable.h"
#include "src/common/SceneIds.h"
#include "src/model/ModelMapper.h"
#include "src/net/Session.h"
#include "src/ui/HUD.h"
#include "src/ui/SharedSelf.h"

namespace velmor {

namespace {
const gfx::Color kTableGrey = gfx::Color::rgb(246, 246, 246);

// Pushes vc on the screen's navigation stack; a null vc, or a screen with no navigation
// controller, does nothing.
void push(ui::ViewController& screen, std::shared_ptr<ui::ViewController> vc) {
  if (!vc) return;
  if (auto* nav = screen.navigationController()) nav->pushViewController(std::move(vc), true);
}
}  // namespace

template <class Model, class Cell>
void FollowListViewController<Model, Cell>::loadView() {
  ui::ViewController::loadView();
  // Below the navigation bar, which the screen always shows.
  tableView = pagedTable::addTableBelowBar(*view(), kTableGrey, "tableView");
}

template <class Model, class Cell>
void FollowListViewController<Model, Cell>::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  auto self = sharedSelf(this);
  std::weak_ptr<FollowListViewController> weak = self;
  const double W = ui::Application::shared().screenSize().width;
  auto header = std::make_shared<ui::View>(gfx::Rect(0, 0, W, 20));
  header->setBackgroundColor(gfx::Color::clear());
  // A clear 20-point header leaves a gap above the first row.
  tableView->setTableHeaderView(header);
  tableView->setBackgroundColor(kTableGrey);
  tableView->registerCell<Cell>(reuseIdentifier_);
  tableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  tableView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  pagedTable::attach(*this, *tableView);

  FollowToggle::Host host;
  host.screen = self;
  // Each host callback locks the weak pointer and bounds-checks the index. After the screen is
  // gone, the toggle therefore sees zero rows and empty strings, and its writes are dropped.
  host.count = [weak]() -> size_t {
    auto s = weak.lock();
    return s ? s->dataArr.size() : 0;
  };
  // The toggle asks for indexes below count() only.
  host.userAt = [weak](size_t i) {
    auto s = weak.lock();
    return s && i < s->dataArr.size() ? s->dataArr[i].user_id : std::string();
  };
  host.flagAt = [weak](size_t i) {
    auto s = weak.lock();
    return s && i < s->dataArr.size() ? s->dataArr[i].mutual_concern : std::string();
  };
  host.setFlag = [weak](size_t i, const std::string& flag) {
    auto s = weak.lock();
    if (s && i < s->dataArr.size()) s->dataArr[i].mutual_concern = flag;
  };
  host.repaintRow = [weak](size_t i) {
    if (auto s = weak.lock()) s->repaintRow(i);
  };
  // copy_ is the FollowToggle::Copy that each subclass constructor passes in.
  toggle = FollowToggle::create(std::move(host), copy_);

  // Loading starts in viewDidLoad with the pager's refresh request, after the toggle exists.
  requestData(pager.refresh());
}

template <class Model, class Cell>
void FollowListViewController<Model, Cell>::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

template <class Model, class Cell>
void FollowListViewController<Model, Cell>::setValue(const std::string& key, const base::Value& v) {
  ui::ViewController::setValue(key, v);
  // user_id is kept as text; of the shown lists, only FriendCareTableViewController's pageCall
  // reads it.
  if (key == "user_id") user_id = v.text();
}

template <class Model, class Cell>
void FollowListViewController<Model, Cell>::requestData(PageRequest r) {
  using S = FollowListViewController;
  // The clear overlay colour lets the list show through the loading hint, which replaces any
  // earlier one held in HUD.
  showHudInView(*this, *view(), "数据加载中", gfx::Color::clear());
  // A superseded page is dropped: the loading hint now belongs to the request that replaced it.
  pageCall(r.page).send(
      pagedTable::reply(weakSelf(this), r, &S::pager, &S::tableView, [r](S& s, const base::Json& root) {
        s.pager.succeeded(r, s.dataArr, mapList<Model>(base::valueAt(root, "list").json()));
      }));
}

template <class Model, class Cell>
void FollowListViewController<Model, Cell>::refreshData_new() {
  pagedTable::pullDown(*this, pager);
}

template <class Model, class Cell>
void FollowListViewController<Model, Cell>::refreshData_more() {
  pagedTable::pullUp(*this, pager);
}

template <class Model, class Cell>
void FollowListViewController<Model, Cell>::endRefresh() {
  pagedTable::endRefresh(tableView.get());
}

template <class Model, class Cell>
void FollowListViewController<Model, Cell>::click_btn(long tag) {
  if (toggle) toggle->tap(tag - 1);
}

template <class Model, class Cell>
void FollowListViewController<Model, Cell>::BackAction() {
  if (auto* nav = navigationController()) nav->popViewController(true);
}

template <class Model, class Cell>
std::shared_ptr<ui::TableViewCell> FollowListViewController<Model, Cell>::cellForRowAtIndexPath(
    ui::TableView& tv, const ui::IndexPath& ip) {
  auto cell = tv.dequeueReusableCellAs<Cell>(reuseIdentifier_);
  // A dequeued cell for a row past dataArr is returned unfilled rather than indexing out of range.
  if (!cell || ip.row < 0 || static_cast<size_t>(ip.row) >= dataArr.size()) return cell;
  cell->carebtn->setTag(ip.row + 1);
  // Old targets are removed first; otherwise a reused cell would fire click_btn once for each
  // earlier binding.
  cell->carebtn->removeTargets(ui::ControlEvent::TouchUpInside);
  auto weak = weakSelf(this);
  cell->carebtn->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control& b) {
    if (auto s = weak.lock()) s->click_btn(b.tag());
  });
  cell->refreshUI(dataArr[static_cast<size_t>(ip.row)]);
  return cell;
}

template <class Model, class Cell>
void FollowListViewController<Model, Cell>::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  if (ip.row < 0 || static_cast<size_t>(ip.row) >= dataArr.size()) return;
  auto page = ui::Storyboard(storyboard::kMine).instantiate(scene::kFriendPage);
  // A failed instantiate reaches push as null, which returns without navigating.
  if (page) page->setValue("user_id", base::Value(dataArr[static_cast<size_t>(ip.row)].user_id));
  push(*this, page);
}

template <class Model, class Cell>
void FollowListViewController<Model, Cell>::repaintRow(size_t index) {
  if (!tableView || index >= dataArr.size()) return;
  // If the table gives no cell of type Cell for the row, nothing is repainted here;
  // cellForRowAtIndexPath fills the row from dataArr when it is next asked for.
  auto cell = std::dynamic_pointer_cast<Cell>(tableView->cellForRowAtIndexPath({0, static_cast<int>(index)}));
  if (cell) cell->refreshUI(dataArr[index]);
}

// Explicit instantiations for the three lists, since the template's member definitions exist only
// in this file.
template class FollowListViewController<CareModel, CareCell>;
template class FollowListViewController<FansModel, FansCell>;
template class FollowListViewController<FriendCareModel, FriendCareCell>;

// ---- the three lists ----

CareTableViewController::CareTableViewController()
    : FollowListViewController("cell", FollowToggle::careCopy()) {
  setTitle("关注");
}

// Adds the find-friend bar button after the base setup; the button's action holds the screen only
// weakly.
void CareTableViewController::viewDidLoad() {
  FollowListViewController::viewDidLoad();
  auto weak = weakSelf(this);
  auto find = std::make_shared<ui::BarButtonItem>();
  find->image = gfx::Image::named("菜单_添加好友");
  find->accessibilityIdentifier = "FindFriendAction";
  find->action = [weak] {
    if (auto s = weak.lock()) s->FindFriendAction();
  };
  navigationItem().rightBarButtonItem = find;
}

void CareTableViewController::FindFriendAction() {
  push(*this, ui::Storyboard(storyboard::kMine).instantiate(scene::kFindfriend));
}

// concern_type "1" asks for the signed-in user's follows; the fans list below sends "2".
api::Call CareTableViewController::pageCall(long page) const {
  return api::queryConcern(currentUserId(), "1", page);
}

FansTableViewController::FansTableViewController()
    : FollowListViewController("cell", FollowToggle::fansCopy()) {
  setTitle("粉丝");
}

api::Call FansTableViewController::pageCall(long page) const {
  return api::queryConcern(currentUserId(), "2", page);
}

// Uses reuse identifier "mycell" and sets no title; setValue titles the screen once concern_type
// arrives.
FriendCareTableViewController::FriendCareTableViewController()
    : FollowListViewController("mycell", FollowToggle::friendCareCopy()) {}

void FriendCareTableViewController::setValue(const std::string& key, const base::Value& v) {
  FollowListViewController::setValue(key, v);
  if (key != "concern_type") return;
  concern_type = v.text();
  // Any concern_type other than "2" gets the follows title.
  setTitle(concern_type == "2" ? "粉丝" : "关注的人");
}

api::Call FriendCareTableViewController::pageCall(long page) const {
  // Both user_id and concern_type come through setValue; page 1, requested in viewDidLoad, reads
  // them as they stand at that moment.
  return api::queryConcernByMutual(currentUserId(), user_id, concern_type, page);
}

}  // namespace velmor
