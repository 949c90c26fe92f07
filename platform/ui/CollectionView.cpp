/*
 * Implements a scrolling grid whose item frames come from a pluggable layout object and whose
 * cells exist only for items inside the visible rect. Item counts are read from the data source
 * into counts_ by loadCounts. ensurePrepared reruns the layout's prepareLayout when prepared_ is
 * cleared or the bounds size changes, then pushes the layout's content size to the scroll view.
 * tile hands *this to cells_, whose pass reaches back for wanted frames, new cells and placement.
 * Public queries call sync first so they see loaded counts, a prepared layout and current cells;
 * the layout reaches the collection through the collectionView_ back pointer that the collection
 * sets and clears.
 */
#include "platform/ui/CollectionView.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Log.h"
#include "platform/ui/Responder.h"

namespace ui {

namespace {
// Maps NaN, infinities, zero and negatives to 0 so a bad size from the delegate yields an empty
// frame instead of corrupting the running offsets: sane(-5) and sane(NaN) give 0, sane(12.5) gives
// 12.5.
double sane(double v) {
  return std::isfinite(v) && v > 0 ? v : 0;
}
}  // namespace

// ---- Layouts ----

std::vector<CollectionViewLayoutAttributes> CollectionViewLayout::layoutAttributesForElementsInRect(
    const Rect& rect) const {
  // Default scan: asks for every item of every section one at a time, so each query costs time
  // linear in the total item count.
  std::vector<CollectionViewLayoutAttributes> out;
  CollectionView* cv = collectionView();
  if (!cv) return out;
  int sections = cv->numberOfSections();
  for (int s = 0; s < sections; ++s) {
    int items = cv->numberOfItemsInSection(s);
    for (int i = 0; i < items; ++i) {
      auto a = layoutAttributesForItemAtIndexPath({s, i});
      // A zero-size frame is also accepted when its origin lies inside rect, so such items can
      // still be tiled.
      if (a && (a->frame.intersects(rect) || (a->frame.isEmpty() && rect.contains(a->frame.origin)))) {
        out.push_back(*a);
      }
    }
  }
  return out;
}

// Clears the collection's prepared_ directly through friendship, so the next ensurePrepared reruns
// prepareLayout even at an unchanged size; does nothing while the layout is not installed.
void CollectionViewLayout::invalidateLayout() {
  if (collectionView_) {
    collectionView_->prepared_ = false;
    collectionView_->setNeedsLayout();
  }
}

void CollectionViewFlowLayout::prepareLayout() {
  // Reset first so an uninstalled layout answers no items and a zero content size.
  frames_.clear();
  contentSize_ = {};
  CollectionView* cv = collectionView();
  if (!cv) return;
  auto d = cv->delegate();
  const bool vertical = scrollDirection == CollectionViewScrollDirection::Vertical;
  const Size b = cv->bounds().size;
  // Along: the scrolling direction; across: the direction lines fill.
  double along = 0;
  double acrossExtent = 0;
  int sections = cv->numberOfSections();
  frames_.resize(static_cast<size_t>(sections));
  for (int s = 0; s < sections; ++s) {
    EdgeInsets inset = sectionInset;
    double lineSpacing = minimumLineSpacing, itemSpacing = minimumInteritemSpacing;
    if (d) {
      if (auto v = d->insetForSectionAtIndex(*cv, *this, s)) inset = *v;
      if (auto v = d->minimumLineSpacingForSectionAtIndex(*cv, *this, s)) lineSpacing = *v;
      if (auto v = d->minimumInteritemSpacingForSectionAtIndex(*cv, *this, s)) itemSpacing = *v;
    }
    // The span a line may fill, between the section's leading and trailing insets on the across
    // axis.
    const double startAcross = vertical ? inset.left : inset.top;
    const double endAcross = vertical ? b.width - inset.right : b.height - inset.bottom;
    // Sections stack along the scroll axis, each starting after its own leading inset.
    along += vertical ? inset.top : inset.left;
    double across = startAcross, lineDepth = 0;
    bool lineEmpty = true;
    int items = cv->numberOfItemsInSection(s);
    auto& frames = frames_[static_cast<size_t>(s)];
    for (int i = 0; i < items; ++i) {
      Size size = itemSize;
      if (d) {
        if (auto v = d->sizeForItemAtIndexPath(*cv, *this, {s, i})) size = *v;
      }
      size = {sane(size.width), sane(size.height)};
      double w = vertical ? size.width : size.height;  // across
      double h = vertical ? size.height : size.width;  // along
      // The first item of a line is placed even if it is wider than the span; later items wrap
      // once they would pass the end, with a tiny tolerance for rounding. Vertical, width 320, no
      // insets, items 100 wide, spacing 10: items land at 0, 110 and 220 (220+100 is not past
      // 320), the fourth at 330+100 wraps, so three fit per line.
      if (!lineEmpty && across + w > endAcross + 1e-9) {
        // The next line starts after the deepest item of the finished line plus the line spacing.
        along += lineDepth + lineSpacing;
        across = startAcross;
        lineDepth = 0;
      }
      frames.push_back(vertical ? Rect(across, along, size.width, size.height)
                                : Rect(along, across, size.width, size.height));
      across += w + itemSpacing;
      // Subtracts the spacing just added so the extent ends at the item's edge plus the closing
      // inset.
      acrossExtent = std::max(acrossExtent, across - itemSpacing + (vertical ? inset.right : inset.bottom));
      lineDepth = std::max(lineDepth, h);
      lineEmpty = false;
    }
    // A section with no items still adds both of its insets along the scroll axis.
    along += lineDepth + (vertical ? inset.bottom : inset.right);
  }
  contentSize_ =
      vertical ? Size{std::max(b.width, acrossExtent), along} : Size{along, std::max(b.height, acrossExtent)};
  // The across side ends up as the bounds' extent in either direction, so the content is sized not
  // to scroll across.
  if (vertical) contentSize_.width = b.width;
  if (!vertical) contentSize_.height = b.height;
}

std::optional<CollectionViewLayoutAttributes> CollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(
    const IndexPath& ip) const {
  // Looks up frames cached by the last prepareLayout; an index path outside them gives nullopt,
  // including items added since that prepare.
  if (ip.section < 0 || static_cast<size_t>(ip.section) >= frames_.size()) return std::nullopt;
  const auto& f = frames_[static_cast<size_t>(ip.section)];
  if (ip.row < 0 || static_cast<size_t>(ip.row) >= f.size()) return std::nullopt;
  return CollectionViewLayoutAttributes{ip, f[static_cast<size_t>(ip.row)]};
}

std::vector<CollectionViewLayoutAttributes> CollectionViewFlowLayout::layoutAttributesForElementsInRect(
    const Rect& rect) const {
  std::vector<CollectionViewLayoutAttributes> out;
  // Walks cached frames section by section, then row by row, so results come out in index-path
  // order; unlike the default scan there is no exception for zero-size frames.
  for (size_t s = 0; s < frames_.size(); ++s) {
    for (size_t i = 0; i < frames_[s].size(); ++i) {
      if (frames_[s][i].intersects(rect))
        out.push_back({{static_cast<int>(s), static_cast<int>(i)}, frames_[s][i]});
    }
  }
  return out;
}

// ---- CollectionViewCell ----

CollectionViewCell::CollectionViewCell() : CollectionViewCell(Rect(0, 0, 50, 50)) {}

CollectionViewCell::CollectionViewCell(const Rect& frame) : View(frame) {
  // The content view starts at the initial bounds; layoutSubviews keeps it matched afterwards.
  contentView_ = std::make_shared<View>(bounds());
  addSubview(contentView_);
}

void CollectionViewCell::setBackgroundView(std::shared_ptr<View> v) {
  // The old view leaves the hierarchy first; index 0 puts the new one beneath every other subview.
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(v);
  if (backgroundView_) insertSubview(backgroundView_, 0);
  setNeedsLayout();
}

void CollectionViewCell::setSelectedBackgroundView(std::shared_ptr<View> v) {
  if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
  selectedBackgroundView_ = std::move(v);
  if (selectedBackgroundView_) {
    selectedBackgroundView_->setHidden(!(selected_ || highlighted_));
    // Placed just above the background view when there is one, else at the bottom, and hidden
    // unless the cell is selected or highlighted.
    insertSubview(selectedBackgroundView_, backgroundView_ ? 1 : 0);
  }
  setNeedsLayout();
}

void CollectionViewCell::setSelected(bool selected) {
  selected_ = selected;
  // Selection and highlight share one rule: the selected background shows while either flag is
  // set.
  if (selectedBackgroundView_) selectedBackgroundView_->setHidden(!(selected_ || highlighted_));
}

void CollectionViewCell::setHighlighted(bool highlighted) {
  highlighted_ = highlighted;
  if (selectedBackgroundView_) selectedBackgroundView_->setHidden(!(selected_ || highlighted_));
}

void CollectionViewCell::layoutSubviews() {
  contentView_->setFrame(bounds());
  if (backgroundView_) backgroundView_->setFrame(bounds());
  if (selectedBackgroundView_) selectedBackgroundView_->setFrame(bounds());
}

// ---- CollectionView ----

CollectionView::CollectionView(const Rect& frame, std::shared_ptr<CollectionViewLayout> layout)
    : ScrollView(frame) {
  // A null layout falls back to a new flow layout.
  setCollectionViewLayout(layout ? std::move(layout) : std::make_shared<CollectionViewFlowLayout>());
}

CollectionView::~CollectionView() {
  // Clears the back pointer so a layout still held elsewhere reads nullptr from collectionView()
  // instead of a destroyed view.
  if (layout_) layout_->collectionView_ = nullptr;
}

void CollectionView::setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout) {
  // A null layout is ignored; the old layout is detached before the new one is attached, and
  // preparation and tiling happen at once only when data is already loaded.
  if (!layout) return;
  if (layout_) layout_->collectionView_ = nullptr;
  layout_ = std::move(layout);
  layout_->collectionView_ = this;
  prepared_ = false;
  if (loaded_) {
    ensurePrepared();
    tile();
  }
}

void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> ds) {
  dataSource_ = std::move(ds);
  // Marks the data as unloaded, so the next query or layout pass reloads from the new source.
  loaded_ = false;
}

void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> d) {
  // Passes the same object on as the scroll delegate; if d has already expired, the scroll
  // delegate becomes empty.
  ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(d.lock()));
  delegate_ = std::move(d);
  prepared_ = false;  // the flow layout asks the delegate for sizes
}

void CollectionView::registerCell(const std::string& identifier,
                                  std::function<std::shared_ptr<CollectionViewCell>()> factory) {
  cells_.pool().registerFactory(identifier, std::move(factory));
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCell(const std::string& identifier,
                                                                        const IndexPath& ip) {
  // An unregistered identifier yields nullptr, which is logged with the item's index path and
  // returned as is.
  auto cell = cells_.dequeue(identifier);
  if (!cell) {
    base::logError("collection: no cell registered under \"" + identifier + "\" for item " +
                   ip.description());
  }
  return cell;
}

void CollectionView::ensureLoaded() {
  if (!loaded_) reloadData();
}

void CollectionView::ensurePrepared() {
  // Returns early only when prepared at the same bounds size.
  if (prepared_ && preparedSize_ == bounds().size) return;
  // Flags are set before prepareLayout runs, so a nested ensurePrepared during it returns early
  // unless something clears prepared_ again.
  prepared_ = true;
  preparedSize_ = bounds().size;
  layout_->prepareLayout();
  setContentSize(layout_->collectionViewContentSize());
}

void CollectionView::sync() {
  ensureLoaded();
  // A size change needs a new preparation and a full tile; otherwise a tile runs only when cells_
  // was not tiled for the current bounds.
  if (!prepared_ || preparedSize_ != bounds().size) {
    ensurePrepared();
    tile();
  } else if (!cells_.tiledFor(bounds())) {
    tile();
  }
}

void CollectionView::layoutSubviews() {
  ScrollView::layoutSubviews();
  sync();
}

void CollectionView::contentOffsetDidChange() {
  // An unloaded view loads, and reloadData tiles, so nothing more is needed here.
  if (!loaded_) {
    ensureLoaded();
    return;
  }
  ensurePrepared();
  tile();
}

bool CollectionView::validItem(const IndexPath& ip) const {
  // Checks against counts_, not the layout, so frames the layout still caches for items beyond the
  // counts are ignored.
  return ip.section >= 0 && static_cast<size_t>(ip.section) < counts_.size() && ip.row >= 0 &&
         ip.row < counts_[static_cast<size_t>(ip.section)];
}

void CollectionView::retireCell(const IndexPath& ip, const std::shared_ptr<CollectionViewCell>& cell) {
  cells_.retire(cell);
  // The delegate hears of the cell after it has been handed back to cells_.
  if (auto d = delegate()) d->didEndDisplayingCell(*this, *cell, ip);
}

void CollectionView::reloadData() {
  // A reload asked for during tiling is deferred; tile() runs it once the pass has finished.
  if (cells_.isTiling()) {
    cells_.reloadLater();
    return;
  }
  // Holds an owner for the rest of the call when the view is held by a shared_ptr, so callbacks
  // that drop the last outside reference do not destroy it mid-call.
  auto keep = weak_from_this().lock();
  loaded_ = true;
  loadCounts();
  tile();
}

// Everything on screen goes and the counts and the layout are asked anew.
void CollectionView::loadCounts() {
  // A reload drops the selection and every shown cell before rereading counts; negative counts
  // become 0, and with no data source there are no sections.
  selected_.clear();
  cells_.retireAll(*this);
  counts_.clear();
  auto ds = dataSource();
  int sections = ds ? std::max(0, ds->numberOfSections(*this)) : 0;
  for (int s = 0; s < sections; ++s) counts_.push_back(std::max(0, ds->numberOfItemsInSection(*this, s)));
  prepared_ = false;
  ensurePrepared();
}

void CollectionView::reloadItems(const std::vector<IndexPath>& items) {
  // Before loading, or during a tiling pass, this falls back to a full reload.
  if (!loaded_ || cells_.isTiling()) {
    reloadData();
    return;
  }
  auto keep = weak_from_this().lock();
  // Retiring the given items' cells makes the next tile ask the data source for them again; counts
  // are not reread.
  cells_.retireItems(*this, items);
  prepared_ = false;
  ensurePrepared();
  tile();
}

void CollectionView::insertItems(const std::vector<IndexPath>& items) {
  if (!loaded_ || cells_.isTiling()) {
    reloadData();
    return;
  }
  auto keep = weak_from_this().lock();
  // The inserted rows of each section, in order; the new counts must be the old ones and those.
  std::vector<std::vector<int>> inserted(counts_.size());
  if (inserted.size() == 1) inserted[0].reserve(items.size());  // a single section has them all
  for (const IndexPath& ip : items) {
    // An index path outside the old sections, or with a negative row, falls back to a full reload.
    if (ip.section < 0 || static_cast<size_t>(ip.section) >= counts_.size() || ip.row < 0) {
      reloadData();
      return;
    }
    inserted[static_cast<size_t>(ip.section)].push_back(ip.row);
  }
  auto ds = dataSource();
  const int sections = ds ? std::max(0, ds->numberOfSections(*this)) : 0;
  // The section count must not have changed.
  if (static_cast<size_t>(sections) != counts_.size()) {
    reloadData();
    return;
  }
  std::vector<int> counts;
  for (size_t s = 0; s < inserted.size(); ++s) {
    auto& rows = inserted[s];
    std::sort(rows.begin(), rows.end());
    const int n = std::max(0, ds->numberOfItemsInSection(*this, static_cast<int>(s)));
    // Accepted only when rows have no duplicates, the new count is the old count plus the
    // insertions, and the highest inserted row is below the new count. Old count 5 with rows {1,
    // 3} needs a new count of exactly 7.
    const bool adds = std::adjacent_find(rows.begin(), rows.end()) == rows.end() &&
                      static_cast<size_t>(n) == static_cast<size_t>(counts_[s]) + rows.size() &&
                      (rows.empty() || rows.back() < n);
    if (!adds) {
      reloadData();
      return;
    }
    counts.push_back(n);
  }
  // An item's new row: its old one, moved past each inserted row at or before where it lands.
  auto moved = [&](const IndexPath& ip) {
    // With inserted rows {1, 3}, old rows 0, 1, 2, 3 and 4 become 0, 2, 4, 5 and 6, leaving 1 and
    // 3 for the new items.
    int row = ip.row;
    for (int r : inserted[static_cast<size_t>(ip.section)]) {
      if (r > row) break;
      ++row;
    }
    return IndexPath::forItem(row, ip.section);
  };
  // Items added after every shown and selected one (a page more at the end) move nothing.
  const auto stays = [&](const IndexPath& ip) { return moved(ip) == ip; };
  auto& shown = cells_.cells();
  // Cells are re-keyed only when some shown item moves; the cells keep their content, and the tile
  // below gives them their new frames.
  if (!std::all_of(shown.begin(), shown.end(), [&](const auto& entry) { return stays(entry.first); })) {
    auto before = std::move(shown);
    shown.clear();
    for (auto& [ip, cell] : before) shown.emplace(moved(ip), std::move(cell));
  }
  // The selection follows its items the same way.
  if (!std::all_of(selected_.begin(), selected_.end(), stays)) {
    std::set<IndexPath> selected;
    for (const IndexPath& ip : selected_) selected.insert(moved(ip));
    selected_ = std::move(selected);
  }
  // With the new counts adopted, the layout is prepared again and the tile asks the data source
  // only for items newly in view.
  counts_ = std::move(counts);
  prepared_ = false;
  ensurePrepared();
  tile();
}

void CollectionView::tile() {
  // The nested check makes only the outermost pass run a deferred reload.
  auto keep = weak_from_this().lock();
  cells_.tile(*this, "collection: no cell for item");
  // A reload asked for in the last round is done now.
  if (!cells_.isTiling() && cells_.takePendingReload()) reloadData();
}

void CollectionView::reloadDuringTile() {
  // Reloads counts without calling tile, since this runs inside the tiling pass.
  loaded_ = true;
  loadCounts();
}

std::vector<std::pair<IndexPath, Rect>> CollectionView::wantedIn(const Rect& vis) {
  // In index-path order, one frame per item (the last one the layout gives for it), whatever order
  // the layout answers in.
  std::vector<std::pair<IndexPath, Rect>> want;
  if (vis.isEmpty()) return want;
  const auto attributes = layout_->layoutAttributesForElementsInRect(vis);
  want.reserve(attributes.size());
  for (auto& a : attributes) {
    if (validItem(a.indexPath)) want.emplace_back(a.indexPath, a.frame);
  }
  const auto byItem = [](const auto& a, const auto& b) { return a.first < b.first; };
  // stable_sort keeps the layout's answer order among equal index paths, and the loop below keeps
  // the last of each run. Answers (0,2)A, (0,1)B, (0,2)C sort to B, A, C, and B and C are kept.
  if (!std::is_sorted(want.begin(), want.end(), byItem)) std::stable_sort(want.begin(), want.end(), byItem);
  size_t kept = 0;
  for (size_t i = 0; i < want.size(); ++i) {
    if (i + 1 < want.size() && want[i + 1].first == want[i].first) continue;
    want[kept++] = want[i];
  }
  want.resize(kept);
  return want;
}

std::shared_ptr<CollectionViewCell> CollectionView::cellFromDataSource(const IndexPath& ip) {
  auto ds = dataSource();
  // With no data source there is no cell.
  return ds ? ds->cellForItemAtIndexPath(*this, ip) : nullptr;
}

void CollectionView::placeCell(const std::shared_ptr<CollectionViewCell>& cell, const IndexPath& ip,
                               const Rect& frame, bool fresh) {
  // Every placement updates the frame and lays the cell out; only a fresh cell also gets its
  // selection state, its parent and the will-display call.
  cell->setFrame(frame);
  cell->layoutIfNeeded();
  if (!fresh) return;
  cell->setSelected(selected_.count(ip) != 0);
  if (cell->superview() != this) addSubview(cell);
  if (auto d = delegate()) d->willDisplayCell(*this, *cell, ip);
}

int CollectionView::numberOfSections() {
  ensureLoaded();
  return static_cast<int>(counts_.size());
}

int CollectionView::numberOfItemsInSection(int section) {
  ensureLoaded();
  // A section outside the loaded counts has 0 items.
  if (section < 0 || static_cast<size_t>(section) >= counts_.size()) return 0;
  return counts_[static_cast<size_t>(section)];
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() {
  sync();
  return cells_.visibleCells();
}

std::vector<IndexPath> CollectionView::visibleItems() {
  sync();
  return cells_.visibleIndexPaths();
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAtIndexPath(const IndexPath& ip) {
  sync();
  return cells_.cellAt(ip);
}

std::optional<CollectionViewLayoutAttributes> CollectionView::layoutAttributesForItemAtIndexPath(
    const IndexPath& ip) {
  ensureLoaded();
  ensurePrepared();
  // Items outside the loaded counts give nullopt without asking the layout.
  if (!validItem(ip)) return std::nullopt;
  return layout_->layoutAttributesForItemAtIndexPath(ip);
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(Point p) {
  ensureLoaded();
  ensurePrepared();
  // Asks for a 1×1 rect at p and walks the answers from the end, so with overlapping frames the
  // last one listed wins; containment of p is checked because touching the rect is not enough.
  auto found = layout_->layoutAttributesForElementsInRect(Rect(p.x, p.y, 1, 1));
  for (auto it = found.rbegin(); it != found.rend(); ++it) {
    if (validItem(it->indexPath) && it->frame.contains(p)) return it->indexPath;
  }
  return std::nullopt;
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell* cell) {
  sync();
  return cells_.indexPathOf(cell);
}

void CollectionView::selectItem(const IndexPath& ip, bool animated, CollectionViewScrollPosition position) {
  sync();
  // An item outside the counts leaves the selection as it was; a valid one replaces the whole
  // selection, and the view scrolls only when a position is given.
  if (!validItem(ip)) return;
  for (auto& old : selected_) {
    if (auto c = cells_.cellAt(old)) c->setSelected(false);
  }
  selected_ = {ip};
  if (auto c = cells_.cellAt(ip)) c->setSelected(true);
  if (position != CollectionViewScrollPosition::None) scrollToItemAtIndexPath(ip, position, animated);
}

void CollectionView::deselectItem(const IndexPath& ip, bool) {
  // Neither syncs nor animates; an item that is not selected is a no-op.
  if (!selected_.erase(ip)) return;
  if (auto c = cells_.cellAt(ip)) c->setSelected(false);
}

std::vector<IndexPath> CollectionView::indexPathsForSelectedItems() const {
  return std::vector<IndexPath>(selected_.begin(), selected_.end());
}

void CollectionView::scrollToItemAtIndexPath(const IndexPath& ip, CollectionViewScrollPosition position,
                                             bool animated) {
  auto a = layoutAttributesForItemAtIndexPath(ip);
  if (!a) return;
  Rect r = a->frame, b = bounds();
  Point target = b.origin;
  // Only the chosen axis moves and the other keeps its current offset. With bounds height 400 and
  // an item midY of 1000, centering aims at y 800, which is then clamped to the allowed offsets.
  switch (position) {
    case CollectionViewScrollPosition::Top:
      target.y = r.minY();
      break;
    case CollectionViewScrollPosition::CenteredVertically:
      target.y = r.midY() - b.height() / 2;
      break;
    case CollectionViewScrollPosition::Bottom:
      target.y = r.maxY() - b.height();
      break;
    case CollectionViewScrollPosition::Left:
      target.x = r.minX();
      break;
    case CollectionViewScrollPosition::CenteredHorizontally:
      target.x = r.midX() - b.width() / 2;
      break;
    case CollectionViewScrollPosition::Right:
      target.x = r.maxX() - b.width();
      break;
    case CollectionViewScrollPosition::None:
      scrollRectToVisible(r, animated);
      return;
  }
  Point lo = minimumContentOffset(), hi = maximumContentOffset();
  target = {std::max(lo.x, std::min(target.x, hi.x)), std::max(lo.y, std::min(target.y, hi.y))};
  setContentOffset(target, animated);
}

void CollectionView::userSelect(const IndexPath& ip) {
  if (!allowsSelection) return;
  auto d = delegate();
  // Iterates a copy because deselectItem erases from selected_. Other items are deselected with a
  // notice each; a tapped item that is already selected stays, and didSelect still fires for it.
  std::vector<IndexPath> old(selected_.begin(), selected_.end());
  for (const IndexPath& o : old) {
    if (o == ip) continue;
    deselectItem(o, false);
    if (d) d->didDeselectItemAtIndexPath(*this, o);
  }
  selected_.insert(ip);
  if (auto c = cells_.cellAt(ip)) c->setSelected(true);
  if (d) d->didSelectItemAtIndexPath(*this, ip);
}

bool CollectionView::tapItem(const IndexPath& ip) {
  sync();
  // Only an item that has a cell on screen can be tapped.
  if (!cells_.shows(ip)) return false;
  auto keep = weak_from_this().lock();
  userSelect(ip);
  return true;
}

bool CollectionView::tapItemAtPoint(Point p) {
  sync();
  auto keep = weak_from_this().lock();
  auto ip = indexPathForItemAtPoint(p);
  std::shared_ptr<CollectionViewCell> cell;
  if (ip) {
    cell = cells_.cellAt(*ip);
  }
  // With no cell under p, a tap on empty space returns false, and a hit on some other subview gets
  // the tap.
  if (!cell) {
    View* hit = hitTest(p);
    if (!hit || hit == this) return false;
    deliverTap(*this, p);
    return true;
  }
  // A cell that consumes the tap is not selected; otherwise its index path is looked up again
  // after delivery, and true is returned even when the cell no longer has one.
  if (deliverTap(*cell, cell->convertPointFromView(p, this))) return true;
  if (auto now = indexPathForCell(cell.get())) userSelect(*now);
  return true;
}

}  // namespace ui
