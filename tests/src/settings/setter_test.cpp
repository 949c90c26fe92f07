// The settings page: the cache row, the version check against the store lookup, the sign-out button
// and which rows act.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/base/Settings.h"
#include "platform/services/ImageLoader.h"
#include "platform/text/Fonts.h"
#include "platform/text/TextLayout.h"
#include "platform/ui/ProgressHud.h"
#include "platform/ui/Window.h"
#include "src/net/AppInfo.h"
#include "src/net/Config.h"
#include "src/settings/SetterTableViewController.h"
#include "tests/src/settings/settings_fixture.h"

namespace velmor::testing {
namespace {

class SetterTest : public SettingsFixture {
 protected:
  std::shared_ptr<SetterTableViewController> openSetter() {
    page = open<SetterTableViewController>("Setter");
    return page;
  }
  void tapRow(int row) { ASSERT_TRUE(touch().tapRow(*page->tableView(), row)); }
  // A button of the alert on top, touched.
  void answer(int index) { ASSERT_TRUE(touch().tapButtonAtIndex(topAlert(), index)); }
  // One file of the given size goes into the image loader's disk cache folder, which is created
  // first; 3 * 1024 * 1024 / 2 is 1572864 bytes, shown as "1.50MB", so the label counts in units
  // of 1024 * 1024 with two decimals.
  static void fillCache(size_t bytes) {
    auto folder = services::ImageLoader::shared().diskCacheFolder();
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "picture", std::ios::binary) << std::string(bytes, 'x');
  }
  std::shared_ptr<SetterTableViewController> page;
};

TEST_F(SetterTest, AnEmptyCacheShowsZeroMegabytesAndStillAsksBeforeClearing) {
  openSetter();
  EXPECT_EQ(page->cacheSizeLabel->text(), "0.00MB");
  // Row 15 is the cache row; even with zero bytes the page asks before clearing.
  tapRow(15);
  auto alert = topAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->tag(), SetterTableViewController::kClearCacheAlertTag);
  EXPECT_EQ(alert->title(), "温馨提示");
  EXPECT_EQ(alert->message(), "您确认需要清除缓存吗");
  EXPECT_EQ(alert->buttonTitleAtIndex(0), "取消");
  EXPECT_EQ(alert->buttonTitleAtIndex(1), "确定");
  EXPECT_EQ(ui::Application::shared().tintColor, gfx::Color::rgb(244, 186, 11));
  // Button 0 cancels, and the label keeps its size text.
  answer(0);
  EXPECT_EQ(page->cacheSizeLabel->text(), "0.00MB");
}

TEST_F(SetterTest, ClearingEmptiesTheDiskCacheAndASecondTapOnlySaysItIsCleared) {
  fillCache(3 * 1024 * 1024 / 2);
  openSetter();
  EXPECT_EQ(page->cacheSizeLabel->text(), "1.50MB");
  tapRow(15);
  answer(1);
  EXPECT_EQ(services::ImageLoader::shared().diskCacheSize(), 0u);
  // After a clear the label reads "0.00" with no unit, unlike the "0.00MB" shown when the page
  // opens.
  EXPECT_EQ(page->cacheSizeLabel->text(), "0.00");
  EXPECT_TRUE(alerts().empty());

  // The first test showed that an empty cache still gets the question, so this one-button notice
  // depends on the clear done just before, not on the cache size.
  tapRow(15);
  auto alert = topAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->message(), "缓存已经清除");
  EXPECT_EQ(alert->title(), "");
  EXPECT_EQ(alert->numberOfButtons(), 1);
  EXPECT_EQ(alert->buttonTitleAtIndex(0), "确定");
  EXPECT_EQ(alert->delegate(), nullptr);
}

// What the page says for each lookup answer. The app's own version with one component fewer names the
// same release, but versions are compared as texts.
TEST_F(SetterTest, VersionCheckAnswersByTheLookupReply) {
  const std::string own = appVersion();
  // For an own version of "1.2.3" this gives "1.2".
  const std::string shorter = own.substr(0, own.rfind('.'));
  // A lookup body: resultCount is the size of results when it is an array, and 1 otherwise.
  auto reply = [](base::Json results) {
    return base::Json{{"resultCount", results.is_array() ? results.size() : 1}, {"results", results}}.dump();
  };
  struct Case {
    const char* what;
    int status;  // 0: the transfer fails
    std::string body;
    std::string message;
  };
  // Only exact equality with the own version gives the up-to-date message; a higher, a lower, or a
  // shorter version all offer the update.
  const Case cases[] = {
      {"equal", 200, reply({{{"version", own}}}), "已经是最新版本了"},
      {"newer", 200, reply({{{"version", "99.0.0"}}}), "商店有新版本了"},
      {"lower", 200, reply({{{"version", "0.1"}}}), "商店有新版本了"},
      {"one component fewer", 200, reply({{{"version", shorter}}}), "商店有新版本了"},
      {"no match", 200, base::Json{{"resultCount", 0}, {"results", base::Json::array()}}.dump(),
       "检测更新失败"},
      {"not JSON", 200, "<html>busy</html>", "检测更新失败"},
      {"no version", 200, reply({{{"trackId", 1}}}), "检测更新失败"},
      {"null version", 200, reply({{{"version", nullptr}}}), "检测更新失败"},
      {"empty version", 200, reply({{{"version", ""}}}), "检测更新失败"},
      {"results not a list", 200, base::Json{{"resultCount", 1}, {"results", {{"version", "9"}}}}.dump(),
       "检测更新失败"},
      {"count without results", 200, base::Json{{"resultCount", 1}}.dump(), "检测更新失败"},
      {"server error", 500, reply({{{"version", "99.0.0"}}}), "检测更新失败"},
      {"transport failure", 0, "", "检测更新失败"},
  };
  openSetter();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clearing the server makes this case's lookup request index 0, which respond and fail then
    // answer.
    server->clear();
    tapRow(13);
    ASSERT_EQ(server->count(), 1u);
    ASSERT_TRUE(page->HUD && page->HUD->isVisible());
    EXPECT_EQ(page->HUD->labelText(), "检测更新中");
    const auto& request = server->lastRequest();
    EXPECT_EQ(request.method, net::Method::Post);
    EXPECT_EQ(request.url, config::storeLookup() + "?id=" + config::appStoreId());
    EXPECT_EQ(request.timeoutSeconds, 10);
    // A status of 0 in the table means the transfer gets no HTTP reply at all.
    if (c.status == 0)
      server->fail(0);
    else
      server->respond(0, c.status, c.body);
    EXPECT_FALSE(page->HUD->isVisible());
    auto alert = topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), c.message);
    const bool offer = c.message == "商店有新版本了";
    // Only the offer carries the update tag and has the update button at index 1; every other
    // answer is a single-button notice with tag 0.
    EXPECT_EQ(alert->tag(), offer ? SetterTableViewController::kUpdateAlertTag : 0);
    EXPECT_EQ(alert->buttonTitleAtIndex(offer ? 1 : 0), offer ? "更新" : "确定");
    // Button 0 is cancel on the offer and the only button otherwise, and neither may open an
    // address.
    answer(0);
    EXPECT_TRUE(ui::Application::shared().openedURLs().empty());
  }
}

TEST_F(SetterTest, UpdateOpensTheStorePageAlsoAfterThePageHasGone) {
  openSetter();
  tapRow(13);
  // "99.0" is not the own version, so this reply brings the offer, and button 1 opens the store
  // page.
  server->respond(0, 200, base::Json{{"resultCount", 1}, {"results", {{{"version", "99.0"}}}}}.dump());
  answer(1);
  ASSERT_EQ(ui::Application::shared().openedURLs().size(), 1u);
  EXPECT_EQ(ui::Application::shared().openedURLs()[0], storePageURL());
  EXPECT_NE(storePageURL().find(config::appStoreId()), std::string::npos);

  // Leave the page while the lookup is under way: its answer still shows and still works.
  tapRow(13);
  // The weak pointer proves the page is destroyed before the reply comes; the server is not
  // cleared, so that reply is request 1.
  std::weak_ptr<SetterTableViewController> weak = page;
  nav->popViewController(false);
  page.reset();
  server->respond(1, 200, base::Json{{"resultCount", 1}, {"results", {{{"version", "99.0"}}}}}.dump());
  // The alert and its update action therefore work without the page that asked for them.
  EXPECT_TRUE(weak.expired());
  auto alert = topAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->message(), "商店有新版本了");
  answer(1);
  EXPECT_EQ(ui::Application::shared().openedURLs().size(), 2u);
}

// "更新" (and the drawer's "给我们评分") hand the store page to the desktop's opener; where there is
// none, the address shows in a notice so that a person can go there.
TEST_F(SetterTest, UpdateShowsTheStoreAddressWhenNothingCanOpenIt) {
  for (const bool opens : {true, false}) {
    SCOPED_TRACE(opens);
    // The opener's return value reports whether the address could be opened; opens is captured by
    // value for each round.
    ui::Application::shared().urlOpener = [opens](const std::string&) { return opens; };
    openSetter();
    server->clear();
    tapRow(13);
    server->respond(0, 200, base::Json{{"resultCount", 1}, {"results", {{{"version", "99.0"}}}}}.dump());
    answer(1);
    // The attempt is recorded even when the opener returns false.
    EXPECT_EQ(ui::Application::shared().openedURLs().back(), storePageURL());
    std::vector<std::string> notices;
    for (auto* hud : ui::Application::shared().keyWindow()->descendants<ui::ProgressHud>()) {
      if (!hud->isVisible()) continue;
      notices.push_back(hud->labelText());
      // The address is shown whole: wrapped within the screen, never cut.
      hud->layoutIfNeeded();
      const ui::Label& label = hud->label();
      EXPECT_LE(label.frame().width(), 375);
      EXPECT_GE(label.frame().height(), label.sizeThatFits({label.frame().width(), 0}).height);
      // When the address measured on one line is wider than the label (with one point allowed for
      // rounding), the label must be taller than one and a half lines, so it has wrapped.
      if (text::measureWidth(label.text(), label.font()) > label.frame().width() + 1) {
        EXPECT_GT(label.frame().height(), 1.5 * text::fontMetrics(label.font()).lineHeight);
      }
    }
    // The address shows as a notice only in the round where the opener returns false.
    EXPECT_EQ(std::count(notices.begin(), notices.end(), storePageURL()), opens ? 0 : 1);
    advance(3);  // the notice goes
    // Popping the page lets the next round open a fresh one.
    nav->popViewController(false);
  }
  // The opener belongs to the shared application, so it is reset here so that it does not carry
  // over into later tests.
  ui::Application::shared().urlOpener = nullptr;
}

TEST_F(SetterTest, SignOutAsksThenStoresAnEmptyIdAndTheButtonThenOpensLogin) {
  signInAs("7");
  openSetter();
  EXPECT_EQ(page->OutButton->currentTitle(), "退出当前账号");
  EXPECT_EQ(page->OutButton->cornerRadius(), 5);

  ASSERT_TRUE(touch().tap(page->OutButton));
  auto alert = topAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->tag(), SetterTableViewController::kSignOutAlertTag);
  EXPECT_EQ(alert->title(), "是否退出当前账号");
  EXPECT_EQ(alert->message(), "");
  // Button 0 cancels, and the stored id stays "7".
  answer(0);
  EXPECT_EQ(base::UserDefaults::standard().stringForKey("user_id"), "7");

  ASSERT_TRUE(touch().tap(page->OutButton));
  answer(1);
  // Confirming changes the button title in place; the page stays on top.
  EXPECT_EQ(page->OutButton->currentTitle(), "登录");
  EXPECT_EQ(topScene(), "Setter");
  // Written out at once: a fresh read of the defaults file sees the empty id.
  base::UserDefaults::resetStandard();
  // The key is still there, holding an empty string, and that empty value counts as signed out.
  ASSERT_TRUE(base::UserDefaults::standard().objectForKey("user_id").has_value());
  EXPECT_EQ(base::UserDefaults::standard().stringForKey("user_id"), "");

  // With the empty id, the button goes straight to the login scene and asks nothing.
  ASSERT_TRUE(touch().tap(page->OutButton));
  EXPECT_TRUE(alerts().empty());
  EXPECT_EQ(topScene(), "Login");
}

TEST_F(SetterTest, FeedbackRowNeedsAUserAndTheRowsBetweenDoNothing) {
  openSetter();
  // Rows of no height show nothing and cannot be touched; the others between act on nothing.
  for (int row : {0, 9, 17}) EXPECT_FALSE(touch().tapRow(*page->tableView(), row)) << row;
  for (int row : {0, 9, 10, 12, 14, 16, 17}) {
    // Only rows with height are tapped; every row in the list must leave the depth at 2 (root plus
    // this page), with no alert and no request.
    if (page->tableView()->rectForRowAtIndexPath(ui::IndexPath::forRow(row, 0)).height() > 0) tapRow(row);
    EXPECT_EQ(depth(), 2u) << row;
    EXPECT_TRUE(alerts().empty()) << row;
    EXPECT_EQ(server->count(), 0u) << row;
  }
  // No user is signed in yet in this test, so the feedback row opens the login scene instead.
  tapRow(11);
  EXPECT_EQ(topScene(), "Login");
  // Popping the login scene puts this page back on top, so row 11 can be tapped again after
  // signing in.
  nav->popViewController(false);

  signInAs("7");
  tapRow(11);
  EXPECT_EQ(topScene(), "Feedback");
}

}  // namespace
}  // namespace velmor::testing
