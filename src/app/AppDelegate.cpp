#include "src/app/AppDelegate.h"

#include "platform/base/UserDefaults.h"
#include "platform/services/Analytics.h"
#include "platform/services/SocialKit.h"
#include "src/app/Scenes.h"
#include "src/common/SceneIds.h"
#include "src/feed/HotCollectionViewCell.h"
#include "src/net/Config.h"
#include "src/net/Session.h"
#include "src/record/VideoRegistration.h"
#include "src/richtext/CTTextEmojiUtil.h"

namespace velmor {

bool AppDelegate::applicationDidFinishLaunchingWithOptions(ui::Application& app, const base::Json&) {
  window = app.window;
  auto& kit = services::SocialKit::shared();
  kit.setAppKey(config::socialAppKey());
  app.statusBarStyle = ui::StatusBarStyle::LightContent;
  kit.setWXAppId(config::wechatAppId(), config::wechatAppSecret(), config::socialRedirectURL());
  kit.setQQAppId(config::qqAppId(), config::qqAppKey(), config::shareHost());
  kit.openNewSinaSSO(config::weiboAppKey(), config::weiboAppSecret(), config::shareHost());

  auto& analytics = services::Analytics::shared();
  analytics.start(config::analyticsCollectURL(), config::analyticsConfigURL(), /*debugMode=*/false);
  if (!isLoggedIn()) {
    analytics.track("not_user");
  } else {
    // The start event is named by the signed-in user's id itself.
    analytics.track(base::UserDefaults::standard().stringForKey("user_id"));
  }
  analytics.trackTimerStart("time");
  // Videos uploaded before the last exit (or kill) whose registration never got its answer.
  VideoRegistration::sendPending();
  return true;
}

bool AppDelegate::applicationOpenURLSourceApplicationAnnotation(ui::Application&, const std::string& url,
                                                                const std::string&, const base::Json&) {
  return services::SocialKit::shared().handleOpenURL(url);
}

void AppDelegate::applicationWillTerminate(ui::Application&) {
  services::Analytics::shared().track("time", {{"time", "abc"}});
  // The process ends next: the events on their way get a bounded wait.
  services::Analytics::shared().flush(kExitFlushSeconds);
}

std::shared_ptr<AppDelegate> launchApp() {
  // The emoji table is read off the main thread while the first screens are built and their first
  // pages asked for: the first description parsed finds it in.
  CTTextEmojiUtil::startLoading();
  registerScenes();
  auto delegate = std::make_shared<AppDelegate>();
  ui::Application::shared().launch(delegate, storyboard::kMain);
  return delegate;
}

void prepareFirstScreenPictures() { HotCollectionViewCell::preparePictures(); }

bool hotCardOnScreen(ui::Window& window) {
  window.layoutIfNeeded();
  const gfx::Rect screen = window.bounds();
  for (auto* card : window.descendants<HotCollectionViewCell>()) {
    if (!card->isVisibleOnScreen()) continue;
    if (card->convertRectToView(card->bounds(), &window).intersects(screen)) return true;
  }
  return false;
}

}  // namespace velmor
