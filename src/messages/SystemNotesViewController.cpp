#include "src/messages/SystemNotesViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/Refresh.h"
#include "platform/ui/Window.h"
#include "src/model/ModelMapper.h"
#include "src/net/Api.h"
#include "src/net/Reply.h"
#include "src/net/Session.h"
#include "src/ui/HUD.h"
#include "src/ui/SharedSelf.h"
#include "src/ui/ToolClassController.h"

namespace velmor {

namespace {
const gfx::Color kTableGrey = gfx::Color::rgb(238, 238, 238);
constexpr double kBarHeight = 64;
constexpr const char* kCellId = "SystemNotes";
}  // namespace

SystemNotesViewController::SystemNotesViewController() {
  setTitle("系统通知");
}

void SystemNotesViewController::loadView() {
  ui::ViewController::loadView();
  auto& v = *view();
  v.setBackgroundColor(kTableGrey);
  const gfx::Rect b = v.bounds();
  systemtableView =
      std::make_shared<ui::TableView>(gfx::Rect(0, kBarHeight, b.width(), b.height() - kBarHeight));
  systemtableView->setAccessibilityIdentifier("systemtableView");
  systemtableView->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  systemtableView->setBackgroundColor(kTableGrey);
  v.addSubview(systemtableView);
}

void SystemNotesViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  auto self = sharedSelf(this);
  std::weak_ptr<SystemNotesViewController> weak = self;
  systemtableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  systemtableView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  systemtableView->registerCell<SystemNotesViewCell>(kCellId);
  auto back = std::make_shared<ui::BarButtonItem>();
  back->image = gfx::Image::named("返回");
  back->accessibilityIdentifier = "BackAction";
  back->action = [weak] {
    if (auto s = weak.lock()) s->BackAction();
  };
  navigationItem().leftBarButtonItem = back;
  ui::RefreshHeader::attach(*systemtableView, [weak] {
    if (auto s = weak.lock()) s->refreshData_new();
  });
  ui::RefreshFooter::attach(*systemtableView, [weak] {
    if (auto s = weak.lock()) s->refreshData_more();
  });
  requestData(page_no.refresh());
}

void SystemNotesViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

void SystemNotesViewController::requestData(PageRequest r) {
  showHudInView(*this, *view(), "数据加载中", gfx::Color::clear());
  auto weak = weakSelf(this);
  api::querySysInfo(currentUserId(), r.page)
      .send([weak, r](const RequestError* error, const std::optional<std::string>& data) {
        auto s = weak.lock();
        if (!s) return;
        if (!s->page_no.isCurrent(r)) return;
        const bool ok = handleReply(*s, error, data, [&](const base::Json& root) {
          if (r.replacesList()) s->heights_.clear();
          s->page_no.succeeded(r, s->dataArr, mapListAt<SystemNotesModel>(root, "info_list"));
          s->heights_.resize(s->dataArr.size());
          s->systemtableView->reloadData();
        });
        if (!ok) s->page_no.failed(r);
      });
}

void SystemNotesViewController::refreshData_new() {
  requestData(page_no.refresh());
  endRefresh();
}

void SystemNotesViewController::refreshData_more() {
  if (auto r = page_no.loadMore()) requestData(*r);
  endRefresh();
}

void SystemNotesViewController::endRefresh() {
  systemtableView->endRefreshing();
}

void SystemNotesViewController::BackAction() {
  if (auto* nav = navigationController()) nav->popViewController(true);
}

std::shared_ptr<ui::TableViewCell> SystemNotesViewController::cellForRowAtIndexPath(ui::TableView& tv,
                                                                                    const ui::IndexPath& ip) {
  auto cell = tv.dequeueReusableCellAs<SystemNotesViewCell>(kCellId);
  if (cell && ip.row >= 0 && static_cast<size_t>(ip.row) < dataArr.size())
    cell->refreshUI(dataArr[static_cast<size_t>(ip.row)]);
  return cell;
}

double SystemNotesViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  if (ip.row < 0 || static_cast<size_t>(ip.row) >= dataArr.size()) return SystemNotesViewCell::rowHeight(0);
  const size_t i = static_cast<size_t>(ip.row);
  if (heights_.size() != dataArr.size()) heights_.resize(dataArr.size());
  const double width = ui::Application::shared().screenSize().width - SystemNotesViewCell::kTextInset;
  Measured& m = heights_[i];
  if (m.width != width) {
    m.width = width;
    m.height = ToolClassController::setTitle(dataArr[i].info_content, {width, 10000},
                                             static_cast<int>(SystemNotesViewCell::kFontSize));
    ++measurements;
  }
  return SystemNotesViewCell::rowHeight(m.height);
}

}  // namespace velmor
