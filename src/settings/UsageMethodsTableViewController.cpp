/*
 * Builds the help list as 25 fixed cells in viewDidLoad and serves them by row, so the table never
 * dequeues. Even rows 2 to 22, except row 8, hold a topic title from helpTopic and are white,
 * selectable and 44 points tall. The other rows are grey spacers whose heights in
 * heightForRowAtIndexPath shape the gaps. A tap opens the UsageDetail scene of the Mine
 * storyboard, with the row number as its lb_num and the topic title as its title.
 */
#include "src/settings/UsageMethodsTableViewController.h"

#include "platform/base/Log.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "src/common/SceneIds.h"
#include "src/settings/HelpTopics.h"
#include "src/settings/UsageDetailViewController.h"

namespace velmor {

namespace {

const gfx::Color kMethodsGrey = gfx::Color::rgb(98, 98, 98);
const gfx::Color kMethodsLightGrey = gfx::Color::rgb(246, 246, 246);
constexpr double kMethodsTop = 64;
constexpr double kTopicHeight = 44;
// Row 8 holds a topic the list no longer offers.
constexpr int kRetiredRow = 8;

bool isTopicRow(int row) {
  // Example: row 10 passes; row 8 is excluded; row 9 fails the even test; row 24 lies past the
  // last topic.
  return row >= 2 && row <= 22 && row % 2 == 0 && row != kRetiredRow;
}

}  // namespace

void UsageMethodsTableViewController::viewDidLoad() {
  setTitle("使用帮助");
  cells_.clear();
  for (int row = 0; row < kRowCount; ++row) {
    auto cell = std::make_shared<ui::TableViewCell>();
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    cell->setBackgroundColor(kMethodsLightGrey);
    // A topic row for which helpTopic returns null stays a grey, unselectable spacer like the
    // others.
    const HelpTopic* topic = isTopicRow(row) ? helpTopic(row) : nullptr;
    if (topic) {
      cell->selectionStyle = ui::TableViewCellSelectionStyle::Gray;
      cell->setBackgroundColor(gfx::Color::whiteColor());
      cell->textLabel()->setText(topic->title);
      cell->textLabel()->setTextColor(kMethodsGrey);
      cell->textLabel()->setFont(text::Font::systemFont(15));
      cell->accessoryType = ui::TableViewCellAccessoryType::DisclosureIndicator;
    }
    cells_.push_back(cell);
  }
  // The static cells are ready before the table first asks for them.
  auto table = tableView();
  table->setBackgroundColor(kMethodsLightGrey);
  table->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  // The content is inset 64 points at the top and scrolled to match, so the first row starts 64
  // points down rather than at the table's top edge.
  table->setContentInset({kMethodsTop, 0, 0, 0});
  table->setContentOffset({0, -kMethodsTop});
}

void UsageMethodsTableViewController::viewWillAppear(bool) {
  ui::Application::shared().statusBarHidden = false;
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, true);
}

void UsageMethodsTableViewController::viewWillDisappear(bool) {
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, true);
}

int UsageMethodsTableViewController::numberOfRowsInSection(ui::TableView&, int) {
  return kRowCount;
}

std::shared_ptr<ui::TableViewCell> UsageMethodsTableViewController::cellForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& ip) {
  if (ip.row < 0 || ip.row >= static_cast<int>(cells_.size())) return nullptr;
  return cells_[static_cast<size_t>(ip.row)];
}

double UsageMethodsTableViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  if (isTopicRow(ip.row)) return kTopicHeight;
  // Row 0 and the last row (24) are 10-point margins. Row 7, the line just before the retired row,
  // collapses to zero with it so no doubled line remains.
  if (ip.row == 0 || ip.row == kRowCount - 1) return 10;
  if (ip.row == kRetiredRow || ip.row == kRetiredRow - 1) return 0;
  return 1;  // the line between two topics
}

void UsageMethodsTableViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  table.deselectRow(ip, true);
  auto detail = ui::Storyboard(storyboard::kMine).instantiate(scene::kUsageDetail);
  if (!detail) return;
  // The row number is set before the topic check, so a non-topic row still instantiates the detail
  // but returns before pushing it.
  detail->setValue("lb_num", base::Value(base::Json(ip.row)));
  const HelpTopic* topic = isTopicRow(ip.row) ? helpTopic(ip.row) : nullptr;
  if (!topic) return;
  if (ip.row == 22) base::logInfo("help: topic " + std::to_string(ip.row));
  detail->setTitle(topic->title);
  if (auto* nav = navigationController()) nav->pushViewController(detail, true);
}

void UsageMethodsTableViewController::BackAction() {
  if (auto* nav = navigationController()) nav->popViewController(true);
}

}  // namespace velmor
