#include "src/feed/HotCell.h"

#include <algorithm>

#include "platform/base/UserDefaults.h"
#include "platform/ui/Window.h"
#include "src/model/DefaultsKeys.h"
#include "src/ui/SharedSelf.h"

namespace velmor {

namespace {
const gfx::Color kPageGrey = gfx::Color::rgb(231, 231, 231);
// The home screen's record button lies over the last 100 points of the page: below the last card
// there is room for it and for the footer above it, so that every card and the footer's text can be
// scrolled clear of the button.
constexpr double kRecordButtonRoom = 100;
}  // namespace

HotCell::HotCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {}

void HotCell::awakeFromNib() {
  const double W = ui::Application::shared().screenSize().width;
  auto self = sharedSelf(this);

  layout = std::make_shared<WaterfallLayout>();
  layout->columnCount = 2;
  layout->itemWidth = W / 2 - 10;
  layout->sectionInset = {10, 5, 10, 5};
  layout->delegate = self;

  collection = std::make_shared<ui::CollectionView>(contentView()->bounds(), layout);
  collection->setAccessibilityIdentifier("collection");
  collection->setDelegate(self);
  collection->setDataSource(self);
  collection->setBackgroundColor(kPageGrey);
  collection->showsVerticalScrollIndicator = true;
  collection->registerCell<HotCollectionViewCell>(HotCollectionViewCell::kReuseIdentifier);
  std::weak_ptr<HotCell> weak = self;
  ui::RefreshHeader::attach(*collection, [weak] {
    if (auto s = weak.lock()) s->new_();
  });
  ui::RefreshFooter::attach(*collection, [weak] {
    if (auto s = weak.lock()) s->more();
  });
  collection->setContentInset({0, 0, kRecordButtonRoom + ui::RefreshFooter::kHeight, 0});
  contentView()->addSubview(collection);
}

void HotCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  auto& content = *contentView();
  // A content view turned a quarter turn stands upright in a page of the turned pager: its own
  // bounds are the cell's with width and height swapped.
  const gfx::AffineTransform t = content.transform();
  if (!t.isIdentity() && t.a == 0 && t.d == 0) {
    const gfx::Rect b = bounds();
    content.setBounds(gfx::Rect(0, 0, b.height(), b.width()));
  }
  if (collection) collection->setFrame(content.bounds());
}

void HotCell::refreshUI(const HotList& list) {
  const double W = ui::Application::shared().screenSize().width;
  // The cards shown so far, with more after them (a pull-up): their heights still hold, and so do
  // the cards on screen.
  const size_t kept = W == heightsWidth_ && list.extends(dataArr_) ? heights_.size() : 0;
  const size_t shown = dataArr_.size();
  dataArr_ = list;
  heightsWidth_ = W;
  heights_.resize(kept);
  unchangedSinceLayout_ = std::min(unchangedSinceLayout_, kept);
  for (size_t i = kept; i < dataArr_.size(); ++i)
    heights_.push_back(HotCollectionViewCell::metrics(dataArr_[i], W).itemHeight);
  if (!collection) return;
  if (kept == 0 || kept != shown) {
    collection->reloadData();
    return;
  }
  std::vector<ui::IndexPath> added;
  added.reserve(dataArr_.size() - kept);
  for (size_t i = kept; i < dataArr_.size(); ++i)
    added.push_back(ui::IndexPath::forItem(static_cast<int>(i), 0));
  collection->insertItems(added);
}

int HotCell::numberOfItemsInSection(ui::CollectionView&, int) {
  return static_cast<int>(dataArr_.size());
}

std::shared_ptr<ui::CollectionViewCell> HotCell::cellForItemAtIndexPath(ui::CollectionView& cv,
                                                                        const ui::IndexPath& ip) {
  const int n = ip.item();
  auto card = cv.dequeueReusableCellAs<HotCollectionViewCell>(HotCollectionViewCell::kReuseIdentifier, ip);
  if (!card || n < 0 || static_cast<size_t>(n) >= dataArr_.size()) return card;
  // The buttons report their tags, set for the item shown; a card of this page's collection is wired
  // to the page once (a reused card keeps its one action: one report per tap).
  card->focus_btn->setTag(static_cast<int>(n + kFollowBase));
  card->img_btn->setTag(static_cast<int>(n + kAvatarBase));
  auto weak = weakSelf(this);
  const bool wired =
      !card->wiredTo.expired() && !card->wiredTo.owner_before(weak) && !weak.owner_before(card->wiredTo);
  if (!wired) {
    for (ui::Button* b : {card->focus_btn.get(), card->img_btn.get()}) {
      b->removeTargets(ui::ControlEvent::TouchUpInside);
      b->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control& sender) {
        if (auto s = weak.lock()) s->click(static_cast<ui::Button&>(sender));
      });
    }
    card->wiredTo = weak;
  }
  card->setCornerRadius(3);
  card->setClipsToBounds(true);
  card->delegate = sharedSelf(this);
  card->refresh(dataArr_[static_cast<size_t>(n)]);
  return card;
}

double HotCell::heightForItemAtIndexPath(ui::CollectionView&, WaterfallLayout&, const ui::IndexPath& ip) {
  const int n = ip.item();
  if (n < 0 || static_cast<size_t>(n) >= heights_.size()) return 0;
  return heights_[static_cast<size_t>(n)];
}

size_t HotCell::itemsUnchangedSinceLastLayout(ui::CollectionView&, WaterfallLayout&) {
  const size_t unchanged = unchangedSinceLayout_;
  // The layout asking is the new last layout: every card it is about to place counts from now on.
  unchangedSinceLayout_ = heights_.size();
  return unchanged;
}

void HotCell::didSelectItemAtIndexPath(ui::CollectionView& cv, const ui::IndexPath& ip) {
  auto& defaults = base::UserDefaults::standard();
  bool onDescription = defaults.stringForKey(defaults::click_title) == "1";
  if (auto card = std::dynamic_pointer_cast<HotCollectionViewCell>(cv.cellForItemAtIndexPath(ip))) {
    // Asked every time, so a flag never outlives its own tap.
    onDescription = card->takeDescriptionTouch() || onDescription;
  }
  if (!onDescription) report(ip.item() + 1);
  defaults.setObject("", defaults::click_title);
}

void HotCell::new_() {
  report(kPullDown);
  if (collection && collection->refreshHeader()) collection->refreshHeader()->endRefreshing();
}

void HotCell::more() {
  report(kPullUp);
  if (collection && collection->refreshFooter()) collection->refreshFooter()->endRefreshing();
}

void HotCell::click(ui::Button& sender) {
  report(sender.tag());
}

void HotCell::subject(const CTTextTapInfo& obj) {
  if (auto d = delegate.lock()) d->subjectcell(obj);
}

void HotCell::report(long code) {
  auto keep = sharedSelf(this);
  if (auto d = delegate.lock()) d->clickhotindex(*this, code);
}

}  // namespace velmor
