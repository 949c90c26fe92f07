#pragma once
// The home screen's yellow title bar: the personal-centre button, the three page pills (hot, find,
// follow) and the messages button. It colours the pills and reports every button to its delegate by
// tag (1 personal centre, 2 hot, 3 find, 4 follow, 5 messages).

#include <array>
#include <memory>

#include "platform/ui/Control.h"
#include "platform/ui/View.h"
#include "src/ui/Colors.h"

namespace velmor {

class titleViewDelegate {
 public:
  virtual ~titleViewDelegate() = default;
  virtual void titleViewAction(long tag) = 0;
};

class titleView : public ui::View {
 public:
  static constexpr double kHeight = 64;
  static constexpr double kPillAnimation = 0.3;

  // The bar at (0, 0, screen width, 64) with its five buttons.
  static std::shared_ptr<titleView> create();

  // The screen owns the bar, so the bar does not keep the screen alive.
  std::weak_ptr<titleViewDelegate> delegate;

  // Every button's action.
  void click_btn(ui::Button& sender);

  // The button with `tag` (1 to 5), or nullptr.
  ui::Button* buttonWithTag(int tag) const;

  static gfx::Color themeYellow() { return kAccent; }
  static gfx::Color pillOrange() { return gfx::Color::rgb(229, 144, 7); }

 private:
  void build();
  std::array<std::shared_ptr<ui::Button>, 5> buttons_;
};

}  // namespace velmor
