#include "src/app/JKSideSlipView.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/CairoContext.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Window.h"
#include "src/ui/SharedSelf.h"

namespace velmor {

double JKSideSlipView::drawerWidth() {
  const double w = ui::Application::shared().screenSize().width;
  return w - w / 6;
}

std::shared_ptr<JKSideSlipView> JKSideSlipView::initWithSender(
    const std::shared_ptr<ui::ViewController>& sender) {
  auto drawer = std::make_shared<JKSideSlipView>();
  drawer->sender_ = sender;
  drawer->build();
  return drawer;
}

void JKSideSlipView::build() {
  const gfx::Size screen = ui::Application::shared().screenSize();
  const double width = drawerWidth();
  setFrame(gfx::Rect(-width, 0, width, screen.height));
  setAccessibilityIdentifier("JKSideSlipView");

  auto weak = weakSelf(this);
  leftSwipe_ = std::make_shared<ui::SwipeGestureRecognizer>();
  leftSwipe_->direction = ui::SwipeDirection::Left;
  leftSwipe_->addTarget([weak](ui::GestureRecognizer&) {
    if (auto self = weak.lock()) self->hide();
  });
  if (auto host = sender_.lock()) host->view()->addGestureRecognizer(leftSwipe_);

  blurImageView_ = std::make_shared<ui::ImageView>(gfx::Rect(width, 0, screen.width, screen.height));
  blurImageView_->setBackgroundColor(gfx::Color::rgb(128, 128, 128));
  blurImageView_->setAlpha(0);
  blurImageView_->setUserInteractionEnabled(false);
  blurImageView_->setAccessibilityIdentifier("blurImageView");
  addSubview(blurImageView_);
}

void JKSideSlipView::setContentView(std::shared_ptr<ui::View> contentView) {
  if (contentView) contentView_ = std::move(contentView);
  if (!contentView_) return;
  contentView_->setFrame(gfx::Rect(0, 0, bounds().width(), bounds().height()));
  addSubview(contentView_);
}

void JKSideSlipView::switchMenu() {
  show(!isOpen_);
}
void JKSideSlipView::show() {
  show(true);
}
void JKSideSlipView::hide() {
  show(false);
}

void JKSideSlipView::show(bool open) {
  auto host = sender_.lock();
  ui::View* hostView = host ? host->view().get() : nullptr;
  const bool wasOpen = isOpen_;
  // The picture only shows when the drawer opens from closed.
  gfx::ImageRef picture = hostView && !wasOpen ? imageFromView(*hostView) : nullptr;
  auto weak = weakSelf(this);

  if (!wasOpen) {
    blurImageView_->setAlpha(1);
    // The strip beside the open drawer takes its taps, so they close the drawer and reach nothing
    // beneath it.
    blurImageView_->setUserInteractionEnabled(true);
    // One tap recogniser at most, even when the drawer is opened again before the first opening ended.
    if (hostView && !(tap_ && tap_->view() == hostView)) {
      if (tap_ && tap_->view()) tap_->view()->removeGestureRecognizer(tap_.get());
      tap_ = std::make_shared<ui::TapGestureRecognizer>();
      tap_->numberOfTapsRequired = 1;
      tap_->addTarget([weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock()) self->hide();
      });
      hostView->addGestureRecognizer(tap_);
    }
  }

  const gfx::Rect f = frame();
  const double x = open ? 0 : -drawerWidth();
  const uint64_t token = ++animation_;
  ui::View::animate(
      kAnimationDuration,
      [&] {
        setFrame(gfx::Rect(x, 0, f.width(), f.height()));
        if (!wasOpen) blurImageView_->setImage(picture);
      },
      [weak, token, open](bool) {
        auto self = weak.lock();
        // A later show/hide has taken over; its own end state applies.
        if (!self || self->animation_ != token) return;
        self->isOpen_ = open;
        if (open) return;
        if (auto d = self->delegate_.lock()) d->closemine();
        // The tap belongs on the host only while the drawer is open.
        if (self->tap_ && self->tap_->view()) self->tap_->view()->removeGestureRecognizer(self->tap_.get());
        self->tap_.reset();
        self->blurImageView_->setAlpha(0);
        self->blurImageView_->setImage(nullptr);
        self->blurImageView_->setUserInteractionEnabled(false);
      },
      {shared_from_this()});
}

namespace {

// Paints a view and its subviews as they stand: backgrounds, corners, alpha, transforms, and what each
// view draws itself.
void paint(ui::View& v, gfx::DrawContext& c) {
  if (v.isHidden() || v.alpha() <= 0.01) return;
  c.save();
  c.setAlpha(c.alpha() * v.alpha());
  const gfx::Rect b = v.bounds();
  if (v.clipsToBounds()) c.clip(gfx::Rect(b.x(), b.y(), b.width(), b.height()), v.cornerRadius());
  if (!v.backgroundColor().isClear()) {
    c.fillRoundedRect(gfx::Rect(b.x(), b.y(), b.width(), b.height()), v.cornerRadius(), v.backgroundColor());
  }
  if (v.drawsContent()) v.drawRect(c, b);
  for (auto& s : v.subviews()) {
    c.save();
    // Into the subview's coordinates: its center, its transform, then its bounds' top-left.
    const gfx::Point center = s->center();
    const gfx::Rect sb = s->bounds();
    c.translate(center.x, center.y);
    c.concat(s->transform());
    c.translate(-sb.width() / 2 - sb.x(), -sb.height() / 2 - sb.y());
    paint(*s, c);
    c.restore();
  }
  c.restore();
}

}  // namespace

bool JKSideSlipView::pointInside(gfx::Point p) const {
  if (ui::View::pointInside(p)) return true;
  // The picture beside the drawer lies outside its bounds; while it takes touches it counts as inside.
  const auto& pic = blurImageView_;
  return pic && pic->userInteractionEnabled() && !pic->isHidden() && pic->frame().contains(p);
}

gfx::ImageRef JKSideSlipView::imageFromView(ui::View& view) {
  // A renderer draws the host as the screen shows it (pictures, icons, texts).
  if (ui::hasSnapshotRenderer()) return ui::snapshotImage(view);
  const gfx::Rect b = view.bounds();
  // One pixel per point: the picture only fills the narrow strip beside the drawer.
  gfx::CairoContext canvas(b.width(), b.height(), 1.0);
  canvas.translate(-b.x(), -b.y());
  paint(view, canvas);
  return canvas.toImage();
}

gfx::ImageRef JKSideSlipView::blurryImage(const gfx::ImageRef& image, double level) {
  if (!image || image->pixelWidth() <= 0 || image->pixelHeight() <= 0) return image;
  level = std::clamp(std::isfinite(level) ? level : 0.0, 0.0, 1.0);
  const int radius = static_cast<int>(level * 20);
  if (radius == 0) return image;
  const int w = image->pixelWidth(), h = image->pixelHeight();
  const std::vector<uint8_t>& src = image->rgba();
  if (src.size() < static_cast<size_t>(w) * static_cast<size_t>(h) * 4) return image;
  std::vector<uint8_t> tmp(src.size()), out(src.size());
  // Separable box blur: rows, then columns, clamping at the edges.
  auto pass = [&](const std::vector<uint8_t>& in, std::vector<uint8_t>& res, bool horizontal) {
    const int len = horizontal ? w : h, lines = horizontal ? h : w;
    for (int line = 0; line < lines; ++line) {
      for (int i = 0; i < len; ++i) {
        int sum[4] = {0, 0, 0, 0};
        for (int k = -radius; k <= radius; ++k) {
          const int j = std::clamp(i + k, 0, len - 1);
          const size_t p =
              horizontal ? (static_cast<size_t>(line) * w + j) * 4 : (static_cast<size_t>(j) * w + line) * 4;
          for (int c = 0; c < 4; ++c) sum[c] += in[p + c];
        }
        const size_t q =
            horizontal ? (static_cast<size_t>(line) * w + i) * 4 : (static_cast<size_t>(i) * w + line) * 4;
        for (int c = 0; c < 4; ++c) res[q + c] = static_cast<uint8_t>(sum[c] / (2 * radius + 1));
      }
    }
  };
  pass(src, tmp, true);
  pass(tmp, out, false);
  return std::make_shared<gfx::Image>(w, h, std::move(out), image->scale());
}

}  // namespace velmor
