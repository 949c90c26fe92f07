/*
 * Drives the video result rows for a screen: create() builds the share panel and a VideoRowActions
 * host around the lent list, attach() registers the cell and hands the table to the player, and
 * the screen forwards its table calls to rowHeight(), cell() and the selection hooks. A filled
 * cell's buttons call back through a weak pointer into click_btn or comment_click, which route to
 * the row actions or the video page. Like and follow replies come back through repaintRow, which
 * redraws only the action marks of a cell at hand.
 */
#include "src/common/VideoResultRows.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "src/common/SceneIds.h"
#include "src/ui/SharedSelf.h"

namespace velmor {

namespace {
double screenWidth() {
  return ui::Application::shared().screenSize().width;
}

// Nothing is pushed when the scene failed to load or the screen has no navigation controller.
void push(ui::ViewController& screen, const std::shared_ptr<ui::ViewController>& vc) {
  if (!vc) return;
  if (auto* nav = screen.navigationController()) nav->pushViewController(vc, true);
}

// A key absent from the tap payload yields an empty string.
std::string valueOf(const CTTextTapInfo& payload, const char* key) {
  auto it = payload.find(key);
  return it == payload.end() ? std::string() : it->second;
}
}  // namespace

void pushMark(ui::ViewController& screen, const CTTextTapInfo& payload) {
  auto vc = ui::Storyboard(storyboard::kMine).instantiate(scene::kMark);
  if (!vc) return;
  vc->setValue("searchType", base::Value(valueOf(payload, "key")));
  vc->setValue("searchText", base::Value(valueOf(payload, "value")));
  vc->setTitle(valueOf(payload, "value"));
  push(screen, vc);
}

std::shared_ptr<VideoResultRows> VideoResultRows::create(const std::shared_ptr<ui::ViewController>& screen,
                                                         std::vector<PraiseModel>& list, Options options) {
  // setUp runs only after construction, once a shared_ptr owns the rows, because it calls
  // shared_from_this.
  auto rows = std::make_shared<VideoResultRows>(Token{}, screen, list, options.player);
  rows->setUp(screen, options.share);
  return rows;
}

std::shared_ptr<VideoResultRows> VideoResultRows::create(const std::shared_ptr<ui::ViewController>& screen,
                                                         std::vector<PraiseModel>& list) {
  return create(screen, list, Options{});
}

VideoResultRows::VideoResultRows(Token, std::weak_ptr<ui::ViewController> screen,
                                 std::vector<PraiseModel>& list, InlinePlayer* player)
    : screen_(std::move(screen)), list_(list), player_(player ? player : &ownPlayer_) {}

VideoResultRows::~VideoResultRows() {
  // A screen's own player is the screen's to close.
  ownPlayer_.close();
}

void VideoResultRows::setUp(const std::shared_ptr<ui::ViewController>& screen, const ShareCopy& copy) {
  share_ = VideoShare::create(screen, copy);
  // The host closures live in actions_, which the rows own, so they hold the rows weakly to avoid
  // a cycle; once the rows are gone a closure does nothing.
  std::weak_ptr<VideoResultRows> weak = shared_from_this();
  VideoRowActions::Host host;
  host.screen = screen;
  host.needsLogin = false;
  // The list number is ignored: these rows lend a single list, and it is nullptr once the rows are
  // gone.
  host.items = [weak](int) -> std::vector<PraiseModel>* {
    auto s = weak.lock();
    return s ? &s->list_ : nullptr;
  };
  host.repaintRow = [weak](int, size_t index) {
    if (auto s = weak.lock()) s->repaintRow(index);
  };
  host.share = [weak](int, const PraiseModel& item) {
    auto s = weak.lock();
    if (!s || !s->share_) return;
    // The panel rises over the lower half of the screen, where the keyboard of a search still being
    // typed would cover its buttons: editing ends first.
    if (auto screen = s->screen_.lock(); screen && screen->isViewLoaded()) {
      if (auto* window = screen->view()->window()) ui::endEditing(*window);
    }
    // Above anything laid over the table (the search mask): the cover, then the panel on top.
    if (auto* parent = s->share_->coverButton()->superview()) {
      parent->bringSubviewToFront(s->share_->coverButton().get());
      parent->bringSubviewToFront(s->share_->photoshentView().get());
    }
    s->share_->open(ShareItem::from(item));
  };
  actions_ = VideoRowActions::create(std::move(host));
}

void VideoResultRows::attach(const std::shared_ptr<ui::TableView>& table,
                             const std::string& reuseIdentifier) {
  table_ = table;
  reuseIdentifier_ = reuseIdentifier;
  table->registerCell<PraiseCell>(reuseIdentifier);
  // The cover frame is the wide 16:9 one for the current screen width, the shape cell() gives
  // every row.
  player_->addTable(table,
                   {InlinePlayer::wideCoverFrame(screenWidth()), 0, false, InlinePlayer::videosOf(list_)});
}

double VideoResultRows::rowHeight(int row) const {
  // A row outside the list gets height 0. Example: W = 375 with a description gives 359 * 9 / 16 +
  // 151 = 352.9375.
  if (row < 0 || static_cast<size_t>(row) >= list_.size()) return 0;
  return rowHeight(screenWidth(), list_[static_cast<size_t>(row)].video_describe);
}

std::shared_ptr<ui::TableViewCell> VideoResultRows::cell(ui::TableView& table, const ui::IndexPath& ip) {
  auto cell = table.dequeueReusableCellAs<PraiseCell>(reuseIdentifier_);
  // With no cell dequeued or a row outside the list, the cell comes back unfilled.
  if (!cell || ip.row < 0 || static_cast<size_t>(ip.row) >= list_.size()) return cell;
  const long r = ip.row;
  const auto& item = list_[static_cast<size_t>(r)];
  cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
  // The rows become the cell's delegate, so its span taps arrive at subject().
  cell->delegate = sharedSelf(this);
  std::weak_ptr<VideoResultRows> weak = shared_from_this();
  auto wire = [&](ui::Button& b, long tag, bool comment) {
    b.setTag(tag);
    // A reused cell still has the targets of the row it showed before.
    b.removeTargets(ui::ControlEvent::TouchUpInside);
    b.addTarget(ui::ControlEvent::TouchUpInside, [weak, comment](ui::Control& sender) {
      auto s = weak.lock();
      if (!s) return;
      // The tag is read from the sender at tap time, so after reuse the button acts for the row it
      // was last wired to.
      comment ? s->comment_click(sender.tag()) : s->click_btn(sender.tag());
    });
  };
  wire(*cell->PraiseBut, r, false);
  wire(*cell->img_btn, r + VideoRowActions::kAuthorTagBase, false);
  wire(*cell->share_btn, r + VideoRowActions::kShareTagBase, false);
  wire(*cell->fucos_btn, r + VideoRowActions::kFollowTagBase, false);
  // The comment button carries the bare row like the like button; the comment flag, not the tag,
  // sends it to comment_click.
  wire(*cell->comment_btn, r, true);
  cell->lab_heigth = PraiseCell::descriptionBand(item.video_describe);
  cell->refreshUI(item, PraiseCell::kWideCover);
  return cell;
}

void VideoResultRows::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  player_->didSelectRowAtIndexPath(table, ip);
}

void VideoResultRows::didEndDisplayingCell(ui::TableView& table, const ui::IndexPath& ip) {
  player_->didEndDisplayingCell(table, ip);
}

void VideoResultRows::click_btn(long tag) {
  // List number 0, since these rows give VideoRowActions only one list.
  if (actions_) actions_->rowButton(0, tag);
}

void VideoResultRows::comment_click(long tag) {
  // The player closes first, even when the tag turns out to be outside the list.
  player_->close();
  auto screen = screen_.lock();
  if (!screen || tag < 0 || static_cast<size_t>(tag) >= list_.size()) return;
  const auto& item = list_[static_cast<size_t>(tag)];
  auto vc = ui::Storyboard(storyboard::kMain).instantiate(scene::kPlayer);
  if (!vc) return;
  vc->setValue("url", base::Value(item.video_url));
  vc->setValue("video_id", base::Value(item.video_id));
  push(*screen, vc);
}

void VideoResultRows::subject(const CTTextTapInfo& payload) {
  // The same touch selects the row next; it must not also play or pause.
  player_->spanTapped();
  if (auto screen = screen_.lock()) pushMark(*screen, payload);
}

void VideoResultRows::repaintRow(size_t index) {
  auto table = table_.lock();
  if (!table || index >= list_.size()) return;
  // Only a row whose cell is a PraiseCell at hand is redrawn; any other is filled from the updated
  // item when next shown.
  if (auto c = std::dynamic_pointer_cast<PraiseCell>(
          table->cellForRowAtIndexPath(ui::IndexPath::forRow(static_cast<int>(index), 0)))) {
    c->refreshActions(list_[index]);
  }
}

}  // namespace velmor
