#pragma once
// The home screen's side drawer with its menu, as the screen sees it. The drawer is the application's
// own piece: it installs the maker at start, beside its scenes, so the screen never names its types.

#include <functional>
#include <memory>

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace velmor {

class SideDrawer {
 public:
  // What the drawer tells its host: a closing has ended; a menu button was tapped (by its tag).
  struct Hooks {
    std::function<void()> didClose;
    std::function<void(long tag)> didSelectMenuRow;
  };
  using Maker = std::function<std::shared_ptr<SideDrawer>(const std::shared_ptr<ui::ViewController>& host,
                                                          Hooks hooks)>;

  // Installed once at start; nullptr removes it.
  static void setMaker(Maker maker);
  // A closed drawer for `host` (which adds view() to its own view), or nullptr when none is installed.
  static std::shared_ptr<SideDrawer> make(const std::shared_ptr<ui::ViewController>& host, Hooks hooks);

  virtual ~SideDrawer() = default;

  // The drawer's view in the host's view.
  virtual std::shared_ptr<ui::View> view() const = 0;
  virtual bool isOpen() const = 0;
  // Opens a closed drawer, closes an open one.
  virtual void switchMenu() = 0;
  virtual void hide() = 0;
  // Fills the menu's header again from the user defaults.
  virtual void reloadMenu() = 0;
};

}  // namespace velmor
