#pragma once
// The application delegate: configures the social kit and the analytics client at launch, hands
// incoming URLs to the social kit and reports the usage time at termination.

#include <memory>

#include "platform/ui/Window.h"

namespace velmor {

class AppDelegate : public ui::ApplicationDelegate {
 public:
  // How long termination waits for the analytics events still on their way.
  static constexpr double kExitFlushSeconds = 2.0;

  bool applicationDidFinishLaunchingWithOptions(ui::Application& app, const base::Json& options) override;
  bool applicationOpenURLSourceApplicationAnnotation(ui::Application& app, const std::string& url,
                                                     const std::string& sourceApplication,
                                                     const base::Json& annotation) override;
  void applicationWillTerminate(ui::Application& app) override;

  // The main window, made by the platform from the main storyboard.
  std::shared_ptr<ui::Window> window;
};

// The process entry of the app on this platform: registers the scenes and launches with AppDelegate.
std::shared_ptr<AppDelegate> launchApp();

// What a front end asks of the first screen without knowing its classes. The pictures every card of
// the hot page shows until its own arrive, decoded ahead (on any thread, before or during the launch).
void prepareFirstScreenPictures();
// True once a card of the hot page lies on `window`'s screen, laid out.
bool hotCardOnScreen(ui::Window& window);

}  // namespace velmor
