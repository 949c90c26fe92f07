#pragma once
// The window and the application: key window, screen size, status bar, app-wide tint, outside URLs.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ViewController.h"

namespace ui {

class Window : public View {
 public:
  explicit Window(const Rect& frame);
  Window* asWindow() override { return this; }
  void setRootViewController(std::shared_ptr<ViewController> vc);
  ViewController* rootViewController() const { return root_.get(); }
  std::shared_ptr<ViewController> rootViewControllerRef() const { return root_; }
  void makeKeyAndVisible();
  // The controller on top: the root, through presented controllers and navigation stacks.
  ViewController* topViewController() const;

 private:
  std::shared_ptr<ViewController> root_;
};

class Application;
class AlertView;
class ActionSheet;

// What the app implements to hear about its own life: launch, incoming URLs, termination.
class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  virtual bool applicationDidFinishLaunchingWithOptions(Application&, const base::Json& /*options*/) {
    return true;
  }
  virtual bool applicationOpenURLSourceApplicationAnnotation(Application&, const std::string& /*url*/,
                                                             const std::string& /*sourceApplication*/,
                                                             const base::Json& /*annotation*/) {
    return false;
  }
  virtual void applicationWillResignActive(Application&) {}
  virtual void applicationDidEnterBackground(Application&) {}
  virtual void applicationWillEnterForeground(Application&) {}
  virtual void applicationDidBecomeActive(Application&) {}
  virtual void applicationWillTerminate(Application&) {}
};

class Application {
 public:
  static Application& shared();
  static void reset();  // fresh state for a test

  Size screenSize() const { return screen_; }
  void setScreenSize(Size s) { screen_ = s; }
  Rect screenBounds() const { return Rect({0, 0}, screen_); }
  double screenScale = 2.0;

  Window* keyWindow() const { return key_.get(); }
  std::shared_ptr<Window> keyWindowRef() const { return key_; }
  void setKeyWindow(std::shared_ptr<Window> w);
  const std::vector<std::shared_ptr<Window>>& windows() const { return windows_; }
  void addWindow(std::shared_ptr<Window> w);

  StatusBarStyle statusBarStyle = StatusBarStyle::Default;
  bool statusBarHidden = false;
  // The orientation the status bar is drawn in; the player turns it for its full size.
  InterfaceOrientation statusBarOrientation = InterfaceOrientation::Portrait;
  // The app-wide tint of views (set before confirmation alerts).
  Color tintColor = Color::rgb(0, 122, 255);
  bool idleTimerDisabled = false;

  // Opening an outside address: recorded; the shell may also hand it to the desktop.
  bool openURL(const std::string& url);
  bool canOpenURL(const std::string& url) const;
  const std::vector<std::string>& openedURLs() const { return opened_; }
  std::function<bool(const std::string&)> urlOpener;

  // Launch as the platform's application main does: a new main window, the delegate hears
  // didFinishLaunching, then the main storyboard's initial controller becomes the window's root (its
  // view loads now) and the window is shown as the key window. Returns the delegate's answer.
  bool launch(std::shared_ptr<ApplicationDelegate> delegate, const std::string& mainStoryboard = "Main");
  // Another app opens us with a URL: the delegate decides.
  bool openIncomingURL(const std::string& url, const std::string& sourceApplication = "");
  void terminate();
  ApplicationDelegate* delegate() const { return delegate_.get(); }
  std::shared_ptr<Window> window;  // the main window made at launch

  // Alerts and action sheets on screen, oldest first; they stay alive while listed (Alert.h).
  std::vector<std::shared_ptr<AlertView>> visibleAlerts;
  std::vector<std::shared_ptr<ActionSheet>> visibleActionSheets;

 private:
  Size screen_{375, 667};
  std::shared_ptr<Window> key_;
  std::vector<std::shared_ptr<Window>> windows_;
  std::vector<std::string> opened_;
  std::shared_ptr<ApplicationDelegate> delegate_;
};

}  // namespace ui
