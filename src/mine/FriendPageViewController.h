#pragma once
// Another user's page: a header with the user's avatar, nick name, counts and follow button, over
// the user's videos as cards (no delete). The header comes from getUserInfo, asked again with every
// page of videos.
//
// The follow button acts on this page's own follow state: the one its latest header reply gave, or
// its last follow reply. Before the first header reply the button does nothing. The user default
// `is_concern` is still written by both, as other screens read it; it is never read back here, since
// another page of this kind may have written it since.

#include <memory>
#include <optional>
#include <string>

#include "src/common/FollowToggle.h"
#include "src/mine/VideoListViewController.h"

namespace velmor {

class FriendPageViewController : public VideoListViewController {
 public:
  static constexpr const char* kSelfFollowText = "您不能关注自己";
  static constexpr double kHeaderHeight = 210;

  FriendPageViewController();

  void viewDidLoad() override;
  void setValue(const std::string& key, const base::Value& v) override;

  // The follow button.
  void careAction();
  // The follows (tag 1) and fans (any other tag) buttons of the header.
  void care_fansAcion(long tag);
  // The avatar: the user's profile data.
  void imgbtn();

  // The page owner's id, set by the opener.
  std::string user_id;
  std::shared_ptr<ui::View> bgview;
  std::shared_ptr<ui::ImageView> user_avatar;
  std::shared_ptr<ui::Label> name;
  std::shared_ptr<ui::Label> video_nums;
  std::shared_ptr<ui::Label> praise_nums;
  std::shared_ptr<ui::Label> care_nums;
  std::shared_ptr<ui::Label> fans_nums;
  std::shared_ptr<ui::Button> care_btn;
  std::shared_ptr<ui::Button> avatar_btn;
  std::shared_ptr<ui::Button> care_list_btn;
  std::shared_ptr<ui::Button> fans_list_btn;
  std::shared_ptr<FollowToggle> toggle;

  // This page's follow state ("1" followed); nullopt until a header reply told it.
  const std::optional<std::string>& concern() const { return concern_; }

 protected:
  api::Call pageCall(long page) const override;
  void willRequestPage(const PageRequest& r) override;
  void preparePage(std::vector<PraiseModel>& items) const override;

 private:
  void makeHeader();
  void requestHeader();
  void headerLoaded(const base::Json& map, bool takeFollowState);
  void setConcern(const std::string& flag);
  void paintCareButton();

  std::optional<std::string> concern_;
  // Header requests sent, and follow replies taken: a header reply older than the latest header
  // request, or asked before a follow changed the state, does not set the follow state.
  uint64_t headerSerial_ = 0;
  uint64_t followChanges_ = 0;
};

}  // namespace velmor
