/*
 * Builds the home title bar and routes its taps. create constructs the bar and runs build, which
 * lays out five buttons from a table of tag, frame, title or image, and font size. Each button is
 * stored in buttons_ at index tag − 1, which buttonWithTag also reads. Every tap goes to
 * click_btn, which moves the orange highlight among the pills (tags 2 to 4) and then reports the
 * tag to the delegate.
 */
#include "src/feed/titleView.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Window.h"
#include "src/ui/SharedSelf.h"

namespace velmor {

std::shared_ptr<titleView> titleView::create() {
  auto bar = std::make_shared<titleView>();
  bar->build();
  return bar;
}

void titleView::build() {
  const double W = ui::Application::shared().screenSize().width;
  setFrame(gfx::Rect(0, 0, W, kHeight));
  setBackgroundColor(themeYellow());
  setAccessibilityIdentifier("titleView");

  struct Item {
    int tag;
    gfx::Rect frame;
    const char* title;  // nullptr: an image button
    const char* image;
    double font;
  };
  // The three pills are each 60 wide and sit at W/2 − 85, W/2 − 25 and W/2 + 35, so they span W/2
  // − 85 to W/2 + 95. For W = 375 they start at 102.5, 162.5 and 222.5.
  const Item items[] = {
      {1, {0, 28, 50, 29}, nullptr, "个人中心", 18},      {2, {W / 2 - 85, 32, 60, 23}, "热门", nullptr, 16},
      {3, {W / 2 - 25, 32, 60, 23}, "发现", nullptr, 16}, {4, {W / 2 + 35, 32, 60, 23}, "关注", nullptr, 16},
      {5, {W - 38, 30, 25, 25}, nullptr, "消息", 18},
  };
  // The bar owns its buttons and each button owns its handler, so the handler holds only a weak
  // reference to avoid a cycle that would keep the bar alive.
  auto weak = weakSelf(this);
  for (const Item& s : items) {
    auto b = std::make_shared<ui::Button>(s.frame);
    b->buttonType = ui::ButtonType::Custom;
    b->setTag(s.tag);
    b->setFont(text::Font::systemFont(s.font));
    b->setTitleColor(gfx::Color::whiteColor());
    if (s.title) {
      b->setTitle(s.title);
      b->setCornerRadius(13);
      b->setClipsToBounds(true);
    } else {
      b->setImage(gfx::Image::named(s.image));
    }
    // The hot pill is the selected one at start.
    if (s.tag == 2) b->setBackgroundColor(pillOrange());
    b->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control& sender) {
      if (auto self = weak.lock()) self->click_btn(static_cast<ui::Button&>(sender));
    });
    addSubview(b);
    // Tags 1 to 5 fill slots 0 to 4, one slot each.
    buttons_[static_cast<size_t>(s.tag - 1)] = b;
  }
}

ui::Button* titleView::buttonWithTag(int tag) const {
  // Tags outside 1 to 5 give nullptr rather than indexing past the array; for example, tag 0 or 6.
  if (tag < 1 || tag > static_cast<int>(buttons_.size())) return nullptr;
  return buttons_[static_cast<size_t>(tag - 1)].get();
}

void titleView::click_btn(ui::Button& sender) {
  const int n = sender.tag();
  // Tags 1 and 5 skip the recolouring but still reach the delegate.
  if (n >= 2 && n <= 4) {
    std::vector<std::shared_ptr<ui::View>> pills;
    for (int t = 2; t <= 4; ++t) pills.push_back(buttons_[static_cast<size_t>(t - 1)]);
    ui::View::animate(
        kPillAnimation,
        [&] {
          for (int t = 2; t <= 4; ++t) {
            // Unselected pills take the bar's own yellow, so only the tapped pill shows as orange.
            buttons_[static_cast<size_t>(t - 1)]->setBackgroundColor(t == n ? pillOrange() : themeYellow());
          }
        },
        nullptr, pills);
  }
  // If the delegate has gone, a tap only recolours the pills.
  if (auto d = delegate.lock()) d->titleViewAction(n);
}

}  // namespace velmor
