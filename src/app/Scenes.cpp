#include "src/app/Scenes.h"

#include "platform/ui/Storyboard.h"
#include "src/account/AddDateViewController.h"
#include "src/account/LoginViewController.h"
#include "src/account/RegisterViewController.h"
#include "src/app/SceneStandIn.h"
#include "src/common/MainNavigationController.h"
#include "src/feed/ViewController.h"
#include "src/messages/CommentViewController.h"
#include "src/messages/SystemNotesViewController.h"
#include "src/mine/FriendPageViewController.h"
#include "src/mine/MyVideoViewController.h"
#include "src/mine/PraiseViewController.h"
#include "src/player/ComplaintController.h"
#include "src/player/PlayerViewController.h"
#include "src/profile/FriendDateTableViewController.h"
#include "src/profile/MyDateTableViewController.h"
#include "src/profile/ProfileFieldEditor.h"
#include "src/record/MoreMusicViewController.h"
#include "src/record/PublishViewController.h"
#include "src/search/MarkViewController.h"
#include "src/search/SearchVideoViewController.h"
#include "src/settings/FeedbackViewController.h"
#include "src/settings/SetterTableViewController.h"
#include "src/settings/UsageDetailViewController.h"
#include "src/settings/UsageMethodsTableViewController.h"
#include "src/social/FindFriendViewController.h"
#include "src/social/FollowLists.h"

namespace velmor {

void registerScenes() {
  using ui::Storyboard;
  for (const char* id : {"player", "complaint", "Publish", "main", "moreMusic"})
    Storyboard::declareScene("Main", id);
  for (const char* id : {"Login", "Register", "AddDate", "MyDate", "Nick", "Age", "Kidney", "Setter", "Feedback",
                         "UsageMethods", "UsageDetail", "Praise", "SystemNotes", "Comment", "MyVideo", "Care",
                         "Fans", "Findfriend", "FriendPage", "FriendCare", "FriendDate", "Mark", "search"}) {
    Storyboard::declareScene("Mine", id);
  }
  // Scenes whose screens are not built yet open a stand-in; each screen's factory below replaces it.
  registerSceneStandIns();

  // The main storyboard starts with a navigation stack rooted at the home screen.
  Storyboard::registerInitial("Main", [] {
    auto home = Storyboard("Main").instantiate("home");
    return std::make_shared<ui::NavigationController>(home);
  });
  Storyboard::registerScene("Main", "home", [] { return std::make_shared<ViewController>(); });
  Storyboard::registerScene("Main", "complaint", [] { return std::make_shared<ComplaintController>(); });
  Storyboard::registerScene("Main", "main", [] { return std::make_shared<MainNavigationController>(); });
  Storyboard::registerScene("Mine", "Login", [] { return std::make_shared<LoginViewController>(); });
  Storyboard::registerScene("Mine", "Register", [] { return std::make_shared<RegisterViewController>(); });
  Storyboard::registerScene("Mine", "AddDate", [] { return std::make_shared<AddDateViewController>(); });
  Storyboard::registerScene("Mine", "Setter", [] { return std::make_shared<SetterTableViewController>(); });
  Storyboard::registerScene("Mine", "Feedback", [] { return std::make_shared<FeedbackViewController>(); });
  Storyboard::registerScene("Mine", "UsageMethods",
                            [] { return std::make_shared<UsageMethodsTableViewController>(); });
  Storyboard::registerScene("Mine", "UsageDetail",
                            [] { return std::make_shared<UsageDetailViewController>(); });
  Storyboard::registerScene("Main", "player", [] { return std::make_shared<PlayerViewController>(); });
  Storyboard::registerScene("Main", "moreMusic", [] { return std::make_shared<MoreMusicViewController>(); });
  Storyboard::registerScene("Main", "Publish", [] { return std::make_shared<PublishViewController>(); });
  Storyboard::registerScene("Mine", "Care", [] { return std::make_shared<CareTableViewController>(); });
  Storyboard::registerScene("Mine", "Fans", [] { return std::make_shared<FansTableViewController>(); });
  Storyboard::registerScene("Mine", "FriendCare", [] { return std::make_shared<FriendCareTableViewController>(); });
  Storyboard::registerScene("Mine", "MyVideo", [] { return std::make_shared<MyVideoViewController>(); });
  Storyboard::registerScene("Mine", "Praise", [] { return std::make_shared<PraiseViewController>(); });
  Storyboard::registerScene("Mine", "FriendPage", [] { return std::make_shared<FriendPageViewController>(); });
  Storyboard::registerScene("Mine", "MyDate", [] { return std::make_shared<MyDateTableViewController>(); });
  Storyboard::registerScene("Mine", "FriendDate",
                            [] { return std::make_shared<FriendDateTableViewController>(); });
  Storyboard::registerScene("Mine", "Nick", [] { return std::make_shared<NickNameViewController>(); });
  Storyboard::registerScene("Mine", "Age", [] { return std::make_shared<AgeViewController>(); });
  Storyboard::registerScene("Mine", "Kidney", [] { return std::make_shared<KidneyViewController>(); });
  Storyboard::registerScene("Mine", "Comment", [] { return std::make_shared<CommentViewController>(); });
  Storyboard::registerScene("Mine", "SystemNotes", [] { return std::make_shared<SystemNotesViewController>(); });
  Storyboard::registerScene("Mine", "search", [] { return std::make_shared<SearchVideoViewController>(); });
  Storyboard::registerScene("Mine", "Mark", [] { return std::make_shared<MarkViewController>(); });
  Storyboard::registerScene("Mine", "Findfriend", [] { return std::make_shared<FindFriendViewController>(); });
}

}  // namespace velmor
