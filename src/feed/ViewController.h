#pragma once
// The home screen, root of the main navigation stack: the title bar, the hot page (tab strip and
// pager), the find and follow pages, the messages badge, the side drawer with its menu, the share
// panel of the feed rows and the record button. One of the three pages shows at a time.

#include <map>
#include <memory>
#include <string>

#include "platform/services/RecordingKit.h"
#include "platform/ui/Control.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "src/common/SideDrawer.h"
#include "src/common/VideoRowActions.h"
#include "src/common/VideoShare.h"
#include "src/feed/FindFollowFeeds.h"
#include "src/feed/HotFeed.h"
#include "src/feed/titleView.h"
#include "src/ui/PhotosShentView.h"

namespace velmor {

class ViewController : public ui::ViewController,
                       public titleViewDelegate,
                       public HotFeedHost,
                       public ui::ScrollViewDelegate,
                       public services::RecorderDelegate {
 public:
  // Pages by `type_dic["type"]`.
  static constexpr const char* kHotPage = "1";
  static constexpr const char* kFindPage = "2";
  static constexpr const char* kFollowPage = "3";
  static constexpr int kSearchButtonTag = 1000;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // Title bar: 1 personal centre, 2 hot, 3 find, 4 follow, 5 messages.
  void titleViewAction(long tag) override;
  // The messages badge, for a signed-in user.
  void requestNewInfo();
  // The profile counts of the drawer header (or empty values when signed out).
  void requestData();

  // Drawer.
  void creatTheDrawer();
  // The drawer has closed.
  void closemine();
  // The menu's buttons by tag (1 to 5 the rows, 100 to 104 the header's buttons).
  void didSelectMenuRow(long tag);

  // Tab strip of the video types, built once when they arrive.
  void creatTABbar();
  // Tab buttons (tags 1 to n) and the search button (tag 1000).
  void clicktab(ui::Button& sender);

  // Record button.
  void creatPhoto();
  void takephoto();
  // Recording kit callbacks: the finished video goes to the publish screen on the recorder stack.
  void recorder(services::RecorderViewController& recorder, const std::optional<std::string>& videoPath,
                const std::optional<std::string>& thumbnailPath) override;
  std::vector<services::KitMusic> recorderMusics(services::RecorderViewController& recorder) override;
  void recorderShowMoreMusicView(services::RecorderViewController& recorder,
                                 ui::ViewController& top) override;

  // Share panel of the feed rows (the home copy of the share handling).
  void showPhotosview() { share->showPhotosview(); }
  void hidePhotosview() { share->hidePhotosview(); }
  void coverAction() { share->coverAction(); }
  void PhotosShentViewClickedButonCount(int count) { share->PhotosShentViewClickedButonCount(count); }

  // HotFeedHost
  ui::ViewController& hotFeedScreen() override { return *this; }
  void hotFeedDidLoadTypes() override { creatTABbar(); }
  void hotFeedPagerDidScroll(double position) override;
  // A span of a hot card's description: the tag or user results.
  void subjectcell(const CTTextTapInfo& obj) override;

  // The page now showing: "1" hot, "2" find, "3" follow.
  const std::string& currentPage() const { return type_dic.at("type"); }

  // ---- state ----
  std::map<std::string, std::string> type_dic{{"type", kHotPage}};
  // The signed-in user the screen last saw ("" for none); the message centre is handed it.
  std::string user_id;
  bool is_open = false;
  // The side drawer with its menu (none when the application installed no drawer).
  std::shared_ptr<SideDrawer> sideSlipView;
  std::shared_ptr<velmor::titleView> titleBar;
  std::shared_ptr<ui::Label> red_lb;  // the new-messages dot, made on first use
  std::shared_ptr<ui::ScrollView> mainScrollView;
  std::shared_ptr<ui::Button> search_btn;
  std::shared_ptr<ui::Label> lab;  // the underline of the current tab
  std::shared_ptr<HotFeed> hotFeed;
  std::shared_ptr<FindFollowFeeds> feeds;
  std::shared_ptr<ui::Button> btn;  // record button
  // The like, follow, author and share buttons of the find (list 0) and follow (list 1) rows.
  std::shared_ptr<VideoRowActions> rowActions;
  std::shared_ptr<VideoShare> share;
  std::shared_ptr<PhotosShentView> photoshentView;  // the share panel and its cover, as `share` made them
  // The recorder stack of the latest recording.
  std::shared_ptr<ui::NavigationController> navigation;
  // Set once the more-music screen has shown: the music list is "music2" from then on.
  bool _down = false;
  std::shared_ptr<ui::Button> coverButton;
  gfx::Rect projectShowView, projectNoShowView;

 private:
  std::shared_ptr<ViewController> self();
  void push(const std::shared_ptr<ui::ViewController>& vc);
  void setNavigationBarHidden(bool hidden);
  void paintNavigationBar();
  // Puts `v` beneath the drawer, the record button, the share panel and its cover.
  void insertBelowOverlays(const std::shared_ptr<ui::View>& v);
  void setHotPageViewsHidden(bool hidden);
  void showBadge(bool shown);
  void userChanged();
  void creatRowActions();
};

}  // namespace velmor
