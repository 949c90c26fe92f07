/*
 * Drives the message centre's three notice tabs from constant NoticeTab records. withTab maps a
 * tab number to its record, and each per-tab step (paging, switching, filling cells, deleting) is
 * a template over that record that reaches the controller's fields through member pointers.
 * loadView builds the hidden tag-carrying table and the tab bar; viewDidLoad wires the buttons,
 * makes one list table per tab with only comments visible, then asks for the badge flags and the
 * first comments page. Data-source calls pick their list from the calling table's tag, which
 * makeTable sets to the tab number, while pulls follow the tag of `tableview`.
 */
#include "src/messages/CommentViewController.h"

#include <algorithm>

#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "src/common/PagedTable.h"
#include "src/common/SceneIds.h"
#include "src/model/ModelMapper.h"
#include "src/net/Api.h"
#include "src/net/Session.h"
#include "src/ui/HUD.h"
#include "src/ui/SharedSelf.h"

namespace velmor {

// What differs between the three tabs.
template <class Model>
struct NoticeTab {
  int tab;
  api::Call (*operation)(const std::string& user_id, long page_no);
  std::vector<Model> CommentViewController::*list;
  std::shared_ptr<ui::TableView> CommentViewController::*table;
  Pager CommentViewController::*pager;
  // Set to 1 on a tab's first successful page; showTab stops asking for the list on tab taps once
  // it is 1.
  int64_t CommentViewController::*loaded;
  std::shared_ptr<ui::Label> CommentViewController::*badge;
  const char* flagKey;  // of queryNewInfo
  void (*registerCell)(ui::TableView&);
  void (*refreshCell)(ui::TableViewCell&, const Model&);
  std::string Model::*avatarUser;  // whose page an avatar tap opens
  // Tag offsets per tab: comments 1 and 11, likes 101 and 1001, @ 10001 and 100001. For example,
  // comments row 3 tags its avatar 4 and its cover 14.
  long avatarTag, coverTag;        // the buttons' tags on row 0
  // Gives the underline's x from the bar width. For a bar 271 wide: comments 30, likes about
  // 115.3, @ about 200.7.
  double (*underlineX)(double barWidth);
};

namespace {

using VC = CommentViewController;
const gfx::Color kTableGrey = gfx::Color::rgb(231, 231, 231);
constexpr double kBarHeight = 64;
constexpr const char* kCellId = "cell";

// Every table registers its cell class under the same kCellId that cellForRowAtIndexPath dequeues.
template <class Cell>
void registerAs(ui::TableView& t) {
  t.registerCell<Cell>(kCellId);
}
template <class Cell, class Model>
void refreshAs(ui::TableViewCell& c, const Model& m) {
  // A cell of another class is left untouched.
  if (auto* cell = dynamic_cast<Cell*>(&c)) cell->refreshUI(m);
}

const NoticeTab<MineCommentModel> kCommentTab{VC::kComments,
                                              &api::queryCommentInfo,
                                              &VC::comArr,
                                              &VC::comment_tableView,
                                              &VC::page_com,
                                              &VC::index_com,
                                              &VC::com_Lb,
                                              "is_new_comment",
                                              &registerAs<Mine_commentCell>,
                                              &refreshAs<Mine_commentCell, MineCommentModel>,
                                              &MineCommentModel::com_user_id,
                                              1,
                                              11,
                                              [](double) { return 30.0; }};
const NoticeTab<MinePraiseModel> kPraiseTab{VC::kLikes,
                                            &api::queryPraiseInfo,
                                            &VC::praArr,
                                            &VC::praise_tableView,
                                            &VC::page_pra,
                                            &VC::index_pra,
                                            &VC::pra_Lb,
                                            "is_new_like",
                                            &registerAs<Mine_praiseCell>,
                                            &refreshAs<Mine_praiseCell, MinePraiseModel>,
                                            &MinePraiseModel::user_id,
                                            101,
                                            1001,
                                            [](double w) { return w / 3 + 25; }};
const NoticeTab<MineAtModel> kAtTab{VC::kAt,
                                    &api::queryAitInfo,
                                    &VC::atArr,
                                    &VC::at_tableView,
                                    &VC::page_at,
                                    &VC::index_at,
                                    &VC::at_Lb,
                                    "is_new_ait",
                                    &registerAs<Mine_atCell>,
                                    &refreshAs<Mine_atCell, MineAtModel>,
                                    &MineAtModel::ait_user_id,
                                    10001,
                                    100001,
                                    [](double w) { return w / 3 * 2 + 20; }};

// Does nothing when the screen was not instantiated or when no navigation controller holds this
// screen.
void push(ui::ViewController& screen, std::shared_ptr<ui::ViewController> vc) {
  if (!vc) return;
  if (auto* nav = screen.navigationController()) nav->pushViewController(std::move(vc), true);
}

}  // namespace

// kLikes selects likes, kAt selects @, and any other value selects comments, so an unknown tag
// falls back to comments. The generic callers are instantiated once per model type.
template <class F>
void CommentViewController::withTab(int tab, F&& f) {
  if (tab == kLikes) {
    f(kPraiseTab);
  } else if (tab == kAt) {
    f(kAtTab);
  } else {
    f(kCommentTab);
  }
}

CommentViewController::CommentViewController() {}

void CommentViewController::setValue(const std::string& key, const base::Value& v) {
  ui::ViewController::setValue(key, v);
  if (key == "user_id") user_id = v.text();
}

void CommentViewController::loadView() {
  ui::ViewController::loadView();
  auto& v = *view();
  v.setBackgroundColor(kTableGrey);
  // The outlet table only carries the current tab; it never shows rows.
  tableview = std::make_shared<ui::TableView>(gfx::Rect());
  tableview->setHidden(true);
  // Starts on comments, matching the selected button and the underline position set below.
  tableview->setTag(kComments);
  v.addSubview(tableview);

  // The tab bar sits in the navigation bar between the back button and the right end.
  const double W = ui::Application::shared().screenSize().width;
  // The bar is the screen width minus 104, floored at 0. On a 375-wide screen it is 271, so each
  // button is about 90.3 wide.
  barView = std::make_shared<ui::View>(gfx::Rect(0, 0, std::max(0.0, W - 104), 44));
  barView->setAccessibilityIdentifier("barView");
  const double third = barView->bounds().width() / 3;
  const char* titles[] = {"评论", "赞", "@我"};
  std::shared_ptr<ui::Button>* buttons[] = {&commentBtn, &praiseBtn, &atBtn};
  std::shared_ptr<ui::Label>* badges[] = {&com_Lb, &pra_Lb, &at_Lb};
  const char* ids[] = {"commentAction", "praiseAction", "atAction"};
  for (int i = 0; i < 3; ++i) {
    auto b = std::make_shared<ui::Button>(gfx::Rect(third * i, 0, third, 44));
    b->setTitle(titles[i]);
    // The current tab stands out in black over the others' grey, with a dark underline: both read on
    // the yellow bar, where an underline in the theme colour is lost.
    b->setTitleColor(gfx::Color::rgb(120, 120, 120));
    b->setTitleColor(gfx::Color::black(), ui::StateSelected);
    b->setFont(text::Font::systemFont(16));
    b->setAccessibilityIdentifier(ids[i]);
    barView->addSubview(b);
    *buttons[i] = b;
    // An 8×8 dot placed 18 right of each button's centre. For the likes button on a 271-wide bar:
    // 90.3 + 45.2 + 18 ≈ 153.5.
    auto badge = std::make_shared<ui::Label>(gfx::Rect(third * i + third / 2 + 18, 10, 8, 8));
    badge->setBackgroundColor(gfx::Color::rgb(255, 0, 0));
    badge->setHidden(true);
    barView->addSubview(badge);
    *badges[i] = badge;
  }
  // x 30 is the comments tab's underlineX, matching the tab shown at start.
  sc_Lb = std::make_shared<ui::Label>(gfx::Rect(30, 40, 42, 2));
  sc_Lb->setBackgroundColor(gfx::Color::rgb(51, 51, 51));
  sc_Lb->setAccessibilityIdentifier("sc_Lb");
  barView->addSubview(sc_Lb);
  commentBtn->setSelected(true);
}

std::shared_ptr<ui::TableView> CommentViewController::makeTable(int tab) {
  const gfx::Size screen = ui::Application::shared().screenSize();
  // Each list table fills the screen below the 64-high bar.
  auto t =
      std::make_shared<ui::TableView>(gfx::Rect(0, kBarHeight, screen.width, screen.height - kBarHeight));
  // The controller serves as data source and delegate of all three tables. The tag set below tells
  // each callback which tab's list to use.
  t->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(sharedSelf(this)));
  t->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(sharedSelf(this)));
  t->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  t->setTag(tab);
  t->setBackgroundColor(kTableGrey);
  auto header = std::make_shared<ui::View>(gfx::Rect(0, 0, screen.width, 20));
  header->setBackgroundColor(gfx::Color::clear());
  t->setTableHeaderView(header);
  // Pull-to-refresh is attached to each table; the pulls land in refreshData_new and
  // refreshData_more.
  pagedTable::attachRefresh(*this, *t);
  withTab(tab, [&](const auto& d) { d.registerCell(*t); });
  view()->addSubview(t);
  return t;
}

void CommentViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  auto weak = weakSelf(this);
  // The badges and buttons used here come from loadView. A radius of 4 on an 8×8 label makes a
  // round dot.
  for (auto* badge : {com_Lb.get(), pra_Lb.get(), at_Lb.get()}) {
    badge->setCornerRadius(4);
    badge->setClipsToBounds(true);
  }
  const std::pair<ui::Button*, void (CommentViewController::*)()> actions[] = {
      {commentBtn.get(), &CommentViewController::commentAction},
      {praiseBtn.get(), &CommentViewController::praiseAction},
      {atBtn.get(), &CommentViewController::atAction}};
  for (const auto& [button, action] : actions) {
    // The buttons belong to this controller, so each handler holds only a weak reference to it and
    // calls the captured member action.
    button->addTarget(ui::ControlEvent::TouchUpInside, [weak, action = action](ui::Control&) {
      if (auto s = weak.lock()) ((*s).*action)();
    });
  }
  navigationItem().titleView = barView;
  pagedTable::addBackItem(*this, &CommentViewController::backAction, "backAction");

  // Comments is shown first; the other two tables stay hidden until their tab is tapped.
  comment_tableView = makeTable(kComments);
  praise_tableView = makeTable(kLikes);
  praise_tableView->setHidden(true);
  at_tableView = makeTable(kAt);
  at_tableView->setHidden(true);

  // Only the comments list is asked for now; likes and @ are fetched on their first tab tap.
  requestNewInfo();
  requestData();
}

void CommentViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  ui::Application::shared().statusBarHidden = false;
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

int CommentViewController::currentTab() const {
  // A missing outlet table, or a tag other than 2 or 3, counts as comments.
  const long tag = tableview ? tableview->tag() : kComments;
  return tag == kLikes || tag == kAt ? static_cast<int>(tag) : kComments;
}

// ---- requests ----

void CommentViewController::requestNewInfo() {
  auto weak = weakSelf(this);
  api::queryNewInfo(currentUserId())
      .send([weak](const RequestError* error, const std::optional<std::string>& data) {
        auto s = weak.lock();
        if (!s) return;
        // The reply hides whatever loading hint shows, that of a list request under way too.
        handleReply(*s, error, data, [&](const base::Json& root) {
          // Each badge hides when its tab's flag key reads 0 in the reply and shows for any other
          // value.
          for (int tab : {kComments, kLikes, kAt}) {
            s->withTab(tab, [&](const auto& t) {
              ((*s).*t.badge)->setHidden(base::Value::at(root, t.flagKey).integerValue() == 0);
            });
          }
        });
      });
}

template <class Model>
void CommentViewController::requestPage(const NoticeTab<Model>& t, PageRequest r) {
  // The loading hint appears before each page request is sent.
  showHudInView(*this, *view(), "数据加载中", gfx::Color::clear());
  // A superseded page is dropped: the loading hint belongs to the request that replaced it.
  t.operation(currentUserId(), r.page)
      .send(pagedTable::reply(weakSelf(this), r, t.pager, t.table, [&t, r](VC& s, const base::Json& root) {
        (s.*t.pager).succeeded(r, s.*t.list, mapListAt<Model>(root, "info_list"));
        s.*t.loaded = 1;
      }));
}

void CommentViewController::requestData() {
  // Each of these three calls starts its tab's pager afresh via refresh() and sends that request.
  requestPage(kCommentTab, page_com.refresh());
}
void CommentViewController::requestPraise() {
  requestPage(kPraiseTab, page_pra.refresh());
}
void CommentViewController::requestAt() {
  requestPage(kAtTab, page_at.refresh());
}

// ---- tabs and pulls ----

template <class Model>
void CommentViewController::showTab(const NoticeTab<Model>& t) {
  // The tag changes first, so currentTab and the pulls follow the new tab from here on.
  tableview->setTag(t.tab);
  for (auto* table : {comment_tableView.get(), praise_tableView.get(), at_tableView.get()}) {
    const bool shown = table == ((*this).*t.table).get();
    // Swipe actions left open on a table are closed before it is hidden.
    if (!shown) table->closeRowActions();
    table->setHidden(!shown);
  }
  sc_Lb->setFrame(gfx::Rect(t.underlineX(barView->bounds().width()), 40, 42, 2));
  commentBtn->setSelected(t.tab == kComments);
  praiseBtn->setSelected(t.tab == kLikes);
  atBtn->setSelected(t.tab == kAt);
  // Every tab tap asks for the badge flags again.
  requestNewInfo();
  // A tab whose first page has not yet succeeded is asked for again on each tap.
  if ((*this).*t.loaded != 1) requestPage(t, ((*this).*t.pager).refresh());
}

void CommentViewController::commentAction() {
  showTab(kCommentTab);
}
void CommentViewController::praiseAction() {
  showTab(kPraiseTab);
}
void CommentViewController::atAction() {
  showTab(kAtTab);
}

void CommentViewController::refreshData_new() {
  withTab(currentTab(), [&](const auto& t) {
    // Pulls act on whichever tab the outlet's tag names. The pager builds the request, and
    // requestPage sends it.
    pagedTable::pullDown(*this, (*this).*t.pager, [&](PageRequest r) { requestPage(t, r); });
  });
}

void CommentViewController::refreshData_more() {
  withTab(currentTab(), [&](const auto& t) {
    pagedTable::pullUp(*this, (*this).*t.pager, [&](PageRequest r) { requestPage(t, r); });
  });
}

void CommentViewController::endRefresh() {
  // Stops every table, hidden ones included, and skips any not built yet.
  for (auto* table : {tableview.get(), comment_tableView.get(), praise_tableView.get(), at_tableView.get()}) {
    if (table) table->endRefreshing();
  }
}

void CommentViewController::backAction() {
  if (auto* nav = navigationController()) nav->popViewController(true);
}

// ---- rows ----

int CommentViewController::numberOfRowsInSection(ui::TableView& tv, int) {
  int n = 0;
  // withTab always calls back, so n is set to the size of the list of the tab named by this
  // table's tag.
  withTab(static_cast<int>(tv.tag()), [&](const auto& t) { n = static_cast<int>(((*this).*t.list).size()); });
  return n;
}

template <class Model>
void CommentViewController::fillCell(const NoticeTab<Model>& t, ui::TableViewCell& cell, int row) {
  const auto& list = (*this).*t.list;
  auto* notice = dynamic_cast<MineNoticeCell*>(&cell);
  // A cell that is not a notice cell, or a row past the list, is returned without being filled.
  if (!notice || row < 0 || static_cast<size_t>(row) >= list.size()) return;
  auto weak = weakSelf(this);
  std::weak_ptr<ui::View> weakCell = cell.shared_from_this();
  const int tab = t.tab;
  // A tap finds its item by the table it is in and the row its cell shows now, not by the tag: the
  // tag ranges of the tabs overlap once a list is long.
  auto rowOf = [weak, weakCell, tab](const std::shared_ptr<CommentViewController>& s) -> std::optional<int> {
    auto c = std::dynamic_pointer_cast<ui::TableViewCell>(weakCell.lock());
    if (!c) return std::nullopt;
    std::optional<ui::IndexPath> ip;
    s->withTab(tab, [&](const auto& d) { ip = ((*s).*d.table)->indexPathForCell(c.get()); });
    return ip ? std::optional<int>(ip->row) : std::nullopt;
  };
  notice->photoBtn->setTag(row + t.avatarTag);
  // A reused cell would otherwise keep the handlers of every row it showed before; clearing them
  // first leaves exactly one handler per button.
  notice->photoBtn->removeTargets(ui::ControlEvent::TouchUpInside);
  notice->photoBtn->addTarget(ui::ControlEvent::TouchUpInside, [weak, rowOf, tab](ui::Control&) {
    auto s = weak.lock();
    if (!s) return;
    if (auto r = rowOf(s)) s->click_btn(tab, *r);
  });
  notice->coverBtn->setTag(row + t.coverTag);
  notice->coverBtn->removeTargets(ui::ControlEvent::TouchUpInside);
  notice->coverBtn->addTarget(ui::ControlEvent::TouchUpInside, [weak, rowOf, tab](ui::Control&) {
    auto s = weak.lock();
    if (!s) return;
    if (auto r = rowOf(s)) s->video_btn(tab, *r);
  });
  // The record's refreshCell passes the row's model to the matching cell class.
  t.refreshCell(cell, list[static_cast<size_t>(row)]);
}

std::shared_ptr<ui::TableViewCell> CommentViewController::cellForRowAtIndexPath(ui::TableView& tv,
                                                                                const ui::IndexPath& ip) {
  // A failed dequeue yields null, which is returned unfilled.
  auto cell = tv.dequeueReusableCell(kCellId);
  if (cell) withTab(static_cast<int>(tv.tag()), [&](const auto& t) { fillCell(t, *cell, ip.row); });
  return cell;
}

void CommentViewController::click_btn(int tab, int row) {
  std::string user;
  withTab(tab, [&](const auto& t) {
    const auto& list = (*this).*t.list;
    if (row >= 0 && static_cast<size_t>(row) < list.size())
      user = list[static_cast<size_t>(row)].*t.avatarUser;
  });
  // A row out of range, or a model with no user id, opens nothing.
  if (user.empty()) return;
  auto page = ui::Storyboard(storyboard::kMine).instantiate(scene::kFriendPage);
  // The user's page gets the tapped row's user id before it is pushed; push skips a page that
  // failed to instantiate.
  if (page) page->setValue("user_id", base::Value(user));
  push(*this, page);
}

void CommentViewController::video_btn(int tab, int row) {
  // Only a comment notice carries the video's address, which the video page needs.
  if (tab != kComments || row < 0 || static_cast<size_t>(row) >= comArr.size()) return;
  const auto& item = comArr[static_cast<size_t>(row)];
  // A notice that lacks either the video id or the video address opens nothing.
  if (item.video_id.empty() || item.video_url.empty()) return;
  auto player = ui::Storyboard(storyboard::kMain).instantiate(scene::kPlayer);
  if (!player) return;
  player->setValue("url", base::Value(item.video_url));
  player->setValue("video_id", base::Value(item.video_id));
  push(*this, player);
}

// ---- deleting ----

std::vector<ui::TableViewRowAction> CommentViewController::editActionsForRowAtIndexPath(
    ui::TableView& tv, const ui::IndexPath&) {
  auto weak = weakSelf(this);
  // The tab comes from the swiped table's tag when the actions are built; the row comes from the
  // index path the handler receives.
  const int tab = static_cast<int>(tv.tag());
  ui::TableViewRowAction del;
  del.title = "删除";
  del.handler = [weak, tab](const ui::IndexPath& ip) {
    if (auto s = weak.lock()) s->deleteNotice(tab, ip.row);
  };
  return {del};
}

void CommentViewController::deleteNotice(int tab, int row) {
  withTab(tab, [&](const auto& t) {
    const auto& list = (*this).*t.list;
    if (row < 0 || static_cast<size_t>(row) >= list.size()) return;
    const std::string id = list[static_cast<size_t>(row)].info_id;
    // insert fails when the same tab and id are already pending, so a second "删除" tap is dropped
    // until the first reply arrives.
    if (!deleting_.insert({t.tab, id}).second) return;
    auto weak = weakSelf(this);
    api::delNewInfo(id).send(
        [weak, &t, id](const RequestError* error, const std::optional<std::string>& data) {
          auto s = weak.lock();
          if (!s) return;
          // The pending mark is cleared before the reply is handled, so a failed delete can be
          // tried again.
          s->deleting_.erase({t.tab, id});
          handleReply(*s, error, data, [&](const base::Json&) {
            // The row the swipe saw may have moved or gone with a reload since: find the notice by its id.
            auto& items = (*s).*t.list;
            const auto it =
                std::find_if(items.begin(), items.end(), [&](const auto& m) { return m.info_id == id; });
            if (it == items.end()) return;
            // Only the deleted notice's tab table is reloaded.
            items.erase(it);
            ((*s).*t.table)->reloadData();
          });
        });
  });
}

}  // namespace velmor
