#pragma once
// The find and follow pages of the home screen: two paged tables of video rows, the find table headed
// by one row with the week's and the month's top videos, and the inline player of their rows.
//
// The home screen owns one of these (made in its viewDidLoad with itself as host) and calls it on page
// switches and appearances:
//
//   titleViewAction, every case:  feeds->closePlayer();
//   3 (find):     feeds->showFind();      // table made on first use, first visit loads the top lists
//   4 (follow):   feeds->showFollow();    // then: signed out -> "Login"; focus_is_click() == 1 ->
//                                         //   event "focusPage", feeds->requestData_focus()
//   2 (hot):      feeds->hideTables();
//   viewWillDisappear:  feeds->viewWillDisappear();
//   stored user changed between appearances:  feeds->userChanged();
//
// The tables are created at (0, 64, W, H - 64) and put into the host's view by Hooks::placeTable (by
// default just above the hot pager, the host's table with tag 1, else beneath all other subviews, so
// the title bar, drawer, record button and share panel stay above the feeds).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Value.h"
#include "platform/ui/Control.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "src/common/InlinePlayer.h"
#include "src/common/PraiseCell.h"
#include "src/feed/FindCell.h"
#include "src/model/Models.h"
#include "src/net/Paging.h"
#include "src/richtext/CTTextDisplayView.h"

namespace velmor {

class FindFollowFeeds : public ui::TableViewDataSource,
                        public ui::TableViewDelegate,
                        public UITableViewCellDelegate,
                        public PraiseCellDelegete,
                        public std::enable_shared_from_this<FindFollowFeeds> {
 public:
  static constexpr int kFindTableTag = 2;
  static constexpr int kFocusTableTag = 3;

  enum class Feed { Find, Follow };

  // What the home screen lends the feeds. Every member may be left empty.
  struct Hooks {
    // The drawer is open (`is_open`); a strip tap then only closes it.
    std::function<bool()> isDrawerOpen;
    std::function<void()> hideDrawer;
    // Puts a newly made table into the host's view (z-order is the host's); empty: see above.
    std::function<void(const std::shared_ptr<ui::TableView>&)> placeTable;
    // The like (tag < 10000), author (10000..99999), share (100000..999999) and follow (>= 1000000)
    // buttons of a row, with the button's tag; the row actions are the host's. Empty: nothing happens.
    std::function<void(Feed feed, ui::Button& button)> rowButton;
  };

  static std::shared_ptr<FindFollowFeeds> create(std::weak_ptr<ui::ViewController> host, Hooks hooks = {});
  ~FindFollowFeeds() override;

  // ---- what the home screen calls ----
  // Shows the find table (made on first use) and hides the follow table; on a visit before any find
  // reply with data (`find_is_click` 1) the top lists are requested, then the feed.
  void showFind();
  // Shows the follow table (made on first use) and hides the find table. Sends nothing.
  void showFollow();
  // Hides both tables (the hot page is current).
  void hideTables();
  // Closes the inline player; on every title-bar button.
  void closePlayer();
  void pageChanged() { closePlayer(); }
  // The home screen is about to go away: the inline player stops.
  void viewWillDisappear();
  // The signed-in user changed while the home screen was away: the follow feed is dropped and, when its
  // page shows, loaded again for the new user; the find feed is loaded again from page 1 now when its
  // page shows, else on the next visit.
  void userChanged();

  // ---- requests ----
  void requestData_find_week();
  // Page 1 of the find feed.
  void requestData_find();
  // Page 1 of the follow feed.
  void requestData_focus();
  void refreshData_find_new();
  void refreshData_find_more();
  void refreshData_focus_new();
  void refreshData_focus_more();
  // Ends the pull controls of both tables.
  void endRefresh();

  // ---- row and strip actions ----
  // A week (tag 1..) or month (tag 101..) strip item: opens its video page.
  void clickScrollViewIndex(long tag) override;
  // A rich-text span of a row: login test, then the tag or user results; the row selection that the
  // same touch causes is swallowed.
  void subject(const CTTextTapInfo& payload) override;
  // Row buttons of the find list and of the follow list (the tag tells the action and the item).
  void focusandfind(ui::Button& sender);
  void focusandfind_focus(ui::Button& sender);
  // The comment button: closes the inline player and opens the video page.
  void comment_click(ui::Button& sender);

  // ---- state ----
  const std::shared_ptr<ui::TableView>& find_tableView() const { return find_tableView_; }
  const std::shared_ptr<ui::TableView>& focus_tableView() const { return focus_tableView_; }
  const std::vector<PraiseModel>& findArr() const { return findArr_; }
  const std::vector<PraiseModel>& focusArr() const { return focusArr_; }
  std::vector<PraiseModel>& findArrMutable() { return findArr_; }
  std::vector<PraiseModel>& focusArrMutable() { return focusArr_; }
  // Arrays of dictionaries (`week_cover` / `month_cover`, `video_url`, `video_id`); null until loaded.
  const base::Json& week_top() const { return week_top_; }
  const base::Json& month_top() const { return month_top_; }
  // The page number in force: the one last sent (back to the last loaded page after a failure).
  long find_page() const { return findPager_.page_no(); }
  long focus_page() const { return focusPager_.page_no(); }
  // 1 until the first reply with data, then counts the replies with data.
  long find_is_click() const { return find_is_click_; }
  long focus_is_click() const { return focus_is_click_; }
  InlinePlayer& player() { return inlinePlayer_; }
  long select_index() const { return inlinePlayer_.select_index(); }
  bool is_player() const { return inlinePlayer_.is_player(); }
  bool is_at() const { return inlinePlayer_.is_at(); }

  // Row heights for the screen width W.
  static double findRowHeight(double W, int row, const std::vector<PraiseModel>& list);
  static double focusRowHeight(double W, int row, const std::vector<PraiseModel>& list);

  // ---- table protocol ----
  int numberOfRowsInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                           const ui::IndexPath& ip) override;
  double heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  void didEndDisplayingCell(ui::TableView& table, ui::TableViewCell& cell, const ui::IndexPath& ip) override;

  struct Token {};
  FindFollowFeeds(Token, std::weak_ptr<ui::ViewController> host, Hooks hooks);

 private:
  std::shared_ptr<ui::TableView> makeTable(int tag);
  void ensureFindTable();
  void ensureFocusTable();
  void sendFind(PageRequest r, bool showHint);
  void sendFocus(PageRequest r);
  void reloadFind();
  void reloadFocus();
  void rowButton(Feed feed, ui::Button& sender);
  void push(const std::shared_ptr<ui::ViewController>& vc);
  void openVideo(const std::string& url, const std::string& video_id);
  bool drawerOpen() const;
  std::shared_ptr<ui::ViewController> host() const { return host_.lock(); }

  std::weak_ptr<ui::ViewController> host_;
  Hooks hooks_;
  std::shared_ptr<ui::TableView> find_tableView_, focus_tableView_;
  std::vector<PraiseModel> findArr_, focusArr_;
  base::Json week_top_, month_top_;
  Pager findPager_, focusPager_;
  long find_is_click_ = 1;
  long focus_is_click_ = 1;
  InlinePlayer inlinePlayer_;
};

}  // namespace velmor
