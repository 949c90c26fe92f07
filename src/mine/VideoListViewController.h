#pragma once
// The paged list of videos behind my videos, my liked videos and another user's page, written once.
// The three differ by their page request, their row (the video card or the common video row), their
// share copy, and what a screen adds around the list (a header, the delete button).
//
// Paging goes through Pager: a pull-down asks for page 1 and replaces the list only when it succeeds,
// a pull-up asks for the page after the last one loaded, and a failed page is asked for again. Likes
// and follows are the video row actions, sharing is the share panel, playback is the inline player
// (closed when the screen goes away, a comment is opened, page 1 replaces the rows, or a row leaves).
//
// Deleting (my videos): the video is taken by its id when the delete button is tapped. "取消" in the
// confirmation changes nothing (the pages scrolled to stay). "确定" sends the delete; its reply is
// followed by page 1 loaded anew, and a successful delete takes the video off the list at once, so a
// reload sent before the server deleted it cannot bring it back. From the tap to the delete reply a
// further delete tap does nothing: one alert, one request.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "src/common/InlinePlayer.h"
#include "src/common/VideoResultRows.h"
#include "src/common/VideoRowActions.h"
#include "src/common/VideoShare.h"
#include "src/mine/VideoViewCell.h"
#include "src/model/Models.h"
#include "src/net/Api.h"
#include "src/net/InFlight.h"
#include "src/net/Paging.h"

namespace velmor {

class VideoListViewController : public ui::ViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate,
                                public VideoCellDelegete {
 public:
  enum class Rows {
    Cards,  // VideoViewCell: each button its own action, tags row + 1 (comment: row)
    Feed,   // the video rows of VideoResultRows (PraiseCell, the row-tag scheme of video rows)
  };
  struct Style {
    Rows rows = Rows::Cards;
    bool pullDown = true;    // a pull-to-refresh header
    bool deletable = false;  // the cards' delete button
    ShareCopy share = ShareCopy::reference();
  };

  static constexpr const char* kLoadingText = "数据加载中";
  static constexpr const char* kDeleteTitle = "温馨提示";
  static constexpr const char* kDeleteMessage = "是否删除";
  static constexpr int kList = 0;

  explicit VideoListViewController(Style style);
  ~VideoListViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // Page 1, as on the first load.
  void requestData();
  void refreshData_new();
  void refreshData_more();
  void endRefresh();
  void BackAction();

  // Row buttons, with the button's tag.
  void click_btn(long tag);
  void share_btn(long tag);
  void delete_btn(long tag);
  void comment_click(long tag);
  // A span of a description: the tag and user results; the row selection of the same touch is
  // swallowed.
  void subject(const CTTextTapInfo& obj) override;

  // Row heights for the screen width W.
  static double cardRowHeight(double W) { return VideoViewCell::rowHeight(W); }
  static double feedRowHeight(double W, const std::string& video_describe) {
    return VideoResultRows::rowHeight(W, video_describe);
  }

  int numberOfRowsInSection(ui::TableView&, int) override { return static_cast<int>(dataArr.size()); }
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tv,
                                                           const ui::IndexPath& ip) override;
  double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  void didSelectRowAtIndexPath(ui::TableView& tv, const ui::IndexPath& ip) override;
  void didEndDisplayingCell(ui::TableView& tv, ui::TableViewCell& cell, const ui::IndexPath& ip) override;

  std::vector<PraiseModel> dataArr;
  std::shared_ptr<ui::TableView> tableView;
  Pager pager;
  InlinePlayer player;
  // The rows of the Feed style; they play through `player`.
  std::shared_ptr<VideoResultRows> rows;
  std::shared_ptr<VideoRowActions> rowActions;
  std::shared_ptr<VideoShare> share;
  // The card whose share button was pressed last.
  long select_num = 0;
  // The row whose delete button was pressed last.
  long index = 0;
  const Style& style() const { return style_; }

 protected:
  // The request of page `page`.
  virtual api::Call pageCall(long page) const = 0;
  // Runs before each page request goes out (another user's page asks for its header then).
  virtual void willRequestPage(const PageRequest&) {}
  // The items of a page before they join the list.
  virtual void preparePage(std::vector<PraiseModel>&) const {}
  void sendPage(PageRequest r);
  void push(std::shared_ptr<ui::ViewController> vc);

 private:
  void setUpCards();
  void deleteVideo(const std::string& video_id, InFlight::Hold hold);
  void repaintRow(size_t i);
  void openVideo(long i);
  Style style_;
  InFlight deleting_;
};

}  // namespace velmor
