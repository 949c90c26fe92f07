/*
 * A row of the type list: a grey 14-point label showing the model's name, and a button laid over
 * the whole content view. refreshUI sets the text, and layoutSubviews sizes both views from the
 * content bounds.
 */
#include "src/settings/TypeCell.h"

namespace velmor {

TypeCell::TypeCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {
  selectionStyle = ui::TableViewCellSelectionStyle::None;
  name = std::make_shared<ui::Label>();
  name->setFont(text::Font::systemFont(14));
  name->setTextColor(gfx::Color::rgb(98, 98, 98));
  contentView()->addSubview(name);
  btn = std::make_shared<ui::Button>();
  contentView()->addSubview(btn);
}

void TypeCell::refreshUI(const TypeModel& model) {
  name->setText(model.name);
}

void TypeCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const gfx::Rect b = contentView()->bounds();
  // std::max keeps the label width at zero when the content is narrower than the 20 points of side
  // inset.
  name->setFrame(gfx::Rect(10, 0, std::max(0.0, b.width() - 20), b.height()));
  btn->setFrame(b);
}

}  // namespace velmor
