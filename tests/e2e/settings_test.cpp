// Settings, feedback and the version check against the local server: a feedback of the third type is
// stored once however often send is pressed, the store lookup answers the app's own or another
// version, and signing out leaves an empty id.
#include "E2eFixture.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "src/app/Scenes.h"
#include "src/net/AppInfo.h"
#include "src/net/Session.h"
#include "src/settings/FeedbackViewController.h"
#include "src/settings/SetterTableViewController.h"
#include "src/settings/TypeCell.h"
#include "support/TouchSteps.h"

namespace {

using velmor::FeedbackViewController;
using velmor::SetterTableViewController;

class SettingsE2e : public e2e::E2eTest {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    velmor::registerScenes();
    auto shown = testsupport::openNavigationWindow(std::make_shared<ui::PlaceholderViewController>());
    window = shown.window;
    nav = shown.nav;
    // Sample user 1.
    ASSERT_TRUE(velmor::signIn(base::Value("1")));
  }
  template <class T>
  std::shared_ptr<T> open(const std::string& scene) {
    auto vc = ui::Storyboard("Mine").instantiateAs<T>(scene);
    nav->pushViewController(vc, false);
    return vc;
  }
  // Runs the version check against `lookup` and returns the alert it ends with.
  std::shared_ptr<ui::AlertView> checkVersion(SetterTableViewController& page, const std::string& lookup) {
    base::Settings::shared().set("store_lookup", lookup);
    auto& table = *page.tableView();
    const auto ip = ui::IndexPath::forRow(13, 0);
    table.scrollToRowAtIndexPath(ip, ui::TableViewScrollPosition::None, false);
    table.layoutIfNeeded();
    EXPECT_TRUE(touch().tap(table.cellForRowAtIndexPath(ip)));
    waitFor([] { return ui::AlertView::topAlert() != nullptr; });
    return ui::AlertView::topAlert();
  }

  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::NavigationController> nav;
};

// One walk through the screens, as the server's start is the slow part.
TEST_F(SettingsE2e, FeedbackIsStoredOnceTheVersionCheckAsksTheStoreAndSignOutEmptiesTheId) {
  auto page = open<FeedbackViewController>("Feedback");
  ASSERT_TRUE(touch().tap(page->type_btn));
  ASSERT_TRUE(waitFor([&] { return page->dataArr.size() >= 3; }));
  page->tableView->layoutIfNeeded();
  auto cell = std::dynamic_pointer_cast<velmor::TypeCell>(
      page->tableView->cellForRowAtIndexPath(ui::IndexPath::forRow(2, 0)));
  ASSERT_NE(cell, nullptr);
  ASSERT_TRUE(touch().tap(cell->btn));
  ASSERT_TRUE(touch().tap(page->advise_field));
  ASSERT_TRUE(touch().typeText("上传视频总是失败"));
  ASSERT_TRUE(touch().tap(page->contact_field));
  ASSERT_TRUE(touch().typeText("13800000001"));
  ASSERT_TRUE(touch().tap(page->save_btn));
  ASSERT_TRUE(touch().tap(page->save_btn));
  ASSERT_TRUE(waitFor([&] { return !page->isSending(); }));
  loop().runUntil([] { return false; }, 0.2);  // a second send, had one gone out, would land by now

  const auto stored = server().feedbackMessages();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].userId, 1);
  EXPECT_EQ(stored[0].typeId, 3);
  EXPECT_EQ(stored[0].message, "上传视频总是失败");
  EXPECT_EQ(stored[0].contact, "13800000001");

  // Settings.
  nav->popViewController(false);
  auto settings = open<SetterTableViewController>("Setter");

  // The bundled server's store answers the app's own version: nothing to update.
  ASSERT_EQ(server().options().storeVersion, velmor::appVersion());
  auto latest = checkVersion(*settings, server().baseUrl() + "/lookup");
  ASSERT_NE(latest, nullptr);
  EXPECT_EQ(latest->message(), "已经是最新版本了");
  ASSERT_TRUE(testsupport::tapAlertButton(touch(), 0));

  // A store with another version (compared as text: "1.0" is not "1.0.0"): an update is offered.
  devserver::Options o = server().options();
  o.dataDir = home() / "store";
  o.port = 0;
  o.storeVersion = "1.0";
  devserver::Server store(o);
  ASSERT_GT(store.start(), 0) << store.lastError();
  auto offer = checkVersion(*settings, store.baseUrl() + "/lookup");
  ASSERT_NE(offer, nullptr);
  EXPECT_EQ(offer->message(), "商店有新版本了");
  ASSERT_TRUE(testsupport::tapAlertButton(touch(), 1));
  ASSERT_EQ(ui::Application::shared().openedURLs().size(), 1u);
  EXPECT_EQ(ui::Application::shared().openedURLs()[0], velmor::storePageURL());
  store.stop();

  ASSERT_TRUE(touch().tap(settings->OutButton));
  ASSERT_TRUE(testsupport::tapAlertButton(touch(), 1));
  EXPECT_EQ(base::UserDefaults::standard().stringForKey("user_id"), "");
  EXPECT_FALSE(velmor::isLoggedIn());
}

}  // namespace
