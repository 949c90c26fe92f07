#pragma once
// A grid of items placed by a pluggable layout. Like the table, the collection asks its data source
// and delegate as a phone's collection does, keeps cells only for the items whose frames intersect
// its bounds, reports did-end-displaying for items that leave and hands their cells out again on the
// next dequeue of their identifier.
//
// A layout (CollectionViewLayout) is prepared at every reload, after invalidateLayout(), and when the
// collection's size changes; it then answers the content size and the frame of each item. A layout
// that needs more from its host (a waterfall asking item heights) keeps its own delegate; it reads
// the item counts and the collection's width from collectionView().
//
// Data source and delegate are not owned (std::weak_ptr; see ScrollView.h). Taps follow the touch
// order of Responder.h, as in the table.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/VisibleRange.h"

namespace ui {

class CollectionView;

struct CollectionViewLayoutAttributes {
  IndexPath indexPath;
  Rect frame;
  bool operator==(const CollectionViewLayoutAttributes&) const = default;
};

class CollectionViewLayout {
 public:
  virtual ~CollectionViewLayout() = default;

  // The collection this layout is installed in (nullptr when none).
  CollectionView* collectionView() const { return collectionView_; }

  // Works out the places of all items for the collection's current counts and bounds.
  virtual void prepareLayout() {}
  virtual Size collectionViewContentSize() const = 0;
  // nullptr-like (nullopt) for an item the layout does not know.
  virtual std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(
      const IndexPath& ip) const = 0;
  // The items whose frames intersect `rect`, in index-path order. The default asks
  // layoutAttributesForItemAtIndexPath for every item.
  virtual std::vector<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(
      const Rect& rect) const;

  // Asks the collection to prepare this layout again before its next layout pass or query.
  void invalidateLayout();

 private:
  friend class CollectionView;
  CollectionView* collectionView_ = nullptr;
};

enum class CollectionViewScrollDirection { Vertical, Horizontal };
enum class CollectionViewScrollPosition {
  None,
  Top,
  CenteredVertically,
  Bottom,
  Left,
  CenteredHorizontally,
  Right
};

// Items in lines (vertical scrolling: rows filled left to right; horizontal: columns filled top to
// bottom), each line starting at the section inset and spaced by the minimum spacings. Sizes,
// insets and spacings come from the collection's delegate when it answers, else from the fields.
class CollectionViewFlowLayout : public CollectionViewLayout {
 public:
  Size itemSize{50, 50};
  double minimumLineSpacing = 10;
  double minimumInteritemSpacing = 10;
  EdgeInsets sectionInset;
  CollectionViewScrollDirection scrollDirection = CollectionViewScrollDirection::Vertical;

  void prepareLayout() override;
  Size collectionViewContentSize() const override { return contentSize_; }
  std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(
      const IndexPath& ip) const override;
  std::vector<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(
      const Rect& rect) const override;

 private:
  std::vector<std::vector<Rect>> frames_;
  Size contentSize_;
};

class CollectionViewCell : public View {
 public:
  CollectionViewCell();
  explicit CollectionViewCell(const Rect& frame);

  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  void setReuseIdentifier(std::string id) { reuseIdentifier_ = std::move(id); }
  const std::shared_ptr<View>& contentView() const { return contentView_; }
  void setBackgroundView(std::shared_ptr<View> v);
  const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
  void setSelectedBackgroundView(std::shared_ptr<View> v);
  const std::shared_ptr<View>& selectedBackgroundView() const { return selectedBackgroundView_; }

  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted);

  virtual void prepareForReuse() {}
  // Once, right after a registered factory made the cell.
  virtual void awakeFromNib() {}

  void layoutSubviews() override;

 private:
  std::string reuseIdentifier_;
  std::shared_ptr<View> contentView_, backgroundView_, selectedBackgroundView_;
  bool selected_ = false;
  bool highlighted_ = false;
};

using CollectionViewCellRef = std::shared_ptr<CollectionViewCell>;

class CollectionViewDataSource {
 public:
  virtual ~CollectionViewDataSource() = default;
  virtual int numberOfSections(CollectionView&) { return 1; }
  virtual int numberOfItemsInSection(CollectionView&, int section) = 0;
  // A cell for an item that is about to show; nullptr shows an empty cell.
  virtual std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView&, const IndexPath&) = 0;
};

class CollectionViewDelegate : public virtual ScrollViewDelegate {
 public:
  virtual void didSelectItemAtIndexPath(CollectionView&, const IndexPath&) {}
  virtual void didDeselectItemAtIndexPath(CollectionView&, const IndexPath&) {}
  virtual void willDisplayCell(CollectionView&, CollectionViewCell&, const IndexPath&) {}
  virtual void didEndDisplayingCell(CollectionView&, CollectionViewCell&, const IndexPath&) {}
  // The flow layout's questions; nullopt leaves the layout's own value.
  virtual std::optional<Size> sizeForItemAtIndexPath(CollectionView&, CollectionViewLayout&,
                                                     const IndexPath&) {
    return std::nullopt;
  }
  virtual std::optional<EdgeInsets> insetForSectionAtIndex(CollectionView&, CollectionViewLayout&, int) {
    return std::nullopt;
  }
  virtual std::optional<double> minimumLineSpacingForSectionAtIndex(CollectionView&, CollectionViewLayout&,
                                                                    int) {
    return std::nullopt;
  }
  virtual std::optional<double> minimumInteritemSpacingForSectionAtIndex(CollectionView&,
                                                                         CollectionViewLayout&, int) {
    return std::nullopt;
  }
};

class CollectionView : public ScrollView {
 public:
  explicit CollectionView(const Rect& frame = Rect(), std::shared_ptr<CollectionViewLayout> layout = nullptr);
  ~CollectionView() override;

  // A flow layout when none is given.
  void setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout);

  void setDataSource(std::weak_ptr<CollectionViewDataSource> ds);
  std::shared_ptr<CollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
  // The delegate is also the scroll delegate.
  void setDelegate(std::weak_ptr<CollectionViewDelegate> d);
  std::shared_ptr<CollectionViewDelegate> delegate() const { return delegate_.lock(); }

  bool allowsSelection = true;

  void registerCell(const std::string& identifier,
                    std::function<std::shared_ptr<CollectionViewCell>()> factory);
  template <class T>
  void registerCell(const std::string& identifier) {
    registerCell(identifier, [] { return std::make_shared<T>(); });
  }
  // A cell that left the screen under `identifier`, else a new one; nullptr when not registered.
  std::shared_ptr<CollectionViewCell> dequeueReusableCell(const std::string& identifier, const IndexPath& ip);
  template <class T>
  std::shared_ptr<T> dequeueReusableCellAs(const std::string& identifier, const IndexPath& ip) {
    return std::dynamic_pointer_cast<T>(dequeueReusableCell(identifier, ip));
  }

  void reloadData();
  void reloadItems(const std::vector<IndexPath>& items);
  // The data source has added items at `items` (their index paths after the insertion): the cells
  // on screen stay with their items, which move to their new index paths, and only items that come
  // into view are asked for. Counts that do not add up to that reload everything.
  void insertItems(const std::vector<IndexPath>& items);

  // The counts as last loaded from the data source (layouts read them here).
  int numberOfSections();
  int numberOfItemsInSection(int section);

  std::vector<std::shared_ptr<CollectionViewCell>> visibleCells();
  // Index paths of the items on screen, in order.
  std::vector<IndexPath> visibleItems();
  std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(const IndexPath& ip);
  std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const IndexPath& ip);
  std::optional<IndexPath> indexPathForItemAtPoint(Point contentPoint);
  std::optional<IndexPath> indexPathForCell(const CollectionViewCell* cell);

  // Programmatic selection: no delegate calls.
  void selectItem(const IndexPath& ip, bool animated, CollectionViewScrollPosition position);
  void deselectItem(const IndexPath& ip, bool animated);
  std::vector<IndexPath> indexPathsForSelectedItems() const;
  void scrollToItemAtIndexPath(const IndexPath& ip, CollectionViewScrollPosition position, bool animated);

  // A user's tap on a visible item; false when it is not on screen.
  bool tapItem(const IndexPath& ip);
  // A user's tap at a point in content coordinates (touch order of Responder.h).
  bool tapItemAtPoint(Point contentPoint);

  void layoutSubviews() override;

 protected:
  void contentOffsetDidChange() override;
  void prepareContent() override { sync(); }

 private:
  friend class CollectionViewLayout;
  void ensureLoaded();
  void ensurePrepared();
  void sync();
  void tile();
  void retireCell(const IndexPath& ip, const std::shared_ptr<CollectionViewCell>& cell);
  void loadCounts();
  // The tiling pass's questions (see VisibleRange.h).
  friend class VisibleRange<CollectionViewCell>;
  void reloadDuringTile();
  std::vector<std::pair<IndexPath, Rect>> wantedIn(const Rect& visible);
  std::shared_ptr<CollectionViewCell> cellFromDataSource(const IndexPath& ip);
  void placeCell(const std::shared_ptr<CollectionViewCell>& cell, const IndexPath& ip, const Rect& frame,
                 bool fresh);
  void placeDecorations(const Rect&) {}
  void finishTile() {}
  bool validItem(const IndexPath& ip) const;
  void userSelect(const IndexPath& ip);

  std::shared_ptr<CollectionViewLayout> layout_;
  std::weak_ptr<CollectionViewDataSource> dataSource_;
  std::weak_ptr<CollectionViewDelegate> delegate_;
  VisibleRange<CollectionViewCell> cells_;
  std::vector<int> counts_;
  std::set<IndexPath> selected_;
  Size preparedSize_;
  bool loaded_ = false;
  bool prepared_ = false;
};

using CollectionViewRef = std::shared_ptr<CollectionView>;

}  // namespace ui
