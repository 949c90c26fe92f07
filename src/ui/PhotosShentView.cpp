/*
 * Builds the share panel from a fixed table: seven icon buttons in a four-column grid plus a
 * full-width cancel button, each reporting its tag to the delegate through buttonAction.
 * loadFromNib frames the panel parked below the screen, and the host moves it between the two
 * frames.
 */
#include "src/ui/PhotosShentView.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Window.h"
#include "src/ui/SharedSelf.h"

namespace velmor {

namespace {

struct Item {
  int tag;
  const char* title;
  const char* image;
};

// Share targets first, then the two actions; cancel runs along the bottom.
constexpr Item kItems[] = {
    {1, "朋友圈", "分享_朋友圈"}, {2, "微信好友", "分享_微信"}, {3, "微博", "分享_微博"},
    {4, "QQ空间", "分享_QQ空间"}, {5, "QQ", "分享_QQ"},         {6, "复制链接", "分享_复制链接"},
    {7, "举报", "分享_举报"},
};

const gfx::Color kTitleGrey = gfx::Color::rgb(98, 98, 98);

}  // namespace

std::shared_ptr<PhotosShentView> PhotosShentView::loadFromNib() {
  auto panel = std::make_shared<PhotosShentView>();
  // The frame must be set before build(), because the cells are a quarter of bounds().width(),
  // which is zero on an unframed panel.
  panel->setFrame(projectNoShowView());
  panel->build();
  return panel;
}

gfx::Rect PhotosShentView::projectShowView() {
  gfx::Size screen = ui::Application::shared().screenSize();
  return gfx::Rect(0, screen.height - kPanelHeight, screen.width, kPanelHeight);
}

gfx::Rect PhotosShentView::projectNoShowView() {
  gfx::Size screen = ui::Application::shared().screenSize();
  return gfx::Rect(0, screen.height, screen.width, kPanelHeight);
}

void PhotosShentView::build() {
  setBackgroundColor(gfx::Color::rgb(246, 246, 246));
  setAccessibilityIdentifier("PhotosShentView");
  const double width = bounds().width();
  const double cell = width / 4;
  // Buttons capture the panel weakly because the panel owns its buttons and they own these
  // closures. A strong capture would keep the panel alive, and a tap after the panel is gone does
  // nothing.
  auto weak = weakSelf(this);
  auto wire = [weak](ui::Button& b) {
    b.addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control& sender) {
      if (auto self = weak.lock()) self->buttonAction(static_cast<ui::Button&>(sender));
    });
  };

  int i = 0;
  for (const Item& item : kItems) {
    // Cells run four per row: i = 4 goes to row 1, column 0, at y = 24 + 100 = 124. The seventh
    // item leaves row 1's last cell empty.
    const int row = i / 4, col = i % 4;
    auto b = std::make_shared<ui::Button>(gfx::Rect(col * cell, 24 + row * 100, cell, 90));
    b->setTag(item.tag);
    b->setImage(gfx::Image::named(item.image));
    b->setAccessibilityIdentifier(item.title);
    // Picture above, its name below it: the name is a label of its own inside the button (a button
    // lays picture and title side by side and would cut the name short), and lets touches through.
    b->imageEdgeInsets = {0, 0, 30, 0};
    auto name = std::make_shared<ui::Label>(gfx::Rect(0, 62, cell, 20));
    name->setText(item.title);
    name->setTextColor(kTitleGrey);
    name->setFont(text::Font::systemFont(13));
    name->setTextAlignment(ui::TextAlignment::Center);
    name->setUserInteractionEnabled(false);
    b->addSubview(name);
    wire(*b);
    addSubview(b);
    ++i;
  }

  // Tag 8 follows the table's 1 to 7, and this button fills the panel's last 50 points.
  auto cancel = std::make_shared<ui::Button>(gfx::Rect(0, kPanelHeight - 50, width, 50));
  cancel->setTag(8);
  cancel->setTitle("取消");
  cancel->setTitleColor(kTitleGrey);
  cancel->setFont(text::Font::systemFont(16));
  cancel->setBackgroundColor(gfx::Color::whiteColor());
  wire(*cancel);
  addSubview(cancel);
}

void PhotosShentView::buttonAction(ui::Button& sender) {
  if (auto d = delegate.lock()) d->PhotosShentViewClickedButonCount(sender.tag());
}

ui::Button* PhotosShentView::buttonWithTag(int tag) {
  for (auto& s : subviews()) {
    // Only direct subviews are searched, so the name labels inside the buttons never match; a
    // non-button carrying the tag gives nullptr.
    if (s->tag() == tag) return dynamic_cast<ui::Button*>(s.get());
  }
  return nullptr;
}

}  // namespace velmor
