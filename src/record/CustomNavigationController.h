#pragma once
// A navigation controller that allows the portrait orientation only (the kit sample's recorder).

#include "platform/ui/NavigationController.h"

namespace velmor {

class CustomNavigationController : public ui::NavigationController {
 public:
  using ui::NavigationController::NavigationController;
  unsigned supportedInterfaceOrientations() override { return ui::OrientationPortrait; }
};

}  // namespace velmor
