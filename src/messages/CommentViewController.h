#pragma once
// The message centre: what other users did in reply to the signed-in user's videos, in three tabs
// (comments, likes, @-mentions), each a paged list of notices with a new-item badge on its button.
//
// One tab description (NoticeTab, in the source file) names what differs between the tabs: the
// operation, the model, the list, the table, the cell and the key of the user an avatar tap opens;
// every tab operation below is written once over it. The outlet `tableview` shows nothing: its tag
// carries the current tab (1 comments, 2 likes, 3 @; anything else counts as comments).
//
// Paging is Pager's: page 1 replaces a tab's list only when it succeeds, a failed page is asked for
// again by the next pull-up. A tab tap asks for its list only until the tab's first success; after
// that only the pulls ask again. Nothing on this screen marks notices read; the badges show what the
// server answers. A swipe on a row offers "删除"; its reply removes the notice by its id, wherever
// reloads have moved it, and a notice whose delete is under way is not sent again.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "src/messages/MessageCells.h"
#include "src/model/MinePraiseModel.h"
#include "src/model/Models.h"
#include "src/net/Paging.h"

namespace velmor {

template <class Model>
struct NoticeTab;

class CommentViewController : public ui::ViewController,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate,
                              public Mine_commentCellDelegate {
 public:
  static constexpr int kComments = 1, kLikes = 2, kAt = 3;

  CommentViewController();

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void setValue(const std::string& key, const base::Value& v) override;

  // The new-item flags; they show or hide the badges.
  void requestNewInfo();
  // The page in force of each tab's list.
  void requestData();
  void requestPraise();
  void requestAt();
  // The tab buttons.
  void commentAction();
  void praiseAction();
  void atAction();
  // The pulls of every list table; they act on the current tab.
  void refreshData_new();
  void refreshData_more();
  void endRefresh();
  // An avatar tap on row `row` of tab `tab`: that user's page.
  void click_btn(int tab, int row);
  // A cover tap: a comment row opens its video; like and @ rows carry no video address.
  void video_btn(int tab, int row);
  // "删除" on row `row` of tab `tab`.
  void deleteNotice(int tab, int row);
  void backAction();

  // The current tab, from the tag of `tableview`.
  int currentTab() const;

  int numberOfRowsInSection(ui::TableView& tv, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tv,
                                                           const ui::IndexPath& ip) override;
  double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
    return MineNoticeCell::kRowHeight;
  }
  std::vector<ui::TableViewRowAction> editActionsForRowAtIndexPath(ui::TableView& tv,
                                                                   const ui::IndexPath& ip) override;
  void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {}

  std::shared_ptr<ui::TableView> tableview;
  std::shared_ptr<ui::TableView> comment_tableView;
  std::shared_ptr<ui::TableView> praise_tableView;
  std::shared_ptr<ui::TableView> at_tableView;
  std::vector<MineCommentModel> comArr;
  std::vector<MinePraiseModel> praArr;
  std::vector<MineAtModel> atArr;
  Pager page_com, page_pra, page_at;
  int64_t index_com = 0, index_pra = 0, index_at = 0;
  std::shared_ptr<ui::View> barView;
  std::shared_ptr<ui::Button> commentBtn, praiseBtn, atBtn;
  std::shared_ptr<ui::Label> com_Lb, pra_Lb, at_Lb;
  std::shared_ptr<ui::Label> sc_Lb;
  std::string user_id;  // set by the opener; every request takes the stored user id

 private:
  template <class F>
  void withTab(int tab, F&& f);
  template <class Model>
  void requestPage(const NoticeTab<Model>& t, PageRequest r);
  template <class Model>
  void showTab(const NoticeTab<Model>& t);
  template <class Model>
  void fillCell(const NoticeTab<Model>& t, ui::TableViewCell& cell, int row);
  std::shared_ptr<ui::TableView> makeTable(int tab);

  // Notices whose delete is under way, by tab and id.
  std::set<std::pair<int, std::string>> deleting_;
};

}  // namespace velmor
