/*
 * Shows one help topic's text in a white box. viewDidLoad builds the box and the label once. Each
 * viewWillAppear looks up the topic for lb_num, which the list sets by key through setValue, then
 * sizes the label to its text and grows the box to that height plus padding. When helpTopic finds
 * nothing, the label keeps whatever text it already held.
 */
#include "src/settings/UsageDetailViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "src/settings/HelpTopics.h"

namespace velmor {

namespace {

constexpr double kDetailTop = 64 + 10;
constexpr double kSide = 8;
constexpr double kPadding = 40;

}  // namespace

void UsageDetailViewController::setValue(const std::string& key, const base::Value& v) {
  ui::ViewController::setValue(key, v);
  // Only the "lb_num" key is mirrored into the field, with the integer value narrowed to long.
  if (key == "lb_num") setLb_num(static_cast<long>(v.integerValue()));
}

void UsageDetailViewController::viewDidLoad() {
  const double width = ui::Application::shared().screenSize().width;
  view()->setBackgroundColor(gfx::Color::rgb(246, 246, 246));
  content_view = std::make_shared<ui::View>(gfx::Rect(0, kDetailTop, width, kPadding));
  content_view->setBackgroundColor(gfx::Color::whiteColor());
  content_Lb = std::make_shared<ui::Label>(gfx::Rect(kSide, kPadding / 2, width - 2 * kSide, 0));
  content_Lb->setAccessibilityIdentifier("content_Lb");
  content_Lb->setNumberOfLines(0);
  content_Lb->setLineBreakMode(ui::LineBreakMode::WordWrap);
  content_Lb->setFont(text::Font::systemFont(17));
  content_view->addSubview(content_Lb);
  view()->addSubview(content_view);
}

void UsageDetailViewController::viewWillAppear(bool) {
  ui::Application::shared().statusBarHidden = false;
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, true);
  if (const HelpTopic* topic = helpTopic(lb_num)) content_Lb->setText(topic->text);

  const double width = ui::Application::shared().screenSize().width - 2 * kSide;
  content_Lb->setLineSpacing(kLineSpacing);
  // Resetting the frame fixes the origin that the next line keeps, while sizeThatFits supplies the
  // height for the full text width.
  content_Lb->setFrame(gfx::Rect(kSide, kPadding / 2, width, 0));
  content_Lb->setFrame(gfx::Rect(content_Lb->frame().origin, content_Lb->sizeThatFits({width, 0})));
  content_Lb->setTextColor(gfx::Color::rgb(98, 98, 98));

  // The box holds the text as the label draws it, line spacing included.
  heigth_contans = content_Lb->frame().height() + kPadding;
  gfx::Rect box = content_view->frame();
  box.size.height = heigth_contans;
  content_view->setFrame(box);
}

void UsageDetailViewController::BackAction() {
  if (auto* nav = navigationController()) nav->popViewController(true);
}

}  // namespace velmor
