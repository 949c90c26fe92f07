#include "src/feed/WaterfallLayout.h"

#include <algorithm>
#include <cmath>

namespace velmor {

WaterfallLayout::Placement WaterfallLayout::place(const std::vector<double>& heights, double width,
                                                  int columnCount, double itemWidth,
                                                  const gfx::EdgeInsets& insets, double itemSpacing) {
  Placement out;
  const int columns = std::max(1, columnCount);
  const double available = std::max(0.0, width - insets.left - insets.right);
  // The space left beside the items is shared out between the columns.
  const double gap = columns > 1 ? std::max(0.0, (available - columns * itemWidth) / (columns - 1)) : 0;
  std::vector<double> bottoms(static_cast<size_t>(columns), insets.top);
  out.frames.reserve(heights.size());
  for (double h : heights) {
    if (!std::isfinite(h) || h < 0) h = 0;
    const auto shortest = std::min_element(bottoms.begin(), bottoms.end());
    const auto column = static_cast<double>(shortest - bottoms.begin());
    out.frames.emplace_back(insets.left + column * (itemWidth + gap), *shortest, itemWidth, h);
    *shortest += h + itemSpacing;
  }
  double tallest = insets.top;
  for (size_t i = 0; i < bottoms.size(); ++i) {
    // A column's bottom holds one spacing too many once it has items.
    const double end = bottoms[i] > insets.top ? bottoms[i] - itemSpacing : insets.top;
    tallest = std::max(tallest, end);
  }
  out.contentHeight = tallest + insets.bottom;
  return out;
}

void WaterfallLayout::prepareLayout() {
  frames_.clear();
  contentSize_ = {};
  ui::CollectionView* cv = collectionView();
  if (!cv) return;
  const int count = cv->numberOfSections() > 0 ? cv->numberOfItemsInSection(0) : 0;
  std::vector<double> heights(static_cast<size_t>(std::max(0, count)), 0.0);
  if (auto d = delegate.lock()) {
    for (int i = 0; i < count; ++i) {
      heights[static_cast<size_t>(i)] = d->heightForItemAtIndexPath(*cv, *this, ui::IndexPath::forItem(i, 0));
    }
  }
  const double width = cv->bounds().width();
  Placement p = place(heights, width, columnCount, itemWidth, sectionInset, itemSpacing);
  frames_ = std::move(p.frames);
  contentSize_ = {width, p.contentHeight};
}

std::optional<ui::CollectionViewLayoutAttributes> WaterfallLayout::layoutAttributesForItemAtIndexPath(
    const ui::IndexPath& ip) const {
  if (ip.section != 0 || ip.item() < 0 || static_cast<size_t>(ip.item()) >= frames_.size())
    return std::nullopt;
  return ui::CollectionViewLayoutAttributes{ip, frames_[static_cast<size_t>(ip.item())]};
}

std::vector<ui::CollectionViewLayoutAttributes> WaterfallLayout::layoutAttributesForElementsInRect(
    const gfx::Rect& rect) const {
  std::vector<ui::CollectionViewLayoutAttributes> out;
  for (size_t i = 0; i < frames_.size(); ++i) {
    const gfx::Rect& f = frames_[i];
    // Zero-height items still count as on screen where they sit.
    const bool inside = f.height() > 0 ? f.intersects(rect)
                                       : (f.minY() >= rect.minY() && f.minY() < rect.maxY() &&
                                          f.maxX() > rect.minX() && f.minX() < rect.maxX());
    if (inside) out.push_back({ui::IndexPath::forItem(static_cast<int>(i), 0), f});
  }
  return out;
}

}  // namespace velmor
