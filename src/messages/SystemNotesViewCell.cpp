#include "src/messages/SystemNotesViewCell.h"

#include <algorithm>

#include "platform/base/Value.h"
#include "src/ui/RelativeTime.h"

namespace velmor {

namespace {
// The text sits this far inside the block on the left and right; with the block's own margins the
// text is the screen width less kTextInset wide.
constexpr double kBlockX = 30, kTextX = 13.5;
constexpr double kTimeTop = 4, kTimeH = 16, kBlockTop = 22, kTextTop = 9;
}  // namespace

SystemNotesViewCell::SystemNotesViewCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, "SystemNotes") {
  selectionStyle = ui::TableViewCellSelectionStyle::None;
  setBackgroundColor(gfx::Color::clear());
  contentView()->setBackgroundColor(gfx::Color::clear());
  info_time = std::make_shared<ui::Label>();
  info_time->setFont(text::Font::systemFont(11));
  info_time->setTextColor(gfx::Color::rgb(153, 153, 153));
  info_time->setTextAlignment(ui::TextAlignment::Center);
  newsview = std::make_shared<ui::View>();
  newsview->setBackgroundColor(gfx::Color::whiteColor());
  newsLb = std::make_shared<ui::Label>();
  newsLb->setFont(text::Font::systemFont(kFontSize));
  newsLb->setNumberOfLines(0);
  newsLb->setLineBreakMode(ui::LineBreakMode::WordWrap);
  newsLb->setTextColor(gfx::Color::rgb(98, 98, 98));
  newsview->addSubview(newsLb);
  contentView()->addSubview(info_time);
  contentView()->addSubview(newsview);
  setSelected(false);
}

void SystemNotesViewCell::refreshUI(const SystemNotesModel& m) {
  info_time->setText(relativeTimeText(base::Value(m.info_time), RelativeTimeWording::Earlier));
  // The notice's text with a paragraph style of 8 points' line spacing over its whole length.
  newsLb->setText(m.info_content);
  newsLb->setLineSpacing(kLineSpacing);
  setNeedsLayout();
}

void SystemNotesViewCell::setSelected(bool selected, bool animated) {
  ui::TableViewCell::setSelected(selected, animated);
  newsview->setCornerRadius(8);
  newsview->setClipsToBounds(true);
}

void SystemNotesViewCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const gfx::Rect b = bounds();
  const double blockW = std::max(0.0, b.width() - 2 * kBlockX);
  info_time->setFrame(gfx::Rect(kBlockX, kTimeTop, blockW, kTimeH));
  const double textW = std::max(0.0, blockW - 2 * kTextX);
  // Sized to its text within the block's width, line spacing included.
  const double textH = textW > 0 ? newsLb->sizeThatFits({textW, 1e6}).height : 0;
  newsLb->setFrame(gfx::Rect(kTextX, kTextTop, textW, textH));
  const double blockH = std::max(2 * kTextTop + textH, b.height() - kBlockTop - kTimeTop);
  newsview->setFrame(gfx::Rect(kBlockX, kBlockTop, blockW, blockH));
}

}  // namespace velmor
