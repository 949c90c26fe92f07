#include "src/feed/HotFeed.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "src/common/SceneIds.h"
#include "src/model/ListReader.h"
#include "src/model/ModelMapper.h"
#include "src/net/Api.h"
#include "src/net/Reply.h"
#include "src/net/Session.h"
#include "src/ui/HUD.h"

namespace velmor {

namespace {

const gfx::Color kPagerGrey = gfx::Color::rgb(231, 231, 231);
const gfx::Color kSystemYellow = gfx::Color::rgb(255, 255, 0);
constexpr double kTopOfPager = 104;

const HotModel* itemAt(const HotList& list, long index) {
  if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
  return &list[static_cast<size_t>(index)];
}

}  // namespace

std::vector<HotType> HotFeed::mapTypeList(const base::Json& reply) {
  return mapList<HotType>(base::Value::at(reply, "type_list").json(), [](const base::Json& item) {
    return HotType{base::Value::at(item, "week_cover").text(),
                   static_cast<long>(base::Value::at(item, "video_id").integerValue())};
  });
}

std::vector<HotModel> HotFeed::mapHotList(const base::Json& reply) {
  return mapListAt<HotModel>(reply, "video_list");
}

std::optional<std::vector<HotModel>> HotFeed::readHotList(std::string_view bytes) {
  return readHotModels(bytes, "video_list");
}

void HotFeed::build(ui::View& hostView) {
  const gfx::Size screen = ui::Application::shared().screenSize();
  const double W = screen.width, H = screen.height;
  myview = std::make_shared<ui::View>(gfx::Rect(0, kTopOfPager, W, H - kTopOfPager));
  myview->setAccessibilityIdentifier("myview");
  hostView.addSubview(myview);

  // A table turned a quarter turn anticlockwise: its rows lie side by side and its vertical
  // scrolling pages horizontally.
  tableView = std::make_shared<ui::TableView>(gfx::Rect(0, 0, H - kTopOfPager, W));
  tableView->setCenter(myview->center());
  tableView->setTransform(gfx::AffineTransform::rotation(-std::numbers::pi / 2));
  tableView->setAccessibilityIdentifier("hotPager");
  tableView->pagingEnabled = true;
  tableView->showsVerticalScrollIndicator = false;
  tableView->rowHeight = W;
  tableView->setTag(1);
  tableView->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  tableView->setBackgroundColor(kPagerGrey);
  auto self = shared_from_this();
  tableView->setDelegate(self);
  tableView->setDataSource(self);
  tableView->registerCell<HotCell>(HotCell::kReuseIdentifier);
  hostView.addSubview(tableView);
}

void HotFeed::showLoadingHint() {
  auto& screen = host_->hotFeedScreen();
  showHudInView(screen, *screen.view(), "数据加载中", gfx::Color::clear());
}

void HotFeed::requestData_type() {
  // The screen owns the feed: a reply that comes after the screen has gone has no one to tell.
  api::typeList().send([weak = weak_from_this()](const RequestError* error,
                                                 const std::optional<std::string>& data) {
    auto self = weak.lock();
    if (!self) return;
    handleReply(
        self->host_->hotFeedScreen(), error, data,
        [&](const base::Json& root) {
          self->type_list = mapTypeList(root);
          // The first page is the first type's.
          if (!self->type_list.empty()) self->type_id = self->type_list.front().video_id;
          self->host_->hotFeedDidLoadTypes();
          self->requestData_hot(self->hotPager_.refresh());
          self->tableView->reloadData();
        },
        ReplyOptions().noStatusTest());
  });
}

void HotFeed::requestData_hot(const PageRequest& r) {
  const long typeId = type_id;
  CacheTicket ticket;
  if (r.replacesList()) {
    ticket.serial = ++firstPageSerial_;
    ticket.userEpoch = userEpoch_;
    newestFirstPage_[typeId] = ticket.serial;
  }
  // The reply is read into cards on the transfer's thread, as it arrives: the main thread only takes
  // them (the cards' memory is made there too, not in the middle of a frame).
  auto arrived = std::make_shared<std::optional<std::vector<HotModel>>>();
  api::hotList(r.page, typeId, currentUserId())
      .send(
          [weak = weak_from_this(), typeId, r, ticket, arrived](const RequestError* error,
                                                                const std::optional<std::string>& data) {
            if (auto self = weak.lock())
              self->applyHotReply(typeId, r, ticket, error, data, std::move(*arrived));
          },
          [arrived](const std::string& data) { *arrived = readHotList(data); });
}

bool HotFeed::mayWriteCache(long typeId, const CacheTicket& ticket) const {
  if (ticket.serial == 0 || ticket.userEpoch != userEpoch_) return false;
  auto newest = newestFirstPage_.find(typeId);
  return newest != newestFirstPage_.end() && newest->second == ticket.serial;
}

void HotFeed::applyHotReply(long typeId, const PageRequest& r, const CacheTicket& ticket,
                            const RequestError* error, const std::optional<std::string>& data,
                            std::optional<std::vector<HotModel>> cards) {
  auto& screen = host_->hotFeedScreen();
  // A plain successful reply was read straight into the cards as it arrived; any other takes the
  // general way.
  if (cards) {
    hideHud(screen);  // as the reply pattern does for a success
    applyHotCards(typeId, r, ticket, std::move(*cards));
    return;
  }
  const bool ok = handleReply(screen, error, data, [&](const base::Json& root) {
    applyHotCards(typeId, r, ticket, mapHotList(root));
  });
  if (!ok && typeId == type_id) hotPager_.failed(r);
}

void HotFeed::applyHotCards(long typeId, const PageRequest& r, const CacheTicket& ticket,
                            std::vector<HotModel> items) {
  // A card is measured once, by the first page that shows it (HotCell::refreshUI): the measure
  // travels with the card into the list, the cache and every page that shows it later.
  // The cache, the list and the pages that show them share the cards: nothing is copied.
  if (r.replacesList()) {
    const HotList firstPage(std::move(items));
    // Only the newest first page of the type, asked for the user still signed in, is kept: an older
    // one answered late, or one asked for the previous user, would put back stale pages and flags.
    if (mayWriteCache(typeId, ticket)) allData_dic[cacheKey(typeId)] = firstPage;
    // A reply for a type that is no longer current only renews that type's cache.
    if (typeId == type_id && hotPager_.succeeded(r)) {
      collectionArr = firstPage;
      exhaustedTypes_.erase(typeId);
    }
  } else if (typeId == type_id && hotPager_.succeeded(r)) {
    // After an empty later page the footer says there is no more, until a page brings some.
    if (items.empty()) {
      exhaustedTypes_.insert(typeId);
    } else {
      exhaustedTypes_.erase(typeId);
    }
    collectionArr.append(std::move(items));
  }
  tableView->reloadData();
}

void HotFeed::userChanged() {
  allData_dic.clear();
  ++userEpoch_;  // replies still on their way were asked for the previous user
  pageOffsets_.clear();
  exhaustedTypes_.clear();
  if (type_list.empty()) return;  // the type list's reply asks for the first page itself
  // The shown cards stay until the new page arrives, so no hint covers the screen.
  requestData_hot(hotPager_.refresh());
}

void HotFeed::selectType(size_t index) {
  if (index >= type_list.size()) return;
  tableView->selectRow(ui::IndexPath::forRow(static_cast<int>(index), 0), true,
                       ui::TableViewScrollPosition::Middle);
  switchToType(index);
}

void HotFeed::switchToType(size_t index) {
  if (index >= type_list.size()) return;
  type_id = type_list[index].video_id;
  hotPager_.reset();
  auto cached = allData_dic.find(cacheKey(type_id));
  if (cached != allData_dic.end() && !cached->second.empty()) {
    collectionArr = cached->second;
    // The cache is the type's first page: the next pull-up asks for page 2.
    hotPager_.succeeded(hotPager_.refresh());
    return;
  }
  showLoadingHint();
  collectionArr.clear();
  requestData_hot(hotPager_.refresh());
}

const HotList& HotFeed::listForRow(size_t row) const {
  static const HotList kNone;
  if (row >= type_list.size()) return kNone;
  const long id = type_list[row].video_id;
  if (id == type_id) return collectionArr;
  auto cached = allData_dic.find(cacheKey(id));
  return cached == allData_dic.end() ? kNone : cached->second;
}

int HotFeed::numberOfRowsInSection(ui::TableView&, int) {
  return static_cast<int>(type_list.size());
}

double HotFeed::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return ui::Application::shared().screenSize().width;
}

std::shared_ptr<ui::TableViewCell> HotFeed::cellForRowAtIndexPath(ui::TableView& tv,
                                                                  const ui::IndexPath& ip) {
  auto cell = tv.dequeueReusableCellAs<HotCell>(HotCell::kReuseIdentifier);
  if (!cell) return nullptr;
  cell->setBackgroundColor(kSystemYellow);
  cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
  // Turned back a quarter turn, the page stands upright.
  cell->contentView()->setTransform(gfx::AffineTransform::rotation(std::numbers::pi / 2));
  cell->setNeedsLayout();
  const size_t row = static_cast<size_t>(std::max(0, ip.row));
  // A reused page keeps the offset of the type it showed before: that type's offset is kept, and
  // this type's own (the top for a type not shown yet) is put back.
  auto page = cell->collection;
  if (page && cell->shownType) pageOffsets_[*cell->shownType] = page->contentOffset();
  cell->refreshUI(listForRow(row));
  const std::optional<long> typeId =
      row < type_list.size() ? std::optional<long>(type_list[row].video_id) : std::nullopt;
  if (page) {
    auto saved = typeId ? pageOffsets_.find(*typeId) : pageOffsets_.end();
    gfx::Point offset = page->minimumContentOffset();
    if (saved != pageOffsets_.end()) {
      const gfx::Point hi = page->maximumContentOffset();
      offset = {offset.x, std::clamp(saved->second.y, offset.y, std::max(offset.y, hi.y))};
    }
    if (!(offset == page->contentOffset())) page->setContentOffset(offset);
    if (auto footer = page->refreshFooter())
      footer->setNoMoreData(typeId && exhaustedTypes_.count(*typeId) > 0);
  }
  cell->shownType = typeId;
  cell->delegate = shared_from_this();
  return cell;
}

void HotFeed::scrollViewDidScroll(ui::ScrollView& sv) {
  if (&sv != tableView.get()) return;
  const double W = ui::Application::shared().screenSize().width;
  host_->hotFeedPagerDidScroll(sv.contentOffset().y / W);
}

void HotFeed::scrollViewDidEndDecelerating(ui::ScrollView& sv) {
  if (&sv != tableView.get()) return;
  const double W = ui::Application::shared().screenSize().width;
  const double k = std::trunc(sv.contentOffset().y / W);
  if (!(k >= 0) || k >= static_cast<double>(type_list.size())) return;
  switchToType(static_cast<size_t>(k));
}

void HotFeed::clickhotindex(HotCell& cell, long code) {
  auto& screen = host_->hotFeedScreen();
  auto* nav = screen.navigationController();
  if (code >= HotCell::kAvatarBase) {
    const HotModel* item = itemAt(cell.dataArr(), code - HotCell::kAvatarBase);
    if (!item || !nav) return;
    auto page = ui::Storyboard(storyboard::kMine).instantiate(scene::kFriendPage);
    page->setValue("user_id", base::Value(item->author_id));
    nav->pushViewController(page, true);
  } else if (code >= HotCell::kFollowBase) {
    // The follow-state icon only shows the state.
  } else if (code < 0) {
    auto r =
        code == HotCell::kPullDown ? std::optional<PageRequest>(hotPager_.refresh()) : hotPager_.loadMore();
    // A pull-up while a page is still on its way waits for it.
    if (!r) return;
    showLoadingHint();
    requestData_hot(*r);
  } else if (code >= 1) {
    const HotModel* item = itemAt(cell.dataArr(), code - 1);
    if (!item || !nav) return;
    auto player = ui::Storyboard(storyboard::kMain).instantiate(scene::kPlayer);
    player->setValue("url", base::Value(item->video_url));
    player->setValue("video_id", base::Value(item->video_id));
    nav->pushViewController(player, true);
  }
}

void HotFeed::subjectcell(const CTTextTapInfo& obj) {
  host_->subjectcell(obj);
}

}  // namespace velmor
