#pragma once
// A system notice: the time as a relative time ("以前" wording) above a rounded block holding the
// notice's text, wrapped, with 8 points between lines.

#include <memory>

#include "platform/ui/Control.h"
#include "platform/ui/TableView.h"
#include "src/model/Models.h"

namespace velmor {

class SystemNotesViewCell : public ui::TableViewCell {
 public:
  static constexpr double kLineSpacing = 8;
  static constexpr double kFontSize = 14;
  // The block is the screen width less this, and the text as wide as the block less its margins.
  static constexpr double kTextInset = 87;

  SystemNotesViewCell();

  // The row height for a text `h` points high (a whole number): h + (h / 17) x 8 + 44.
  static double rowHeight(double h) { return h + h / 17 * kLineSpacing + 44; }

  void refreshUI(const SystemNotesModel& m);
  void setSelected(bool selected, bool animated = false) override;
  void layoutSubviews() override;

  std::shared_ptr<ui::View> newsview;
  std::shared_ptr<ui::Label> newsLb;
  std::shared_ptr<ui::Label> info_time;
};

}  // namespace velmor
