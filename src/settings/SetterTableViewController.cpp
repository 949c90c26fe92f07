/*
 * Builds the settings page as 17 prebuilt cells. Only rows 11, 13 and 15 have a title and an
 * action; the other rows are spacers whose heights make the gaps. The version lookup posts to the
 * store's lookup address, reduces the reply with versionRecord, and lets receiveData compare the
 * result with the app's own version. The sign-out and clear-cache confirmations come back through
 * alertViewClickedButtonAtIndex, told apart by their alert tags.
 */
#include "src/settings/SetterTableViewController.h"

#include <cstdio>

#include "platform/base/UserDefaults.h"
#include "platform/net/HttpClient.h"
#include "platform/services/ImageLoader.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "src/common/SceneIds.h"
#include "src/net/AppInfo.h"
#include "src/net/Config.h"
#include "src/net/Session.h"
#include "src/ui/Colors.h"
#include "src/ui/HUD.h"
#include "src/ui/SharedSelf.h"

namespace velmor {

namespace {

const gfx::Color kSetterGrey = gfx::Color::rgb(98, 98, 98);
const gfx::Color kSetterLightGrey = gfx::Color::rgb(246, 246, 246);
constexpr int kRowCount = 17;
constexpr double kRowHeight = 50;
constexpr double kSetterTop = 64;
// Only "0.00" with no unit means the cache was cleared on this page.
constexpr const char* kClearedText = "0.00";

// Divides by 1024 twice and prints two decimals with the unit, e.g. 5,242,880 bytes gives
// "5.00MB"; 48 bytes hold the text for any uint64_t.
std::string megabytes(uint64_t bytes) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.2fMB", static_cast<double>(bytes) / 1024 / 1024);
  return buf;
}

// Confirmation alerts take the accent colour.
void tintForConfirmation() {
  // The tint is set on the whole application, not on one alert, and nothing here resets it.
  ui::Application::shared().tintColor = kAccent;
}

void showMessage(const std::string& message) {
  // With an empty weak delegate, the single button's press reaches no handler.
  std::make_shared<ui::AlertView>("", message, std::weak_ptr<ui::AlertViewDelegate>(), "确定")->show();
}

}  // namespace

std::shared_ptr<SetterTableViewController> SetterTableViewController::self() {
  return sharedSelf(this);
}

void SetterTableViewController::viewDidLoad() {
  setTitle("设置");
  // The static cells come first: the table asks for them as soon as it is scrolled into place.
  buildCells();
  auto table = tableView();
  table->setBackgroundColor(kSetterLightGrey);
  table->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  // The 64-point top inset keeps the first rows clear of the top area, and the offset of -64
  // starts the table at its top with that inset applied.
  table->setContentInset({kSetterTop, 0, 0, 0});
  table->setContentOffset({0, -kSetterTop});

  // The footer is 84 high: a 44-point button with 20 points above and below it and 20 points in
  // from each side.
  auto footer = std::make_shared<ui::View>(gfx::Rect(0, 0, table->bounds().width(), 84));
  OutButton = std::make_shared<ui::Button>(gfx::Rect(20, 20, table->bounds().width() - 40, 44));
  OutButton->setAccessibilityIdentifier("OutButton");
  OutButton->setBackgroundColor(kAccent);
  OutButton->setTitleColor(gfx::Color::whiteColor());
  OutButton->setFont(text::Font::systemFont(17));
  OutButton->setCornerRadius(5);
  OutButton->setClipsToBounds(true);
  std::weak_ptr<SetterTableViewController> weak = self();
  OutButton->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
    if (auto s = weak.lock()) s->outAction();
  });
  footer->addSubview(OutButton);
  table->setTableFooterView(footer);

  // cacheSizeLabel exists only because buildCells ran above; it shows the disk cache size as
  // measured when the view loads.
  cacheSizeLabel->setText(megabytes(services::ImageLoader::shared().diskCacheSize()));
}

// Makes one cell per row. A row listed in kItems gets a white background, a grey selection, its
// title, and either the cache label (cache row) or a disclosure arrow. Every other row stays a
// grey spacer with no highlight. Running it again replaces all the cells and the cache label.
void SetterTableViewController::buildCells() {
  struct Item {
    int row;
    const char* title;
  };
  static constexpr Item kItems[] = {
      {kFeedbackRow, "意见反馈"}, {kVersionRow, "检测更新"}, {kCacheRow, "清除缓存"}};
  const double width = tableView()->bounds().width();
  cells_.clear();
  for (int row = 0; row < kRowCount; ++row) {
    auto cell = std::make_shared<ui::TableViewCell>();
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    cell->setBackgroundColor(kSetterLightGrey);
    for (const auto& item : kItems) {
      if (item.row != row) continue;
      cell->setBackgroundColor(gfx::Color::whiteColor());
      cell->selectionStyle = ui::TableViewCellSelectionStyle::Gray;
      cell->textLabel()->setText(item.title);
      cell->textLabel()->setTextColor(kSetterGrey);
      cell->textLabel()->setFont(text::Font::systemFont(16));
      if (row == kCacheRow) {
        // The label sits near the right edge: on a 375-point table it spans x 240 to 360, leaving
        // 15 points to the edge.
        cacheSizeLabel = std::make_shared<ui::Label>(gfx::Rect(width - 135, 0, 120, kRowHeight));
        cacheSizeLabel->setAccessibilityIdentifier("cacheSizeLabel");
        cacheSizeLabel->setTextAlignment(ui::TextAlignment::Right);
        cacheSizeLabel->setTextColor(kSetterGrey);
        cacheSizeLabel->setFont(text::Font::systemFont(15));
        cell->contentView()->addSubview(cacheSizeLabel);
      } else {
        cell->accessoryType = ui::TableViewCellAccessoryType::DisclosureIndicator;
      }
    }
    cells_.push_back(cell);
  }
}

void SetterTableViewController::viewWillAppear(bool) {
  ui::Application::shared().statusBarHidden = false;
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, true);
  // The title is set on every appearance, so a sign-in made on the pushed login scene shows when
  // the page comes back.
  if (OutButton) OutButton->setTitle(isLoggedIn() ? "退出当前账号" : "登录");
}

int SetterTableViewController::numberOfRowsInSection(ui::TableView&, int) {
  return kRowCount;
}

std::shared_ptr<ui::TableViewCell> SetterTableViewController::cellForRowAtIndexPath(ui::TableView&,
                                                                                    const ui::IndexPath& ip) {
  if (ip.row < 0 || ip.row >= static_cast<int>(cells_.size())) return nullptr;
  return cells_[static_cast<size_t>(ip.row)];
}

// Heights come to three 50-point rows, 15 at row 10, 1 at rows 12 and 14, and 10 at row 16. Rows 0
// to 9 take no space, so the content is 150 + 15 + 2 + 10 = 177 points.
double SetterTableViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  switch (ip.row) {
    case kFeedbackRow:
    case kVersionRow:
    case kCacheRow:
      return kRowHeight;
    case 10:
      return 15;
    case 12:
    case 14:
      return 1;
    case 16:
      return 10;
    default:
      return 0;  // rows of the layout that show nothing
  }
}

void SetterTableViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  // Deselecting first removes the highlight even when the row goes on to open an alert or a
  // lookup.
  table.deselectRow(ip, true);
  switch (ip.row) {
    case kFeedbackRow:
      if (auto* nav = navigationController()) {
        // Without a signed-in user, the login scene is pushed in place of feedback.
        nav->pushViewController(
            ui::Storyboard(storyboard::kMine).instantiate(isLoggedIn() ? scene::kFeedback : scene::kLogin),
            true);
      }
      break;
    case kVersionRow:
      checkVersion();
      break;
    case kCacheRow:
      clearCache();
      break;
    default:
      break;
  }
}

void SetterTableViewController::clearCache() {
  // Once a clear has been confirmed, later taps only report that it is done; the size is not
  // measured again.
  if (cacheSizeLabel->text() == kClearedText) {
    showMessage("缓存已经清除");
    return;
  }
  tintForConfirmation();
  auto alert = std::make_shared<ui::AlertView>("温馨提示", "您确认需要清除缓存吗", self(), "取消",
                                               std::vector<std::string>{"确定"});
  alert->setTag(kClearCacheAlertTag);
  alert->show();
}

// The id is joined with "&" when the service address already has a query and with "?" otherwise.
// E.g. ".../lookup" becomes ".../lookup?id=…", while ".../lookup?country=x" gets "&id=…".
std::string SetterTableViewController::lookupPath() {
  const std::string service = config::storeLookup();
  const char* separator = service.find('?') == std::string::npos ? "?" : "&";
  return service + separator + "id=" + net::percentEncode(config::appStoreId());
}

void SetterTableViewController::checkVersion() {
  // The HTTP callback ignores the error pointer and passes even a missing body to receiveData, so
  // whenever that callback runs the HUD is removed.
  showHudInView(*this, *view(), "检测更新中", gfx::Color::clear());
  Postpath(lookupPath());
}

void SetterTableViewController::Postpath(const std::string& path) {
  net::Request request;
  request.method = net::Method::Post;
  request.encoding = net::Encoding::Form;
  request.url = path;
  request.timeoutSeconds = kLookupTimeout;
  // The reply is handled even when the page has gone: its answer then shows over the current screen.
  auto page = self();
  net::HttpClient::send(std::move(request),
                        [page](const net::Error*, const std::optional<std::string>& data) {
                          page->receiveData(versionRecord(data));
                        });
}

// Starts from the failure record and returns it at the first missing piece: no body, a resultCount
// below 1, no non-empty results array, or a first version that is not a string or number or is
// empty. E.g. {"resultCount":1,"results":[{"version":"2.1"}]} gives status "1" with version "2.1".
base::Json SetterTableViewController::versionRecord(const std::optional<std::string>& data) {
  base::Json record{{"status", "-1"}};
  if (!data) return record;
  const base::Json root = base::parseJson(*data);
  if (base::Value::at(root, "resultCount").integerValue() < 1) return record;
  const base::Value results = base::Value::at(root, "results");
  if (!results.isArray() || results.json().empty()) return record;
  const base::Value version = base::Value::at(results.json().front(), "version");
  if (!version.isString() && !version.isNumber()) return record;
  const std::string text = version.text();
  if (text.empty()) return record;
  record["status"] = "1";
  record["version"] = text;
  return record;
}

void SetterTableViewController::receiveData(const base::Json& record) {
  hideHud(*this);
  // Any record that did not come through versionRecord's success path counts as a failed lookup
  // here.
  if (base::Value::at(record, "status").description() != "1") {
    showMessage("检测更新失败");
    return;
  }
  tintForConfirmation();
  // Only an exact text match with appVersion counts as current; any other store version, older or
  // newer, brings the update offer.
  if (appVersion() == base::Value::at(record, "version").text()) {
    showMessage("已经是最新版本了");
    return;
  }
  auto alert =
      std::make_shared<ui::AlertView>("", "商店有新版本了", self(), "取消", std::vector<std::string>{"更新"});
  alert->setTag(kUpdateAlertTag);
  // Opening the store needs nothing of the page, so the offer works after the page has gone.
  alert->onButton = [](int buttonIndex) {
    // Index 1 is taken as the update button, just as alertViewClickedButtonAtIndex takes index 1
    // as the confirm button.
    if (buttonIndex == 1) openStorePage();
  };
  alert->show();
}

void SetterTableViewController::outAction() {
  if (isLoggedIn()) {
    tintForConfirmation();
    auto alert = std::make_shared<ui::AlertView>("是否退出当前账号", "", self(), "取消",
                                                 std::vector<std::string>{"确定"});
    alert->setTag(kSignOutAlertTag);
    alert->show();
  } else if (auto* nav = navigationController()) {
    nav->pushViewController(ui::Storyboard(storyboard::kMine).instantiate(scene::kLogin), true);
  }
  // The reload runs right after the alert is shown or the login is pushed; the sign-out itself
  // happens only in the alert callback.
  tableView()->reloadData();
}

void SetterTableViewController::alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) {
  // The update alert also has this page as its delegate, but its tag matches neither branch, so
  // here it only reloads the table.
  if (buttonIndex == 1) {
    if (alertView.tag() == kSignOutAlertTag) {
      signOut();
      // Defaults are synchronised straight after signOut, and the title changes at once rather
      // than waiting for the next viewWillAppear.
      base::UserDefaults::standard().synchronize();
      OutButton->setTitle("登录");
    } else if (alertView.tag() == kClearCacheAlertTag) {
      services::ImageLoader::shared().clearDisk();
      // Setting kClearedText makes a later tap on the cache row answer without asking for
      // confirmation again.
      cacheSizeLabel->setText(kClearedText);
    }
  }
  tableView()->reloadData();
}

void SetterTableViewController::BackAction() {
  if (auto* nav = navigationController()) nav->popViewController(true);
}

}  // namespace velmor
