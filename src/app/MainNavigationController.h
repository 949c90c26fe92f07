#pragma once
// The recorder's navigation stack: it answers the rotation questions with its top screen's answers.

#include "platform/ui/NavigationController.h"

namespace velmor {

class MainNavigationController : public ui::NavigationController {
 public:
  using ui::NavigationController::NavigationController;
  bool shouldAutorotate() override;
  unsigned supportedInterfaceOrientations() override;
  ui::InterfaceOrientation preferredInterfaceOrientationForPresentation() override;
};

}  // namespace velmor
