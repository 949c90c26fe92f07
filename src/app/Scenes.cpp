/*
 * Wires the application's screens to their storyboard scenes at start-up. Scenes are first
 * declared under the main or the mine storyboard, then the home screen's drawer maker is
 * installed, then each scene gets a factory. Nothing is built here: each lambda runs only when the
 * storyboard instantiates its scene.
 */
#include "src/app/Scenes.h"

#include "platform/ui/Storyboard.h"
#include "src/account/AddDateViewController.h"
#include "src/account/LoginViewController.h"
#include "src/account/RegisterViewController.h"
#include "src/app/MainNavigationController.h"
#include "src/app/MenuDrawer.h"
#include "src/common/SceneIds.h"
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
  for (const char* id : {scene::kPlayer, scene::kComplaint, scene::kPublish, scene::kMain, scene::kMoreMusic})
    Storyboard::declareScene(storyboard::kMain, id);
  // Twenty-three scenes go under the mine storyboard, and each is registered below with that same
  // storyboard name.
  for (const char* id :
       {scene::kLogin,       scene::kRegister, scene::kAddDate,     scene::kMyDate,     scene::kNick,
        scene::kAge,         scene::kKidney,   scene::kSetter,      scene::kFeedback,   scene::kUsageMethods,
        scene::kUsageDetail, scene::kPraise,   scene::kSystemNotes, scene::kComment,    scene::kMyVideo,
        scene::kCare,        scene::kFans,     scene::kFindfriend,  scene::kFriendPage, scene::kFriendCare,
        scene::kFriendDate,  scene::kMark,     scene::kSearch}) {
    Storyboard::declareScene(storyboard::kMine, id);
  }
  // The home screen's drawer is the application's; the screen gets it through the maker.
  MenuDrawer::install();

  // The main storyboard starts with a navigation stack rooted at the home screen.
  Storyboard::registerInitial(storyboard::kMain, [] {
    // The lambda runs only when the initial controller is asked for, so kHome's factory,
    // registered just below, is in place by then. The home scene itself is not in the declared
    // list.
    auto home = Storyboard(storyboard::kMain).instantiate(scene::kHome);
    // The initial stack is a plain navigation controller; only the kMain scene yields
    // MainNavigationController, which hands rotation to its top screen.
    return std::make_shared<ui::NavigationController>(home);
  });
  // Each make_shared runs inside its lambda, so every instantiation gives a new controller.
  Storyboard::registerScene(storyboard::kMain, scene::kHome,
                            [] { return std::make_shared<ViewController>(); });
  Storyboard::registerScene(storyboard::kMain, scene::kComplaint,
                            [] { return std::make_shared<ComplaintController>(); });
  // This scene's controller is made with no arguments, so no root screen is given here; while its
  // stack is empty, its rotation answers fall back to the plain ones.
  Storyboard::registerScene(storyboard::kMain, scene::kMain,
                            [] { return std::make_shared<MainNavigationController>(); });
  Storyboard::registerScene(storyboard::kMine, scene::kLogin,
                            [] { return std::make_shared<LoginViewController>(); });
  Storyboard::registerScene(storyboard::kMine, scene::kRegister,
                            [] { return std::make_shared<RegisterViewController>(); });
  Storyboard::registerScene(storyboard::kMine, scene::kAddDate,
                            [] { return std::make_shared<AddDateViewController>(); });
  Storyboard::registerScene(storyboard::kMine, scene::kSetter,
                            [] { return std::make_shared<SetterTableViewController>(); });
  Storyboard::registerScene(storyboard::kMine, scene::kFeedback,
                            [] { return std::make_shared<FeedbackViewController>(); });
  Storyboard::registerScene(storyboard::kMine, scene::kUsageMethods,
                            [] { return std::make_shared<UsageMethodsTableViewController>(); });
  Storyboard::registerScene(storyboard::kMine, scene::kUsageDetail,
                            [] { return std::make_shared<UsageDetailViewController>(); });
  // The player, music and publish scenes belong to the main storyboard, as declared above, though
  // they are listed here among the mine scenes.
  Storyboard::registerScene(storyboard::kMain, scene::kPlayer,
                            [] { return std::make_shared<PlayerViewController>(); });
  Storyboard::registerScene(storyboard::kMain, scene::kMoreMusic,
                            [] { return std::make_shared<MoreMusicViewController>(); });
  Storyboard::registerScene(storyboard::kMain, scene::kPublish,
                            [] { return std::make_shared<PublishViewController>(); });
  // The care, fans and friend care lists come from separate controller classes, one per scene.
  Storyboard::registerScene(storyboard::kMine, scene::kCare,
                            [] { return std::make_shared<CareTableViewController>(); });
  Storyboard::registerScene(storyboard::kMine, scene::kFans,
                            [] { return std::make_shared<FansTableViewController>(); });
  Storyboard::registerScene(storyboard::kMine, scene::kFriendCare,
                            [] { return std::make_shared<FriendCareTableViewController>(); });
  Storyboard::registerScene(storyboard::kMine, scene::kMyVideo,
                            [] { return std::make_shared<MyVideoViewController>(); });
  Storyboard::registerScene(storyboard::kMine, scene::kPraise,
                            [] { return std::make_shared<PraiseViewController>(); });
  Storyboard::registerScene(storyboard::kMine, scene::kFriendPage,
                            [] { return std::make_shared<FriendPageViewController>(); });
  Storyboard::registerScene(storyboard::kMine, scene::kMyDate,
                            [] { return std::make_shared<MyDateTableViewController>(); });
  Storyboard::registerScene(storyboard::kMine, scene::kFriendDate,
                            [] { return std::make_shared<FriendDateTableViewController>(); });
  Storyboard::registerScene(storyboard::kMine, scene::kNick,
                            [] { return std::make_shared<NickNameViewController>(); });
  Storyboard::registerScene(storyboard::kMine, scene::kAge,
                            [] { return std::make_shared<AgeViewController>(); });
  Storyboard::registerScene(storyboard::kMine, scene::kKidney,
                            [] { return std::make_shared<KidneyViewController>(); });
  Storyboard::registerScene(storyboard::kMine, scene::kComment,
                            [] { return std::make_shared<CommentViewController>(); });
  Storyboard::registerScene(storyboard::kMine, scene::kSystemNotes,
                            [] { return std::make_shared<SystemNotesViewController>(); });
  Storyboard::registerScene(storyboard::kMine, scene::kSearch,
                            [] { return std::make_shared<SearchVideoViewController>(); });
  Storyboard::registerScene(storyboard::kMine, scene::kMark,
                            [] { return std::make_shared<MarkViewController>(); });
  // The order of registration among scenes does not matter; a factory only has to exist before its
  // scene is instantiated.
  Storyboard::registerScene(storyboard::kMine, scene::kFindfriend,
                            [] { return std::make_shared<FindFriendViewController>(); });
}

}  // namespace velmor
