/*
 * Builds the pieces both video cells share: a grey row under a white, rounded, clipping card,
 * buttons found by accessibility identifier, grey one-line labels, the like state and the
 * rich-text description.
 */
#include "src/common/VideoCellParts.h"

#include <vector>

#include "platform/ui/Window.h"
#include "src/richtext/CTTextStyleModel.h"
#include "src/ui/Colors.h"
#include "src/ui/ToolClassController.h"

namespace velmor::videoCell {

double screenWidth() {
  return ui::Application::shared().screenSize().width;
}

std::shared_ptr<ui::View> makeCard(ui::TableViewCell& cell) {
  cell.setBackgroundColor(gfx::Color::rgb(246, 246, 246));
  auto card = std::make_shared<ui::View>();
  card->setBackgroundColor(gfx::Color::whiteColor());
  card->setCornerRadius(3);
  card->setClipsToBounds(true);
  card->setAccessibilityIdentifier("cellview");
  return card;
}

std::shared_ptr<ui::Button> makeButton(const char* name) {
  auto b = std::make_shared<ui::Button>();
  b->setAccessibilityIdentifier(name);
  return b;
}

std::shared_ptr<ui::Label> greyLabel(int size) {
  return ToolClassController::creatLabelsize({}, "", size, 1, kGrey);
}

void showLike(ui::Button& button, ui::Label& count, const PraiseModel& v) {
  // Only an is_like that reads as the integer 1 counts as liked; any other text shows the plain
  // picture and a grey count.
  const bool liked = base::integerValueOfText(v.is_like) == 1;
  button.setImage(gfx::Image::named(liked ? "已点赞" : "点赞"));
  count.setTextColor(liked ? kAccent : kGrey);
  count.setText(v.like_nums);
}

std::shared_ptr<CTTextDisplayView> replaceDescription(ui::TableViewCell& cell, const gfx::Rect& frame,
                                                      const std::string& text) {
  // Every description view under the content, however deep, is collected first and removed after,
  // each held by shared_ptr so it stays alive through its own removal.
  std::vector<std::shared_ptr<ui::View>> old;
  for (auto* d : cell.contentView()->descendants<CTTextDisplayView>()) old.push_back(d->shared_from_this());
  for (auto& d : old) d->removeFromSuperview();

  auto description = std::make_shared<CTTextDisplayView>(frame);
  description->setStyleModel(CTTextStyleModel::rowStyle());
  // The delegate is set only when the cell itself implements CTTextDisplayViewDelegate, as
  // PraiseCell does; otherwise span taps report to nobody.
  if (auto delegate = std::dynamic_pointer_cast<CTTextDisplayViewDelegate>(cell.shared_from_this())) {
    description->setDelegate(delegate);
  }
  description->setBackgroundColor(gfx::Color::clear());
  cell.contentView()->addSubview(description);
  description->setText(text);
  return description;
}

}  // namespace velmor::videoCell
