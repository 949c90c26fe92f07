#pragma once
// The first row of the find feed: two horizontal strips, the week's and the month's top videos. A tap
// on an item reports its tag (week items 1.., month items 101..) to the delegate.

#include <memory>

#include "platform/base/Value.h"
#include "platform/ui/Control.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"

namespace velmor {

// The cell's own protocol (its name is historical; it has nothing to do with the platform's tables).
class UITableViewCellDelegate {
 public:
  virtual ~UITableViewCellDelegate() = default;
  // Optional.
  virtual void clickScrollViewIndex(long /*tag*/) {}
};

class FindCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "findcell";
  static constexpr long kMonthTagBase = 101;

  FindCell();

  // The strips for `w` (week) and `m` (month): arrays of dictionaries with `week_cover` /
  // `month_cover`; anything that is not an array counts as empty.
  void refreshUIweek(const base::Json& w, const base::Json& m);
  void click(ui::Button& sender);
  void clickmouth(ui::Button& sender);

  // Side of a strip item for the screen width W, and the height of this row.
  static double itemSide(double W) { return (W - 24) / 3.5; }
  static double rowHeight(double W) { return itemSide(W) * 2 + 24 + 51; }

  std::shared_ptr<ui::ScrollView> week;
  std::shared_ptr<ui::ScrollView> mouth;
  // Heights of the two strips.
  double weekview_constant = 0;
  double mouthview_constant = 0;
  std::weak_ptr<UITableViewCellDelegate> delegate;

  void layoutSubviews() override;

 private:
  void fillStrip(ui::ScrollView& strip, const base::Json& list, const char* coverKey, long tagBase,
                 double markInset);
  // The titles in the bands above the strips.
  std::shared_ptr<ui::Label> weekTitle_, mouthTitle_;
};

}  // namespace velmor
