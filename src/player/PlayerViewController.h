#pragma once
// The video page (scene "player" of storyboard Main): one video played at the top, its details below
// (author, time, counts, like, follow and share), the description as rich text, the comments with an
// input bar at the bottom edge, and an end view with two recommendations when the video has ended.
// The pusher sets `url` and `video_id` through setValue before the page loads.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "src/common/CDPVideoPlayer.h"
#include "src/common/VideoRowActions.h"
#include "src/common/VideoShare.h"
#include "src/model/Models.h"
#include "src/net/Paging.h"
#include "src/richtext/CTTextDisplayView.h"
#include "src/richtext/STInputBar.h"

namespace velmor {

// A row of the comment list.
class commentCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "cell";
  commentCell();
  std::shared_ptr<ui::ImageView> img;
  std::shared_ptr<ui::Label> name, title, likes_num, create_time;
  std::shared_ptr<ui::Button> like_num;
  void refreshUI(const CommentModel& c);
  void layoutSubviews() override;
};

// The comment action sheet: the first button replies ("回复", tag 1) or deletes ("删除", tag 100);
// then the author's page (2), copy (3), report (4) and cancel (5).
class Commentview : public ui::View {
 public:
  static constexpr double kHeight = 248;
  Commentview();
  std::shared_ptr<ui::Button> delete_btn;
  std::function<void(int tag)> clicked;
};

class PlayerViewController : public ui::ViewController,
                             public CDPVideoPlayerDelegate,
                             public CTTextDisplayViewDelegate,
                             public STInputBarDelegate,
                             public ui::TableViewDataSource,
                             public ui::TableViewDelegate {
 public:
  // Page state.
  std::string url;
  std::string video_id;
  std::shared_ptr<CDPVideoPlayer> player;
  bool is_select = true;
  bool is_bool = true;
  std::string author_id;
  int64_t like = 0;
  int64_t focus = 0;
  std::string video_cover;
  std::string video_describes;
  std::vector<base::Json> recommendedArr;
  std::shared_ptr<CTTextDisplayView> textDisplayView;
  int type = 0;

  // Comment state.
  std::vector<CommentModel> dataArr;
  std::string comment_num;
  std::string reply_id;
  std::string by_content;
  std::string com_id;
  std::string delete_comment;
  std::shared_ptr<STInputBar> inputBar;
  std::shared_ptr<Commentview> commentview;

  // Outlets.
  std::shared_ptr<ui::View> end_view, headerview;
  std::shared_ptr<ui::ImageView> img_1, img_2, author_avatar, like_img;
  std::shared_ptr<ui::Button> img_btn_1, img_btn_2, like_btn, focus_btn, share_btn, back_btn;
  std::shared_ptr<ui::Label> author_name, create_time, play_nums, like_nums;
  std::shared_ptr<ui::TableView> tableView;
  std::shared_ptr<VideoShare> share;

  void setValue(const std::string& key, const base::Value& v) override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  ~PlayerViewController() override;

  void createUI();
  void requestData();
  void creatUI(const std::string& text);
  void focus_action(ui::Button& sender);
  void more();
  void backClick();
  void img_btn(long tag);

  // Comments.
  void refreshData();
  void refresh_list();
  void click_like(long tag);
  void deleteComment();
  void CommentviewClickedButonCount(int tag);
  void showPhotosview();
  void hidePhotosview();
  void updateMessage(const std::string& text);

  // Parts.
  void switchSizeClick() override;
  void doubleClick() override { switchSizeClick(); }
  void hidetext(bool fullScreen) override;
  void back() override { backClick(); }
  void playFinishedWithItem(const std::shared_ptr<media::PlayerItem>& item) override;
  void ct_textDisplayView(CTTextDisplayView& view, const CTTextTapInfo& obj) override;
  void STInputBarclick() override;
  bool shouldAutorotate() override { return !(player && player->isSwitch()); }

  int numberOfRowsInSection(ui::TableView&, int) override { return static_cast<int>(dataArr.size()); }
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  double heightForHeaderInSection(ui::TableView&, int) override { return 50; }
  std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView&, int) override;
  void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;

  const Pager& pager() const { return pager_; }

 private:
  std::shared_ptr<PlayerViewController> self();
  void push(const std::shared_ptr<ui::ViewController>& vc);
  bool needUser();
  void applyDetails(const base::Json& root);
  // Loading the page: the views, bottom to top, then what their touches and callbacks do.
  void buildDetailsArea();
  void buildEndView();
  void buildCommentTable();
  void buildSharePanel();
  void buildInputBar();
  void buildCommentSheet();
  void wireDetailsButtons();
  void wireEndView();
  void wireComments();
  void arrangeViews();
  // Puts the end view where the player is, at the player's size and turn.
  void placeEndView();
  // Slides the comment sheet below the screen and hides it.
  void parkCommentSheet();
  void restoreComment(const std::string& text, const std::string& replyTo, const std::string& byContent);

  std::unique_ptr<LikeCore> likes_;
  std::unique_ptr<FollowCore> follows_;
  Pager pager_;
  // Bumped whenever the page turns to another video; replies of an older one are dropped.
  uint64_t generation_ = 0;
  std::set<std::string> commentLikesInFlight_;
  // Row height by comment text: measured once, whatever the reloads.
  std::unordered_map<std::string, double> rowHeights_;
};

}  // namespace velmor
