#pragma once
// Pictures of views. Headless, a snapshot is an image of the view's size filled with the view's
// background colour; a renderer (the desktop shell) may install a function that draws the real tree.
// The snapshot view remembers the view it was taken of, so a renderer can also draw that instead.

#include <functional>
#include <memory>

#include "platform/graphics/Image.h"
#include "platform/ui/Control.h"

namespace ui {

class SnapshotView : public ImageView {
 public:
  using ImageView::ImageView;
  // The view the picture was taken of (it may be gone).
  std::weak_ptr<View> source;
};

// An image of `v` at its bounds size, one pixel per point, named "snapshot".
gfx::ImageRef snapshotImage(View& v);
// An image view of `v`'s size showing snapshotImage(v).
std::shared_ptr<SnapshotView> snapshot(View& v);

using SnapshotRenderer = std::function<gfx::ImageRef(View&)>;
// Replaces the headless picture (nullptr restores it).
void setSnapshotRenderer(SnapshotRenderer renderer);
// A renderer is installed (snapshots show the real tree).
bool hasSnapshotRenderer();

}  // namespace ui
