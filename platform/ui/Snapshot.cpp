/*
 * Makes an image of a view through a process-wide renderer hook when one is set and returns an
 * image; otherwise it makes a flat image of the view's background colour at its bounds size.
 * snapshot() wraps that image in a SnapshotView the size of the view's bounds that points weakly
 * back to the source.
 */
#include "platform/ui/Snapshot.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ui {

namespace {

SnapshotRenderer& rendererSlot() {
  // A function-local static, made on first use.
  static SnapshotRenderer renderer;
  return renderer;
}

uint8_t channel(double v) {
  // Components are clamped to 0..1 and rounded: 0.5 becomes 128.
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}

}  // namespace

void setSnapshotRenderer(SnapshotRenderer renderer) {
  rendererSlot() = std::move(renderer);
}

bool hasSnapshotRenderer() {
  return static_cast<bool>(rendererSlot());
}

gfx::ImageRef snapshotImage(View& v) {
  if (auto& r = rendererSlot()) {
    // A renderer that returns null falls through to the flat fill.
    if (auto img = r(v)) return img;
  }
  Size s = v.bounds().size;
  // A picture is at most a few screens large; anything else is a view with a broken size.
  auto side = [](double d) {
    // A side of 100.2 becomes 101; NaN or infinity becomes 0, and sides cap at 8192.
    return std::isfinite(d) ? static_cast<int>(std::clamp(std::ceil(d), 0.0, 8192.0)) : 0;
  };
  int w = side(s.width), h = side(s.height);
  Color c = v.backgroundColor();
  // A zero side gives an empty buffer and a zero-sized image.
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  const uint8_t px[4] = {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
  for (size_t i = 0; i < rgba.size(); i += 4) std::copy(px, px + 4, rgba.begin() + static_cast<long>(i));
  auto img = std::make_shared<gfx::Image>(w, h, std::move(rgba), 1.0);
  img->setName("snapshot");
  return img;
}

std::shared_ptr<SnapshotView> snapshot(View& v) {
  auto view = std::make_shared<SnapshotView>(snapshotImage(v));
  view->setFrame(Rect({0, 0}, v.bounds().size));
  view->source = v.weak_from_this();
  return view;
}

}  // namespace ui
