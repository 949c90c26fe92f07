#pragma once
// Draws a view tree as it stands into a drawing context: backgrounds, rounded corners, clipping,
// alpha, transforms, borders, and what each view draws of itself in its drawRect (labels, buttons,
// pictures, the video layer, the navigation bar and any custom view alike). Hidden and fully
// transparent views draw nothing; subviews of a clipping view that lie outside it are skipped.

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/CairoContext.h"
#include "platform/graphics/DrawContext.h"
#include "platform/ui/View.h"

namespace shell {

class Renderer {
 public:
  // Lays the tree out, then draws `root` with its bounds' top-left at the context's current origin.
  static void draw(ui::View& root, gfx::DrawContext& c);
  // One view's own look (background, content, border) without its subviews, in its own coordinates.
  static void drawContent(ui::View& v, gfx::DrawContext& c);
};

// The caret of the first responder inside `root`, after its text and any input method composition,
// in `root`'s coordinates (where the input method's candidate window goes); none without one.
std::optional<gfx::Rect> caretRect(ui::View& root);

// A picture of `root` at its bounds size and `scale` pixels per point, on an opaque black canvas
// (what a phone shows where no view draws).
std::unique_ptr<gfx::CairoContext> renderView(ui::View& root, double scale);
// The same into `canvas`, kept from frame to frame: made anew only for another size or scale.
void renderView(ui::View& root, double scale, std::unique_ptr<gfx::CairoContext>& canvas);

// The key window as a PNG; false when there is no window or the file cannot be written.
bool writeScreenshot(const std::string& path, double scale = 2);

// Lets ui::snapshot() take real pictures of views (the drawer's blurred backdrop).
void installSnapshotRenderer();

}  // namespace shell
