/*
 * Shared base for video list screens, set by a Style. viewDidLoad chooses one of two row kinds.
 * Cards are handled here with VideoViewCell, VideoRowActions and an inline player over each card's
 * cover. Feed rows go to VideoResultRows, which supplies the cells, heights, share and actions.
 * Every page goes through sendPage, which calls the hooks willRequestPage, pageCall and
 * preparePage and merges the reply into dataArr through pager. Card buttons carry row tags, row +
 * 1 for like, share and delete and the row itself for comment, which the action methods turn back
 * into indices.
 */
#include "src/mine/VideoListViewController.h"

#include <algorithm>

#include "platform/ui/Alert.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "src/common/PagedTable.h"
#include "src/common/SceneIds.h"
#include "src/model/ModelMapper.h"
#include "src/net/Session.h"
#include "src/ui/Colors.h"
#include "src/ui/HUD.h"
#include "src/ui/SharedSelf.h"

namespace velmor {

namespace {

const gfx::Color kListGrey = gfx::Color::rgb(246, 246, 246);

double screenWidth() {
  return ui::Application::shared().screenSize().width;
}

// The loading hint one request showed, if it is still up.
void hideHint(const std::weak_ptr<ui::ProgressHud>& hint) {
  // The hint is hidden only if it still exists and is showing.
  if (auto hud = hint.lock(); hud && hud->isVisible()) hud->hide(true);
}

// Wires a row button to one action of the screen; a reused cell still has the targets of the row it
// showed before.
template <class Screen>
void wire(ui::Button& b, long tag, const std::weak_ptr<Screen>& weak, void (Screen::*action)(long)) {
  b.setTag(tag);
  // Old targets go first; otherwise a reused cell would also fire the action of the row it showed
  // before.
  b.removeTargets(ui::ControlEvent::TouchUpInside);
  b.addTarget(ui::ControlEvent::TouchUpInside, [weak, action](ui::Control& sender) {
    // The tag is read from the sender at tap time, so it is the row the cell shows now.
    if (auto s = weak.lock()) ((*s).*action)(sender.tag());
  });
}

}  // namespace

VideoListViewController::VideoListViewController(Style style) : style_(std::move(style)) {}

VideoListViewController::~VideoListViewController() {
  // The inline player is closed when the screen goes away.
  player.close();
}

void VideoListViewController::loadView() {
  ui::ViewController::loadView();
  tableView = pagedTable::addTableBelowBar(*view(), kListGrey, "tableView");
}

void VideoListViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  auto self = sharedSelf(this);
  tableView->setBackgroundColor(kListGrey);
  tableView->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  tableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  tableView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  // Cards: this class builds the cells and actions. Feed: VideoResultRows supplies the share, the
  // actions and the cells.
  if (style_.rows == Rows::Cards) {
    tableView->registerCell<VideoViewCell>(VideoViewCell::kReuseIdentifier);
    share = VideoShare::create(self, style_.share);
    pagedTable::attach(*this, *tableView, style_.pullDown);
    setUpCards();
  } else {
    rows = VideoResultRows::create(self, dataArr, {style_.share, &player});
    share = rows->share();
    rowActions = rows->actions();
    pagedTable::attach(*this, *tableView, style_.pullDown);
    rows->attach(tableView, PraiseCell::kReuseIdentifier);
  }
  // The first page, requested as a refresh.
  requestData();
}

// The cards' row actions, and the player over the cover 46 points down the card.
void VideoListViewController::setUpCards() {
  std::weak_ptr<VideoListViewController> weak = sharedSelf(this);
  VideoRowActions::Host host;
  host.screen = weak;
  host.needsLogin = false;
  // Only kList maps to dataArr; any other list gives null.
  host.items = [weak](int list) -> std::vector<PraiseModel>* {
    auto s = weak.lock();
    return s && list == kList ? &s->dataArr : nullptr;
  };
  host.repaintRow = [weak](int, size_t i) {
    if (auto s = weak.lock()) s->repaintRow(i);
  };
  host.share = [weak](int, const PraiseModel& item) {
    if (auto s = weak.lock(); s && s->share) s->share->open(ShareItem::from(item));
  };
  rowActions = VideoRowActions::create(std::move(host));
  const double W = screenWidth();
  // The player covers the card's cover: x 8, y 46, W - 16 wide and 9/16 of that high. On a
  // 375-point screen that is 359 by 201.9375.
  player.addTable(tableView, {{8, 46, W - 16, (W - 16) * 9 / 16}, 0, false, InlinePlayer::videosOf(dataArr)});
}

void VideoListViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  ui::Application::shared().statusBarHidden = false;
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

void VideoListViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  // Nothing plays on a screen nobody sees.
  player.close();
}

void VideoListViewController::push(std::shared_ptr<ui::ViewController> vc) {
  if (!vc) return;
  if (auto* nav = navigationController()) nav->pushViewController(std::move(vc), true);
}

void VideoListViewController::BackAction() {
  if (auto* nav = navigationController()) nav->popViewController(true);
}

// ---- pages ----

void VideoListViewController::requestData() {
  sendPage(pager.refresh());
}

void VideoListViewController::refreshData_new() {
  pagedTable::pullDown(*this, pager, [this](PageRequest r) { sendPage(r); });
}

void VideoListViewController::refreshData_more() {
  pagedTable::pullUp(*this, pager, [this](PageRequest r) { sendPage(r); });
}

void VideoListViewController::endRefresh() {
  pagedTable::endRefresh(tableView.get());
}

void VideoListViewController::sendPage(PageRequest r) {
  using S = VideoListViewController;
  // Runs before the loading hint shows; the friend page uses it to ask for its header.
  willRequestPage(r);
  showHudInView(*this, *view(), kLoadingText, gfx::Color::clear());
  // Taken now, since a later request may replace HUD with its own hint.
  std::weak_ptr<ui::ProgressHud> hint = HUD;
  auto take = [r](S& s, const base::Json& root) {
    const auto list = base::Value::at(root, "video_list");
    // A reply without its list says nothing about the list: it is not taken as an empty page.
    if (!list.isArray()) {
      showErrorHint(s, kLoadFailedText);
      return false;
    }
    auto items = mapList<PraiseModel>(list.json());
    s.preparePage(items);
    // Read before the items are moved into the pager.
    const bool empty = items.empty();
    // The rows under an open player change when page 1 replaces them.
    if (r.replacesList()) s.player.close();
    // The pager replaces or extends dataArr depending on the request.
    s.pager.succeeded(r, s.dataArr, std::move(items));
    // The footer says so after an empty later page; a pull-up still asks for the next one.
    if (auto footer = s.tableView->refreshFooter()) footer->setNoMoreData(!r.replacesList() && empty);
    return true;
  };
  // A newer request took over: its reply is the one wanted, but this request's hint goes.
  pageCall(r.page).send(pagedTable::reply(weakSelf(this), r, &S::pager, &S::tableView, take,
                                          [hint](S&) { hideHint(hint); }));
}

// ---- rows ----

double VideoListViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  // Feed rows get their heights from rows; every card has the same height for the screen width.
  return rows ? rows->rowHeight(ip.row) : cardRowHeight(screenWidth());
}

std::shared_ptr<ui::TableViewCell> VideoListViewController::cellForRowAtIndexPath(ui::TableView& tv,
                                                                                  const ui::IndexPath& ip) {
  if (rows) return rows->cell(tv, ip);
  // A row outside dataArr gets no cell.
  if (ip.row < 0 || static_cast<size_t>(ip.row) >= dataArr.size()) return nullptr;
  const auto& item = dataArr[static_cast<size_t>(ip.row)];
  const long r = ip.row;
  auto self = sharedSelf(this);
  std::weak_ptr<VideoListViewController> weak = self;

  auto cell = tv.dequeueReusableCellAs<VideoViewCell>(VideoViewCell::kReuseIdentifier);
  if (!cell) return nullptr;
  // Like, share and delete carry row + 1; comment carries the row itself.
  wire(*cell->PraiseBtn, r + 1, weak, &VideoListViewController::click_btn);
  wire(*cell->share_btn, r + 1, weak, &VideoListViewController::share_btn);
  wire(*cell->comment_btn, r, weak, &VideoListViewController::comment_click);
  if (style_.deletable) {
    wire(*cell->delete_btn, r + 1, weak, &VideoListViewController::delete_btn);
  } else {
    // On a screen without delete the button is hidden and has no action.
    cell->delete_btn->removeTargets(ui::ControlEvent::TouchUpInside);
  }
  cell->delete_btn->setHidden(!style_.deletable);
  cell->refreshUI(item, "");
  cell->delegate = std::static_pointer_cast<VideoCellDelegete>(self);
  return cell;
}

void VideoListViewController::repaintRow(size_t i) {
  // Nothing is repainted unless the table gives a VideoViewCell for that row.
  if (!tableView || i >= dataArr.size()) return;
  auto cell = tableView->cellForRowAtIndexPath(ui::IndexPath::forRow(static_cast<int>(i), 0));
  if (auto card = std::dynamic_pointer_cast<VideoViewCell>(cell)) card->refreshActions(dataArr[i]);
}

void VideoListViewController::didSelectRowAtIndexPath(ui::TableView& tv, const ui::IndexPath& ip) {
  player.didSelectRowAtIndexPath(tv, ip);
}

void VideoListViewController::didEndDisplayingCell(ui::TableView& tv, ui::TableViewCell&,
                                                   const ui::IndexPath& ip) {
  player.didEndDisplayingCell(tv, ip);
}

// ---- actions ----

void VideoListViewController::click_btn(long tag) {
  // Feed rows handle the tag themselves; cards turn it back into the index tag - 1.
  if (rows) {
    rows->click_btn(tag);
    return;
  }
  if (rowActions) rowActions->like(kList, tag - 1);
}

void VideoListViewController::share_btn(long tag) {
  // The shared card's index is kept in select_num.
  select_num = tag - 1;
  if (rowActions) rowActions->share(kList, tag - 1);
}

void VideoListViewController::delete_btn(long tag) {
  // Tag 0 or a tag past the list is ignored.
  if (tag - 1 < 0 || static_cast<size_t>(tag - 1) >= dataArr.size()) return;
  // Only one confirmation or delete runs at a time. The hold is released on cancel or when the
  // delete reply arrives.
  InFlight::Hold hold = deleting_.take();
  if (!hold) return;  // a confirmation or a delete is under way
  index = tag - 1;
  // The video of the tapped card, whatever the list holds when the answer comes.
  const std::string video_id = dataArr[static_cast<size_t>(index)].video_id;
  ui::Application::shared().tintColor = kAccent;
  auto alert =
      std::make_shared<ui::AlertView>(kDeleteTitle, kDeleteMessage, std::weak_ptr<ui::AlertViewDelegate>{},
                                      "取消", std::vector<std::string>{"确定"});
  auto weak = weakSelf(this);
  alert->onButton = [weak, video_id, hold](int buttonIndex) {
    auto s = weak.lock();
    // Any button other than index 1, the "确定" button, counts as cancel.
    if (!s || buttonIndex != 1) {
      hold.release();  // cancelled: nothing else changes
      return;
    }
    s->deleteVideo(video_id, hold);
  };
  alert->show();
}

void VideoListViewController::deleteVideo(const std::string& video_id, InFlight::Hold hold) {
  auto weak = weakSelf(this);
  api::delVideo(video_id, currentUserId())
      .send([weak, video_id, hold](const RequestError* error, const std::optional<std::string>& data) {
        // Released before anything else, so a later delete can start even if the screen is gone.
        hold.release();
        auto s = weak.lock();
        if (!s) return;
        handleReply(*s, error, data, [&](const base::Json&) {
          auto& list = s->dataArr;
          // Found by id, not by index, since a reload may have reordered the list. If the video is
          // no longer there, the list stays as it is.
          const auto gone = std::remove_if(list.begin(), list.end(),
                                           [&](const PraiseModel& v) { return v.video_id == video_id; });
          if (gone == list.end()) return;
          // Closed before the rows shift under an open player.
          s->player.close();
          list.erase(gone, list.end());
          s->tableView->reloadData();
        });
        // Only now: a reload answered before the delete could still hold the video.
        s->requestData();
      });
}

void VideoListViewController::openVideo(long i) {
  if (i < 0 || static_cast<size_t>(i) >= dataArr.size()) return;
  const auto& item = dataArr[static_cast<size_t>(i)];
  auto vc = ui::Storyboard(storyboard::kMain).instantiate(scene::kPlayer);
  if (!vc) return;
  // The player scene gets the item's url and video id.
  vc->setValue("url", item.video_url);
  vc->setValue("video_id", item.video_id);
  push(vc);
}

void VideoListViewController::comment_click(long tag) {
  // The inline player is closed before the full player opens.
  player.close();
  openVideo(tag);
}

void VideoListViewController::subject(const CTTextTapInfo& obj) {
  // The player is told of the span tap before the tap is handled.
  player.spanTapped();
  pushMark(*this, obj);
}

}  // namespace velmor
