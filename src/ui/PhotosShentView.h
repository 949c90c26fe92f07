#pragma once
// The share panel: eight buttons whose tags the host's delegate receives (1 WeChat moments, 2 WeChat
// chat, 3 Weibo, 4 QZone, 5 QQ, 6 copy link, 7 report, 8 cancel). The panel neither moves nor hides
// itself and shares nothing; its host does all of that.

#include <memory>

#include "platform/graphics/Geometry.h"
#include "platform/ui/Control.h"
#include "platform/ui/View.h"

namespace velmor {

class PhotosShentViewDelegate {
 public:
  virtual ~PhotosShentViewDelegate() = default;
  // Optional: a delegate that leaves it as is ignores the panel's buttons.
  virtual void PhotosShentViewClickedButonCount(int count) { (void)count; }
};

class PhotosShentView : public ui::View {
 public:
  static constexpr double kPanelHeight = 322;

  // The panel with its eight buttons, as wide as the screen, framed parked.
  static std::shared_ptr<PhotosShentView> loadFromNib();

  // Where the panel rests: shown at the bottom of the screen, or parked just below it.
  static gfx::Rect projectShowView();
  static gfx::Rect projectNoShowView();

  std::weak_ptr<PhotosShentViewDelegate> delegate;

  // Every button's action: tells the delegate the button's tag.
  void buttonAction(ui::Button& sender);
  // The button with `tag` (1 to 8), or nullptr.
  ui::Button* buttonWithTag(int tag);

 private:
  void build();
};

}  // namespace velmor
