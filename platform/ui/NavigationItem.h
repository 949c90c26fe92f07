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

class NavigationItem {
 public:
  std::shared_ptr<BarButtonItem> leftBarButtonItem;
  std::shared_ptr<BarButtonItem> rightBarButtonItem;
};

}  // namespace ui
