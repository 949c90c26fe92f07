#pragma once
// What a screen shows in its navigation bar besides its title: a left and a right bar button. The
// navigation controller's bar shows the items of the screen on top, as buttons inside the bar, so a
// tap on one runs its action only while that screen is on top.

#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/Image.h"

namespace ui {

struct BarButtonItem {
  std::string title;
  gfx::ImageRef image;
  std::function<void()> action;
  std::string accessibilityIdentifier;
};

class View;

class NavigationItem {
 public:
  std::shared_ptr<BarButtonItem> leftBarButtonItem;
  std::shared_ptr<BarButtonItem> rightBarButtonItem;
  // Shown in the middle of the bar in place of the title, between the bar buttons' places.
  std::shared_ptr<View> titleView;
};

}  // namespace ui
