#pragma once
// A waterfall collection layout: items of one width in a number of columns, each item placed at the
// top of the shortest column (the leftmost of equals), its height asked of the layout's delegate.
// The columns spread over the width between the section insets; items in a column are `itemSpacing`
// apart. Only section 0 is laid out.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/CollectionView.h"

namespace velmor {

class WaterfallLayout;

class WaterfallLayoutDelegate {
 public:
  virtual ~WaterfallLayoutDelegate() = default;
  // The height of an item; a negative or non-finite answer counts as 0.
  virtual double heightForItemAtIndexPath(ui::CollectionView& collectionView, WaterfallLayout& layout,
                                          const ui::IndexPath& indexPath) = 0;
  // How many items at the start are the same, with the same heights, as at the last layout; the
  // layout then places only the items added after them. 0 (the default): every item is asked again.
  virtual size_t itemsUnchangedSinceLastLayout(ui::CollectionView&, WaterfallLayout&) { return 0; }
};

class WaterfallLayout : public ui::CollectionViewLayout {
 public:
  int columnCount = 2;
  double itemWidth = 0;
  gfx::EdgeInsets sectionInset;
  double itemSpacing = 10;
  std::weak_ptr<WaterfallLayoutDelegate> delegate;

  // The frames of items with `heights` in a collection `width` wide, and the content height.
  struct Placement {
    std::vector<gfx::Rect> frames;
    double contentHeight = 0;
  };
  static Placement place(const std::vector<double>& heights, double width, int columnCount, double itemWidth,
                         const gfx::EdgeInsets& insets, double itemSpacing);

  void prepareLayout() override;
  gfx::Size collectionViewContentSize() const override { return contentSize_; }
  std::optional<ui::CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(
      const ui::IndexPath& ip) const override;
  std::vector<ui::CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(
      const gfx::Rect& rect) const override;

 private:
  // What a layout depends on besides the items.
  struct Settings {
    double width = -1;
    int columnCount = 0;
    double itemWidth = 0;
    gfx::EdgeInsets sectionInset;
    double itemSpacing = 0;
    bool operator==(const Settings&) const = default;
  };
  // The frames grow by a page at a time for as long as a list is shown: in blocks, so that adding a
  // page never copies (and touches) the frames of all the pages before it.
  std::deque<gfx::Rect> frames_;
  std::vector<double> columnBottoms_;              // after frames_; empty before the first layout
  std::vector<std::deque<uint32_t>> columnItems_;  // each column's items, top to bottom
  Settings laidOutWith_;
  gfx::Size contentSize_;
};

}  // namespace velmor
