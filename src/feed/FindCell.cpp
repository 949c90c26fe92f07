/*
 * Lays out a table row with two titled horizontal strips and fills each with cover images, overlay
 * buttons and a video mark. refreshUIweek resets both strip heights from the screen width,
 * rebuilds both strips from JSON lists, and asks for layout. layoutSubviews then stacks a title
 * band, the week strip, a title band and the month strip, using those heights. Each item's button
 * tag is its index plus its strip's base, and the delegate tells the strips apart by tag range.
 */
#include "src/feed/FindCell.h"

#include "platform/services/ImageLoader.h"
#include "platform/ui/Window.h"
#include "src/ui/SharedSelf.h"

namespace velmor {

namespace {

double screenWidth() {
  return ui::Application::shared().screenSize().width;
}

std::shared_ptr<ui::ScrollView> makeStrip(const char* name) {
  auto s = std::make_shared<ui::ScrollView>();
  s->setAccessibilityIdentifier(name);
  s->setShowsIndicators(false);
  s->setBackgroundColor(gfx::Color::rgb(246, 246, 246));
  return s;
}

std::shared_ptr<ui::Label> makeTitle(const char* text) {
  auto l = std::make_shared<ui::Label>();
  l->setText(text);
  l->setFont(text::Font::systemFont(13));
  l->setTextColor(gfx::Color::rgb(98, 98, 98));
  return l;
}

}  // namespace

FindCell::FindCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {
  setBackgroundColor(gfx::Color::rgb(246, 246, 246));
  week = makeStrip("week");
  mouth = makeStrip("mouth");
  // Each strip's band above it says what the strip holds.
  weekTitle_ = makeTitle("本周热门");
  mouthTitle_ = makeTitle("本月热门");
  contentView()->addSubview(weekTitle_);
  contentView()->addSubview(week);
  contentView()->addSubview(mouthTitle_);
  contentView()->addSubview(mouth);
  // The heights are set before any data, so an empty row already lays out at its final size. Side
  // plus 12 leaves 6 points above and below each square.
  weekview_constant = mouthview_constant = itemSide(screenWidth()) + 12;
}

void FindCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const double W = screenWidth();
  week->setFrame({0, 22, W, weekview_constant});
  // On a 375-wide screen the side is (375-24)/3.5 = 100.29 and the strip height is 112.29, so the
  // month title starts at 134.29 and the month strip at 156.29.
  mouth->setFrame({0, 22 + weekview_constant + 22, W, mouthview_constant});
  weekTitle_->setFrame({8, 0, W - 16, 22});
  mouthTitle_->setFrame({8, 22 + weekview_constant, W - 16, 22});
}

void FindCell::refreshUIweek(const base::Json& w, const base::Json& m) {
  const double a = itemSide(screenWidth());
  weekview_constant = mouthview_constant = a + 12;
  fillStrip(*week, w, "week_cover", 1, 22);
  fillStrip(*mouth, m, "month_cover", kMonthTagBase, 20);
  setNeedsLayout();
}

void FindCell::fillStrip(ui::ScrollView& strip, const base::Json& list, const char* coverKey, long tagBase,
                         double markInset) {
  // A reused row still holds the items it showed before.
  strip.removeAllSubviews();
  strip.setContentOffset({0, 0});
  const double a = itemSide(screenWidth());
  // Input that is not an array counts as zero items, leaving the strip empty with zero content
  // width.
  const size_t n = list.is_array() ? list.size() : 0;
  // Each item takes its side plus a 6-point gap, so 5 items of side 100 need 530 points of content
  // width.
  strip.setContentSize({a * n + 6 * n, 0});
  auto weakSelf = velmor::weakSelf(this);
  const bool month = tagBase == kMonthTagBase;
  for (size_t i = 0; i < n; ++i) {
    const gfx::Rect frame{a * i + 6 * i, 6, a, a};
    auto image = std::make_shared<ui::ImageView>();
    image->setFrame(frame);
    services::ImageLoader::shared().setImage(*image, base::Value::at(list[i], coverKey).text(),
                                             gfx::Image::named("background_img"));
    strip.addSubview(image);

    auto button = std::make_shared<ui::Button>();
    button->buttonType = ui::ButtonType::System;
    // The button takes the image's frame and is added after it, so it covers and catches taps on
    // the whole square.
    button->setFrame(frame);
    button->setBackgroundColor(gfx::Color::clear());
    button->setFont(text::Font::systemFont(10));
    // Item 0 of the week strip gets tag 1, and item 0 of the month strip gets 101.
    button->setTag(static_cast<int>(tagBase + static_cast<long>(i)));
    button->addTarget(ui::ControlEvent::TouchUpInside, [weakSelf, month](ui::Control& sender) {
      auto self = weakSelf.lock();
      if (!self) return;
      auto& b = static_cast<ui::Button&>(sender);
      month ? self->clickmouth(b) : self->click(b);
    });
    strip.addSubview(button);

    auto mark = std::make_shared<ui::ImageView>(gfx::Image::named("视频符号"));
    // The inset places the 17-point mark near the square's bottom-right corner, leaving 5 points
    // to the edge in the week strip (inset 22) and 3 points in the month strip (inset 20).
    mark->setFrame({a - markInset, a - markInset, 17, 17});
    image->addSubview(mark);
  }
}

// The raw tag is forwarded; the delegate decides week or month from its range, exactly as for
// clickmouth.
void FindCell::click(ui::Button& sender) {
  if (auto d = delegate.lock()) d->clickScrollViewIndex(sender.tag());
}

void FindCell::clickmouth(ui::Button& sender) {
  if (auto d = delegate.lock()) d->clickScrollViewIndex(sender.tag());
}

}  // namespace velmor
