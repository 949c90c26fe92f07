#include "src/app/MainNavigationController.h"

namespace velmor {

// The last element of the stack decides; an empty stack falls back to the plain answers.
bool MainNavigationController::shouldAutorotate() {
  auto* top = topViewController();
  return top ? top->shouldAutorotate() : ui::ViewController::shouldAutorotate();
}

unsigned MainNavigationController::supportedInterfaceOrientations() {
  auto* top = topViewController();
  return top ? top->supportedInterfaceOrientations() : ui::ViewController::supportedInterfaceOrientations();
}

ui::InterfaceOrientation MainNavigationController::preferredInterfaceOrientationForPresentation() {
  auto* top = topViewController();
  return top ? top->preferredInterfaceOrientationForPresentation()
             : ui::ViewController::preferredInterfaceOrientationForPresentation();
}

}  // namespace velmor
