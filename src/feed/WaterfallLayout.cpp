#include "src/feed/WaterfallLayout.h"

#include <algorithm>
#include <cmath>

namespace velmor {

namespace {

// Places items with `heights` after those in `frames`, whose columns end at `bottoms` (empty: none
// placed yet). `columnItems`, when given, gets each item's index appended to its column's list.
template <class Frames, class ColumnItems = std::vector<std::vector<uint32_t>>>
void placeMore(Frames& frames, std::vector<double>& bottoms, const std::vector<double>& heights, double width,
               int columnCount, double itemWidth, const gfx::EdgeInsets& insets, double itemSpacing,
               ColumnItems* columnItems = nullptr) {
  const int columns = std::max(1, columnCount);
  const double available = std::max(0.0, width - insets.left - insets.right);
  // The space left beside the items is shared out between the columns.
  const double gap = columns > 1 ? std::max(0.0, (available - columns * itemWidth) / (columns - 1)) : 0;
  if (bottoms.empty()) bottoms.assign(static_cast<size_t>(columns), insets.top);
  if constexpr (requires { frames.reserve(heights.size()); }) {
    if (frames.empty()) frames.reserve(heights.size());
  }
  if (columnItems && columnItems->size() != bottoms.size()) columnItems->assign(bottoms.size(), {});
  for (double h : heights) {
    if (!std::isfinite(h) || h < 0) h = 0;
    const auto shortest = std::min_element(bottoms.begin(), bottoms.end());
    const auto column = static_cast<double>(shortest - bottoms.begin());
    if (columnItems)
      (*columnItems)[static_cast<size_t>(shortest - bottoms.begin())].push_back(
          static_cast<uint32_t>(frames.size()));
    frames.emplace_back(insets.left + column * (itemWidth + gap), *shortest, itemWidth, h);
    *shortest += h + itemSpacing;
  }
}

double contentHeightOf(const std::vector<double>& bottoms, const gfx::EdgeInsets& insets,
                       double itemSpacing) {
  double tallest = insets.top;
  for (double bottom : bottoms) {
    // A column's bottom holds one spacing too many once it has items.
    const double end = bottom > insets.top ? bottom - itemSpacing : insets.top;
    tallest = std::max(tallest, end);
  }
  return tallest + insets.bottom;
}

}  // namespace

WaterfallLayout::Placement WaterfallLayout::place(const std::vector<double>& heights, double width,
                                                  int columnCount, double itemWidth,
                                                  const gfx::EdgeInsets& insets, double itemSpacing) {
  Placement out;
  std::vector<double> bottoms;
  placeMore(out.frames, bottoms, heights, width, columnCount, itemWidth, insets, itemSpacing);
  out.contentHeight = contentHeightOf(bottoms, insets, itemSpacing);
  return out;
}

void WaterfallLayout::prepareLayout() {
  ui::CollectionView* cv = collectionView();
  if (!cv) {
    frames_.clear();
    columnBottoms_.clear();
    columnItems_.clear();
    laidOutWith_ = {};
    contentSize_ = {};
    return;
  }
  const size_t count =
      static_cast<size_t>(std::max(0, cv->numberOfSections() > 0 ? cv->numberOfItemsInSection(0) : 0));
  const Settings settings{cv->bounds().width(), columnCount, itemWidth, sectionInset, itemSpacing};
  auto d = delegate.lock();
  // Asked at every layout, as the delegate counts from the last one.
  const size_t unchanged = d ? d->itemsUnchangedSinceLastLayout(*cv, *this) : 0;
  // Items added after those of the last layout, with nothing else changed (a page of a growing
  // list): only the new ones are placed.
  const bool onlyAdded = settings == laidOutWith_ && !columnBottoms_.empty() && count >= frames_.size() &&
                         unchanged >= frames_.size();
  if (!onlyAdded) {
    frames_.clear();
    columnBottoms_.clear();
    columnItems_.clear();
  }
  std::vector<double> heights(count - frames_.size(), 0.0);
  if (d) {
    for (size_t i = frames_.size(); i < count; ++i) {
      heights[i - frames_.size()] =
          d->heightForItemAtIndexPath(*cv, *this, ui::IndexPath::forItem(static_cast<int>(i), 0));
    }
  }
  placeMore(frames_, columnBottoms_, heights, settings.width, columnCount, itemWidth, sectionInset,
            itemSpacing, &columnItems_);
  laidOutWith_ = settings;
  contentSize_ = {settings.width, contentHeightOf(columnBottoms_, sectionInset, itemSpacing)};
}

std::optional<ui::CollectionViewLayoutAttributes> WaterfallLayout::layoutAttributesForItemAtIndexPath(
    const ui::IndexPath& ip) const {
  if (ip.section != 0 || ip.item() < 0 || static_cast<size_t>(ip.item()) >= frames_.size())
    return std::nullopt;
  return ui::CollectionViewLayoutAttributes{ip, frames_[static_cast<size_t>(ip.item())]};
}

std::vector<ui::CollectionViewLayoutAttributes> WaterfallLayout::layoutAttributesForElementsInRect(
    const gfx::Rect& rect) const {
  // Zero-height items still count as on screen where they sit.
  const auto inside = [&rect](const gfx::Rect& f) {
    return f.height() > 0 ? f.intersects(rect)
                          : (f.minY() >= rect.minY() && f.minY() < rect.maxY() && f.maxX() > rect.minX() &&
                             f.minX() < rect.maxX());
  };
  std::vector<ui::CollectionViewLayoutAttributes> out;
  const auto add = [&](size_t i) {
    out.push_back({ui::IndexPath::forItem(static_cast<int>(i), 0), frames_[i]});
  };
  if (!(laidOutWith_.itemSpacing >= 0)) {
    // Items may overlap within a column: their order says nothing about where they lie.
    for (size_t i = 0; i < frames_.size(); ++i) {
      if (inside(frames_[i])) add(i);
    }
    return out;
  }
  // Down a column both the tops and the bottoms of the items only grow, so the items that may meet
  // the rectangle (bottom at or below its top, top above its bottom) are found by binary search: a
  // page on screen costs the same after any number of pages.
  thread_local std::vector<uint32_t> found;  // kept from query to query: no allocation
  found.clear();
  for (const auto& column : columnItems_) {
    auto it = std::partition_point(column.begin(), column.end(),
                                   [&](uint32_t i) { return frames_[i].maxY() < rect.minY(); });
    for (; it != column.end() && frames_[*it].minY() < rect.maxY(); ++it) {
      if (inside(frames_[*it])) found.push_back(*it);
    }
  }
  std::sort(found.begin(), found.end());
  out.reserve(found.size());
  for (uint32_t i : found) add(i);
  return out;
}

}  // namespace velmor
