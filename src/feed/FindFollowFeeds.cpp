/*
 * Runs the home screen's find and follow pages: it makes each table on first show, acts as both
 * tables' data source and delegate, and fills them from paged requests. Each request goes through
 * that feed's Pager, and its reply is ignored unless it still matches the pager's current request;
 * a reply then fills findArr_ or focusArr_ and reloads the table. The find table has one extra row
 * on top for the week and month top lists, which are fetched before the find feed's first page.
 * Row buttons carry tags that encode both the action and the item index; most taps go to the
 * host's hooks, while comment and strip taps open the player page here. All callbacks hold only
 * weak pointers, so a reply or tap that arrives after the feeds or their host are gone does
 * nothing.
 */
#include "src/feed/FindFollowFeeds.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "src/common/PagedTable.h"
#include "src/common/SceneIds.h"
#include "src/model/ModelMapper.h"
#include "src/net/Api.h"
#include "src/net/Reply.h"
#include "src/net/Session.h"
#include "src/ui/HUD.h"

namespace velmor {

namespace {

// An empty page after the first: the footer says there is no more, until a page brings some (a pull-up
// still asks for the next page).
void showNoMore(const std::shared_ptr<ui::TableView>& table, const PageRequest& r, bool empty) {
  // Does nothing for a table not made yet or one without a footer; otherwise it sets the flag on
  // an empty follow-on page and clears it on page 1 or on a page with items.
  if (!table || !table->refreshFooter()) return;
  table->refreshFooter()->setNoMoreData(!r.replacesList() && empty);
}

}  // namespace

namespace {

constexpr const char* kLoadingText = "数据加载中";
// Tag offsets that let one button tag carry both the action and the row index; for example, the
// author button of item 7 has tag 10007.
constexpr int kAuthorTagBase = 10000;
constexpr int kShareTagBase = 100000;
constexpr int kFollowTagBase = 1000000;

gfx::Size screenSize() {
  return ui::Application::shared().screenSize();
}

// The week or month list of a top-list reply; anything but an array counts as an empty list.
base::Json topList(const base::Json& root, const char* key) {
  // A reply that lacks the key, or holds a non-array under it, leaves the strip empty rather than
  // holding a stray value.
  const auto v = base::Value::at(root, key);
  return v.isArray() ? v.json() : base::Json::array();
}

}  // namespace

std::shared_ptr<FindFollowFeeds> FindFollowFeeds::create(std::weak_ptr<ui::ViewController> host,
                                                         Hooks hooks) {
  // Every table hookup and every request calls shared_from_this(), so the object must be owned by
  // a shared_ptr from the start; create() guarantees that.
  return std::make_shared<FindFollowFeeds>(Token{}, std::move(host), std::move(hooks));
}

FindFollowFeeds::FindFollowFeeds(Token, std::weak_ptr<ui::ViewController> host, Hooks hooks)
    : host_(std::move(host)), hooks_(std::move(hooks)) {}

FindFollowFeeds::~FindFollowFeeds() {
  // Stops any inline video before the tables and arrays it plays from are destroyed.
  inlinePlayer_.close();
}

// ---- tables ----

std::shared_ptr<ui::TableView> FindFollowFeeds::makeTable(int tag) {
  const auto size = screenSize();
  auto table = std::make_shared<ui::TableView>(gfx::Rect{0, 64, size.width, size.height - 64});
  table->setTag(tag);
  table->setBackgroundColor(gfx::Color::rgb(246, 246, 246));
  table->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  auto self = shared_from_this();
  // The table is given only a weak link to this object, so that ownership does not run in a cycle.
  table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  table->registerCell<PraiseCell>(PraiseCell::kReuseIdentifier);

  using S = FindFollowFeeds;
  const bool find = tag == kFindTableTag;
  // Binds the table's pull-down and pull-up to the matching feed's refresh methods, chosen by the
  // table's tag.
  pagedTable::attachRefresh(*this, *table, true, find ? &S::refreshData_find_new : &S::refreshData_focus_new,
                            find ? &S::refreshData_find_more : &S::refreshData_focus_more);

  if (hooks_.placeTable) {
    hooks_.placeTable(table);
  } else if (auto h = host()) {
    // Just above the hot pager, so that everything laid over the feeds stays above them.
    auto& root = *h->view();
    const ui::View* pager = nullptr;
    for (const auto& v : root.subviews()) {
      // If several subviews match, the last one wins, so the table goes above the topmost tag-1
      // table.
      if (v->tag() == 1 && dynamic_cast<ui::TableView*>(v.get())) pager = v.get();
    }
    if (pager) {
      root.insertSubviewAbove(table, pager);
    } else {
      // If there is no hot pager, index 0 places the table beneath every other subview of the
      // host.
      root.insertSubview(table, 0);
    }
  }
  return table;
}

void FindFollowFeeds::ensureFindTable() {
  if (find_tableView_) return;
  find_tableView_ = makeTable(kFindTableTag);
  // Only the find table needs FindCell, for its top-list header row; makeTable already registered
  // PraiseCell for both tables.
  find_tableView_->registerCell<FindCell>(FindCell::kReuseIdentifier);
  // The find table's inline player gets the wide cover frame, and the follow table's (below) gets
  // the square one, matching the cover kinds that cellForRowAtIndexPath passes to refreshUI.
  inlinePlayer_.addTable(find_tableView_, {InlinePlayer::wideCoverFrame(screenSize().width), 1, true,
                                           InlinePlayer::videosOf(findArr_)});
}

void FindFollowFeeds::ensureFocusTable() {
  if (focus_tableView_) return;
  focus_tableView_ = makeTable(kFocusTableTag);
  inlinePlayer_.addTable(focus_tableView_, {InlinePlayer::squareCoverFrame(screenSize().width), 0, false,
                                            InlinePlayer::videosOf(focusArr_)});
}

void FindFollowFeeds::reloadFind() {
  if (find_tableView_) find_tableView_->reloadData();
}

void FindFollowFeeds::reloadFocus() {
  if (focus_tableView_) focus_tableView_->reloadData();
}

// ---- page switching ----

void FindFollowFeeds::showFind() {
  ensureFindTable();
  find_tableView_->setHidden(false);
  if (focus_tableView_) focus_tableView_->setHidden(true);
  // find_is_click_ stays 1 until a find reply brings data, so each visit repeats the top-list
  // request until one succeeds; the find feed itself is then requested from the top-list reply.
  if (find_is_click_ == 1) requestData_find_week();
}

void FindFollowFeeds::showFollow() {
  ensureFocusTable();
  focus_tableView_->setHidden(false);
  if (find_tableView_) find_tableView_->setHidden(true);
}

void FindFollowFeeds::hideTables() {
  if (find_tableView_) find_tableView_->setHidden(true);
  if (focus_tableView_) focus_tableView_->setHidden(true);
}

void FindFollowFeeds::closePlayer() {
  inlinePlayer_.close();
}

void FindFollowFeeds::viewWillDisappear() {
  closePlayer();
}

void FindFollowFeeds::userChanged() {
  closePlayer();

  // The follow feed belongs to the user who was signed in.
  focusPager_.reset();
  focusArr_.clear();
  // Resetting the counter to 1 makes the host load the follow feed again on the next follow visit.
  focus_is_click_ = 1;
  reloadFocus();
  const bool followShown = focus_tableView_ && !focus_tableView_->isHidden();
  if (followShown && isLoggedIn()) requestData_focus();

  // The find rows carry the viewer's likes and follows.
  if (find_tableView_ && !find_tableView_->isHidden()) {
    // Replacing the pager's current request also makes any reply still in flight for the old user
    // stale.
    sendFind(findPager_.refresh(), true);
  } else {
    findPager_.cancel();
    // Cancelling drops the old user's pending reply, and a counter of 1 makes the next showFind
    // reload the top lists and page 1.
    find_is_click_ = 1;
  }
}

// ---- requests ----

namespace {

// The loading hint one request showed, if it is still up.
void hideHint(const std::weak_ptr<ui::ProgressHud>& hint) {
  if (auto hud = hint.lock(); hud && hud->isVisible()) hud->hide(true);
}

}  // namespace

void FindFollowFeeds::requestData_find_week() {
  // The reply is ignored if the feeds or their host have gone away in the meantime.
  std::weak_ptr<FindFollowFeeds> weak = shared_from_this();
  api::topList().send([weak](const RequestError* error, const std::optional<std::string>& data) {
    auto self = weak.lock();
    auto host = self ? self->host() : nullptr;
    if (!host) return;
    handleReply(
        *host, error, data,
        [&](const base::Json& root) {
          self->week_top_ = topList(root, "week_top");
          self->month_top_ = topList(root, "month_top");
          // The find feed is requested only after the top lists arrive, so a failed top-list reply
          // leaves the find feed unrequested.
          self->requestData_find();
          self->reloadFind();
        },
        ReplyOptions().hideOnlyWithoutData());
  });
}

void FindFollowFeeds::requestData_find() {
  sendFind(findPager_.refresh(), true);
}

void FindFollowFeeds::requestData_focus() {
  sendFocus(focusPager_.refresh());
}

void FindFollowFeeds::sendFind(PageRequest r, bool showHint) {
  auto h = host();
  if (!h) return;
  std::weak_ptr<ui::ProgressHud> hint;
  if (showHint) {
    showHudInView(*h, *h->view(), kLoadingText, gfx::Color::clear());
    // Keeps the HUD this request showed, so that a stale reply can still hide it.
    hint = h->HUD;
  }
  std::weak_ptr<FindFollowFeeds> weak = shared_from_this();
  api::findList(r.page, currentUserId())
      .send([weak, r, hint](const RequestError* error, const std::optional<std::string>& data) {
        auto self = weak.lock();
        auto host = self ? self->host() : nullptr;
        if (!host) return;
        // A pull-down sent a newer page 1 meanwhile: this reply is no longer wanted, but the hint
        // its request showed goes all the same.
        if (!self->findPager_.isCurrent(r)) return hideHint(hint);
        // This counts every reply that carries data, even one whose body then fails to parse, so
        // showFind stops re-requesting the top lists after the first such reply.
        if (data) ++self->find_is_click_;
        const bool ok = handleReply(*host, error, data, [&](const base::Json& root) {
          auto items = mapListAt<PraiseModel>(root, "video_list");
          const bool empty = items.empty();
          // showNoMore runs only when the pager accepts the page; the table is reloaded in either
          // case.
          if (self->findPager_.succeeded(r, self->findArr_, std::move(items)))
            showNoMore(self->find_tableView_, r, empty);
          self->reloadFind();
        });
        // On failure the pager falls back, so find_page() again reports the last page that loaded.
        if (!ok) self->findPager_.failed(r);
      });
}

void FindFollowFeeds::sendFocus(PageRequest r) {
  auto h = host();
  if (!h) return;
  showHudInView(*h, *h->view(), kLoadingText, gfx::Color::clear());
  std::weak_ptr<ui::ProgressHud> hint = h->HUD;
  std::weak_ptr<FindFollowFeeds> weak = shared_from_this();
  api::concernList(currentUserId(), r.page)
      .send([weak, r, hint](const RequestError* error, const std::optional<std::string>& data) {
        auto self = weak.lock();
        auto host = self ? self->host() : nullptr;
        if (!host) return;
        if (!self->focusPager_.isCurrent(r)) return hideHint(hint);
        // Same rule as the find feed: this counter leaves 1 after the first follow reply with
        // data, which stops the host's automatic reload on later follow visits.
        if (data) ++self->focus_is_click_;
        const bool ok = handleReply(*host, error, data, [&](const base::Json& root) {
          auto items = mapListAt<PraiseModel>(root, "video_list");
          const bool empty = items.empty();
          if (self->focusPager_.succeeded(r, self->focusArr_, std::move(items)))
            showNoMore(self->focus_tableView_, r, empty);
          self->reloadFocus();
        });
        if (!ok) self->focusPager_.failed(r);
      });
}

void FindFollowFeeds::refreshData_find_new() {
  // The pager decides which page to ask for; the lambda only sends it. Both directions show the
  // loading hint.
  pagedTable::pullDown(*this, findPager_, [this](PageRequest r) { sendFind(r, true); });
}

void FindFollowFeeds::refreshData_find_more() {
  pagedTable::pullUp(*this, findPager_, [this](PageRequest r) { sendFind(r, true); });
}

void FindFollowFeeds::refreshData_focus_new() {
  pagedTable::pullDown(*this, focusPager_, [this](PageRequest r) { sendFocus(r); });
}

void FindFollowFeeds::refreshData_focus_more() {
  pagedTable::pullUp(*this, focusPager_, [this](PageRequest r) { sendFocus(r); });
}

void FindFollowFeeds::endRefresh() {
  for (const auto& t : {find_tableView_, focus_tableView_}) {
    // Either table may not exist yet, so each is checked before its pull controls are ended.
    if (t) t->endRefreshing();
  }
}

// ---- rows ----

double FindFollowFeeds::findRowHeight(double W, int row, const std::vector<PraiseModel>& list) {
  // An empty list gives 0 even for row 0, matching numberOfRowsInSection, which then reports no
  // rows at all.
  if (list.empty() || row < 0) return 0;
  if (row == 0) return FindCell::rowHeight(W);
  // Row 0 is the top-list header, so video rows are shifted by one: with 3 items, rows 1 to 3 map
  // to items 0 to 2, and row 4 gets 0.
  const auto i = static_cast<size_t>(row - 1);
  return i < list.size() ? PraiseCell::rowHeight(W, PraiseCell::kWideCover, list[i].video_describe) : 0;
}

double FindFollowFeeds::focusRowHeight(double W, int row, const std::vector<PraiseModel>& list) {
  if (row < 0 || static_cast<size_t>(row) >= list.size()) return 0;
  return PraiseCell::rowHeight(W, PraiseCell::kSquareCover, list[static_cast<size_t>(row)].video_describe);
}

int FindFollowFeeds::numberOfRowsInSection(ui::TableView& table, int) {
  // With no items the header row is hidden as well; 5 items give 6 rows.
  if (&table == find_tableView_.get()) return findArr_.empty() ? 0 : static_cast<int>(findArr_.size()) + 1;
  if (&table == focus_tableView_.get()) return static_cast<int>(focusArr_.size());
  return 0;
}

double FindFollowFeeds::heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  const double W = screenSize().width;
  if (&table == find_tableView_.get()) return findRowHeight(W, ip.row, findArr_);
  if (&table == focus_tableView_.get()) return focusRowHeight(W, ip.row, focusArr_);
  return 0;
}

std::shared_ptr<ui::TableViewCell> FindFollowFeeds::cellForRowAtIndexPath(ui::TableView& table,
                                                                          const ui::IndexPath& ip) {
  const bool find = &table == find_tableView_.get();
  auto self = shared_from_this();
  if (find && ip.row == 0) {
    auto cell = table.dequeueReusableCellAs<FindCell>(FindCell::kReuseIdentifier);
    if (!cell) return nullptr;
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    cell->delegate = std::static_pointer_cast<UITableViewCellDelegate>(self);
    cell->refreshUIweek(week_top_, month_top_);
    return cell;
  }

  // Any table other than the find table is served from the follow list.
  const auto& list = find ? findArr_ : focusArr_;
  // Example: find row 3 shows findArr_[2], while follow row 3 shows focusArr_[3].
  const int index = find ? ip.row - 1 : ip.row;
  if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
  auto cell = table.dequeueReusableCellAs<PraiseCell>(PraiseCell::kReuseIdentifier);
  if (!cell) return nullptr;
  const auto& item = list[static_cast<size_t>(index)];
  cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
  cell->delegate = std::static_pointer_cast<PraiseCellDelegete>(self);

  std::weak_ptr<FindFollowFeeds> weak = self;
  // Captured by reference, so the lambda must not outlive this call, which holds because wire is
  // only called right here.
  const Feed feed = find ? Feed::Find : Feed::Follow;
  auto wire = [&](ui::Button& b, int tag, void (FindFollowFeeds::*action)(ui::Button&)) {
    b.setTag(tag);
    // A reused cell still has the targets of the row it showed before.
    b.removeTargets(ui::ControlEvent::TouchUpInside);
    b.addTarget(ui::ControlEvent::TouchUpInside, [weak, action](ui::Control& sender) {
      if (auto s = weak.lock()) ((*s).*action)(static_cast<ui::Button&>(sender));
    });
  };
  // Like, author, share and follow buttons all go to one action per feed; the tag alone tells the
  // host which button it was and which item.
  auto rowAction = feed == Feed::Find ? &FindFollowFeeds::focusandfind : &FindFollowFeeds::focusandfind_focus;
  wire(*cell->PraiseBut, index, rowAction);
  wire(*cell->img_btn, index + kAuthorTagBase, rowAction);
  wire(*cell->share_btn, index + kShareTagBase, rowAction);
  wire(*cell->fucos_btn, index + kFollowTagBase, rowAction);
  // On the find list the comment tag is offset by kAuthorTagBase, so comment_click can tell the
  // feeds apart: find item 3 gives tag 10003, follow item 3 gives tag 3.
  wire(*cell->comment_btn, find ? index + kAuthorTagBase : index, &FindFollowFeeds::comment_click);

  cell->lab_heigth = PraiseCell::descriptionBand(item.video_describe);
  cell->refreshUI(item, find ? PraiseCell::kWideCover : PraiseCell::kSquareCover);
  return cell;
}

void FindFollowFeeds::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  // Plays or handles the row's inline video; a span tap just before this (see subject) keeps the
  // row from playing.
  inlinePlayer_.didSelectRowAtIndexPath(table, ip);
}

void FindFollowFeeds::didEndDisplayingCell(ui::TableView& table, ui::TableViewCell&,
                                           const ui::IndexPath& ip) {
  inlinePlayer_.didEndDisplayingCell(table, ip);
}

// ---- actions ----

bool FindFollowFeeds::drawerOpen() const {
  // Treated as closed when the host gave no isDrawerOpen hook.
  return hooks_.isDrawerOpen && hooks_.isDrawerOpen();
}

void FindFollowFeeds::push(const std::shared_ptr<ui::ViewController>& vc) {
  auto h = host();
  if (!h || !vc) return;
  // Without a navigation controller nothing is shown.
  if (auto* nav = h->navigationController()) nav->pushViewController(vc, true);
}

void FindFollowFeeds::openVideo(const std::string& url, const std::string& video_id) {
  auto vc = ui::Storyboard(storyboard::kMain).instantiate(scene::kPlayer);
  vc->setValue("url", url);
  vc->setValue("video_id", video_id);
  push(vc);
}

void FindFollowFeeds::clickScrollViewIndex(long tag) {
  if (drawerOpen()) {
    if (hooks_.hideDrawer) hooks_.hideDrawer();
    return;
  }
  const bool month = tag >= FindCell::kMonthTagBase;
  const auto& list = month ? month_top_ : week_top_;
  // Week tags start at 1, so week tag 3 opens week_top_[2]; tag kMonthTagBase opens month_top_[0].
  const long index = tag - (month ? FindCell::kMonthTagBase : 1);
  // Covers top lists that are not loaded yet as well as tags that point past the end of either
  // list.
  if (!list.is_array() || index < 0 || static_cast<size_t>(index) >= list.size()) return;
  const auto& item = list[static_cast<size_t>(index)];
  openVideo(base::Value::at(item, "video_url").text(), base::Value::at(item, "video_id").text());
}

void FindFollowFeeds::subject(const CTTextTapInfo& payload) {
  // Set before the login test: the row selection this touch causes must not play either way.
  inlinePlayer_.spanTapped();
  auto h = host();
  if (!h) return;
  auto* nav = h->navigationController();
  if (!isLoggedIn()) {
    // When signed out the login page is pushed and the navigation bar is shown; the span's search
    // is not opened.
    push(ui::Storyboard(storyboard::kMine).instantiate(scene::kLogin));
    if (nav) nav->setNavigationBarHidden(false);
    return;
  }
  auto value = [&](const char* key) {
    auto it = payload.find(key);
    // A key missing from the payload gives an empty string, so the page still opens, with an empty
    // search.
    return it == payload.end() ? std::string() : it->second;
  };
  auto vc = ui::Storyboard(storyboard::kMine).instantiate(scene::kMark);
  vc->setValue("searchType", value("key"));
  vc->setValue("searchText", value("value"));
  vc->setTitle(value("value"));
  push(vc);
}

void FindFollowFeeds::rowButton(Feed feed, ui::Button& sender) {
  // With no rowButton hook the tap does nothing.
  if (hooks_.rowButton) hooks_.rowButton(feed, sender);
}

void FindFollowFeeds::focusandfind(ui::Button& sender) {
  rowButton(Feed::Find, sender);
}

void FindFollowFeeds::focusandfind_focus(ui::Button& sender) {
  rowButton(Feed::Follow, sender);
}

void FindFollowFeeds::comment_click(ui::Button& sender) {
  closePlayer();
  const long t = sender.tag();
  // Decodes the tags set in cellForRowAtIndexPath: tag 10003 opens findArr_[3], and tag 3 opens
  // focusArr_[3].
  const bool find = t >= kAuthorTagBase;
  const auto& list = find ? findArr_ : focusArr_;
  const long index = find ? t - kAuthorTagBase : t;
  // The list may have been replaced since the cell was drawn, so a tag past the end is ignored.
  if (index < 0 || static_cast<size_t>(index) >= list.size()) return;
  const auto& item = list[static_cast<size_t>(index)];
  openVideo(item.video_url, item.video_id);
}

}  // namespace velmor
