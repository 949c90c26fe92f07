#pragma once
// One page of the hot pager: a two-column waterfall of video cards with pull-down refresh and
// pull-up paging. The page reports to its delegate by code: -1 pull-down, -2 pull-up, n + 1 a tap on
// card n, n + 10000 its follow-state icon, n + 100000 its avatar (n indexes the page's own list).

#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/CollectionView.h"
#include "platform/ui/Refresh.h"
#include "platform/ui/TableView.h"
#include "src/feed/HotCollectionViewCell.h"
#include "src/feed/WaterfallLayout.h"
#include "src/model/Models.h"
#include "src/model/SharedList.h"

namespace velmor {

// The hot cards a page shows: its copies share the cards.
using HotList = SharedList<HotModel>;

class HotCell;

class hotcellDelegate {
 public:
  virtual ~hotcellDelegate() = default;
  // `cell` is the page that reports, so the code resolves against the list that page shows.
  virtual void clickhotindex(HotCell& cell, long code) = 0;
  virtual void subjectcell(const CTTextTapInfo& obj) = 0;
};

class HotCell : public ui::TableViewCell,
                public ui::CollectionViewDataSource,
                public ui::CollectionViewDelegate,
                public WaterfallLayoutDelegate,
                public HotCollectionViewCellDelegate {
 public:
  static constexpr const char* kReuseIdentifier = "cell";
  // Codes a page reports.
  static constexpr long kPullDown = -1;
  static constexpr long kPullUp = -2;
  static constexpr long kFollowBase = 10000;
  static constexpr long kAvatarBase = 100000;

  HotCell();
  void awakeFromNib() override;

  // Shows `list` (sharing its cards) and reloads the waterfall.
  void refreshUI(const HotList& list);
  const HotList& dataArr() const { return dataArr_; }

  // The refresh header's and load-more footer's actions; both controls stop at once.
  void new_();
  void more();
  // The card buttons' action.
  void click(ui::Button& sender);

  // HotCollectionViewCellDelegate
  void subject(const CTTextTapInfo& obj) override;

  // Collection
  int numberOfItemsInSection(ui::CollectionView&, int section) override;
  std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& cv,
                                                                 const ui::IndexPath& ip) override;
  void didSelectItemAtIndexPath(ui::CollectionView& cv, const ui::IndexPath& ip) override;
  double heightForItemAtIndexPath(ui::CollectionView&, WaterfallLayout&, const ui::IndexPath& ip) override;
  size_t itemsUnchangedSinceLastLayout(ui::CollectionView&, WaterfallLayout&) override;

  void layoutSubviews() override;

  std::weak_ptr<hotcellDelegate> delegate;
  // The video type this page shows (set by the pager's data source).
  std::optional<long> shownType;
  std::shared_ptr<ui::CollectionView> collection;
  std::shared_ptr<WaterfallLayout> layout;

 private:
  void report(long code);
  HotList dataArr_;
  // Item heights of dataArr_ for a screen heightsWidth_ wide; a refresh that only adds cards works
  // out the new cards' heights alone.
  std::deque<double> heights_;  // in blocks: a page more never copies the heights before it
  double heightsWidth_ = 0;
  // How many of the first cards kept their heights since the waterfall was last laid out.
  size_t unchangedSinceLayout_ = 0;
};

}  // namespace velmor
