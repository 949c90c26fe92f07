/*
 * Builds the system notices screen. loadView puts a grey table with no separators below the bar.
 * viewDidLoad makes the controller the table's data source and delegate, attaches the paging
 * controls and asks for the first page. Each reply is mapped from "info_list" into dataArr through
 * page_no. After every reply heights_ is resized to one entry per notice, which lets
 * heightForRowAtIndexPath cache each text's measured height by width.
 */
#include "src/messages/SystemNotesViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "src/common/PagedTable.h"
#include "src/model/ModelMapper.h"
#include "src/net/Api.h"
#include "src/net/Session.h"
#include "src/ui/HUD.h"
#include "src/ui/SharedSelf.h"
#include "src/ui/ToolClassController.h"

namespace velmor {

namespace {
const gfx::Color kNotesTableGrey = gfx::Color::rgb(238, 238, 238);
constexpr const char* kNoteCellId = "SystemNotes";
}  // namespace

SystemNotesViewController::SystemNotesViewController() {
  setTitle("系统通知");
}

void SystemNotesViewController::loadView() {
  ui::ViewController::loadView();
  systemtableView = pagedTable::addTableBelowBar(*view(), kNotesTableGrey, "systemtableView");
  systemtableView->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  systemtableView->setBackgroundColor(kNotesTableGrey);
}

void SystemNotesViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  auto self = sharedSelf(this);
  systemtableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  systemtableView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  systemtableView->registerCell<SystemNotesViewCell>(kNoteCellId);
  pagedTable::attach(*this, *systemtableView);
  // A refresh request, so the reply replaces the list.
  requestData(page_no.refresh());
}

void SystemNotesViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

void SystemNotesViewController::requestData(PageRequest r) {
  using S = SystemNotesViewController;
  showHudInView(*this, *view(), "数据加载中", gfx::Color::clear());
  api::querySysInfo(currentUserId(), r.page)
      .send(pagedTable::reply(weakSelf(this), r, &S::page_no, &S::systemtableView,
                              [r](S& s, const base::Json& root) {
                                // When the list is replaced, row i will hold a different notice,
                                // so every cached height is dropped; on a later page the earlier
                                // rows keep theirs.
                                if (r.replacesList()) s.heights_.clear();
                                s.page_no.succeeded(r, s.dataArr, mapListAt<SystemNotesModel>(root, "info_list"));
                                // Runs after the pager merged the page, so there is one Measured
                                // per notice; new entries start at width -1 and are measured on
                                // first use.
                                s.heights_.resize(s.dataArr.size());
                              }));
}

void SystemNotesViewController::refreshData_new() {
  pagedTable::pullDown(*this, page_no);
}

void SystemNotesViewController::refreshData_more() {
  pagedTable::pullUp(*this, page_no);
}

void SystemNotesViewController::endRefresh() {
  pagedTable::endRefresh(systemtableView.get());
}

void SystemNotesViewController::BackAction() {
  if (auto* nav = navigationController()) nav->popViewController(true);
}

std::shared_ptr<ui::TableViewCell> SystemNotesViewController::cellForRowAtIndexPath(ui::TableView& tv,
                                                                                    const ui::IndexPath& ip) {
  auto cell = tv.dequeueReusableCellAs<SystemNotesViewCell>(kNoteCellId);
  // A row outside dataArr leaves the dequeued cell as it was.
  if (cell && ip.row >= 0 && static_cast<size_t>(ip.row) < dataArr.size())
    cell->refreshUI(dataArr[static_cast<size_t>(ip.row)]);
  return cell;
}

double SystemNotesViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  // A row outside dataArr gets the bare height, rowHeight(0) = 44.
  if (ip.row < 0 || static_cast<size_t>(ip.row) >= dataArr.size()) return SystemNotesViewCell::rowHeight(0);
  const size_t i = static_cast<size_t>(ip.row);
  // Keeps one entry per notice even if dataArr changed without a reply going through requestData.
  if (heights_.size() != dataArr.size()) heights_.resize(dataArr.size());
  // This matches the label width the cell lays out: on a 375-point screen, 375 - 87 = 288, and the
  // cell gives 375 - 60 = 315 for the block, less 27 = 288.
  const double width = ui::Application::shared().screenSize().width - SystemNotesViewCell::kTextInset;
  Measured& m = heights_[i];
  // The initial width of -1 never equals a screen width, so each notice is measured on its first
  // call and again only when the width changes.
  if (m.width != width) {
    m.width = width;
    m.height = ToolClassController::setTitle(dataArr[i].info_content, {width, 10000},
                                             static_cast<int>(SystemNotesViewCell::kFontSize));
    ++measurements;
  }
  // For a text 34 points high: 34 + 34 / 17 x 8 + 44 = 94.
  return SystemNotesViewCell::rowHeight(m.height);
}

}  // namespace velmor
