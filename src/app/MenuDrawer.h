#pragma once
// The application's side drawer for the home screen: the sliding view with the menu as its content.
// It hears the drawer's closing and the menu's buttons and hands them to the host's hooks.

#include <memory>

#include "src/app/JKSideSlipView.h"
#include "src/app/MenuView.h"
#include "src/common/SideDrawer.h"

namespace velmor {

class MenuDrawer : public SideDrawer, public JKSideSlipViewDelegate {
 public:
  static std::shared_ptr<MenuDrawer> create(const std::shared_ptr<ui::ViewController>& host, Hooks hooks);
  // Makes the home screen's drawers from now on.
  static void install();

  std::shared_ptr<ui::View> view() const override { return sideSlipView_; }
  bool isOpen() const override { return sideSlipView_->isOpen(); }
  void switchMenu() override { sideSlipView_->switchMenu(); }
  void hide() override { sideSlipView_->hide(); }
  void reloadMenu() override;

  void closemine() override;

  const std::shared_ptr<JKSideSlipView>& sideSlipView() const { return sideSlipView_; }
  const std::shared_ptr<MenuView>& menu() const { return menu_; }

 private:
  Hooks hooks_;
  std::shared_ptr<JKSideSlipView> sideSlipView_;
  std::shared_ptr<MenuView> menu_;
};

}  // namespace velmor
