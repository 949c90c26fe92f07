#pragma once
// A person's ways about the home screen, by touch: the title bar's buttons and the drawer's menu.
// Header only: the programs that include it link the app.

#include <memory>

#include <gtest/gtest.h>

#include "platform/base/RunLoop.h"
#include "src/app/JKSideSlipView.h"
#include "src/app/MenuDrawer.h"
#include "src/app/MineHesderCell.h"
#include "src/feed/ViewController.h"
#include "support/Touch.h"

namespace testsupport {

// A touch on the title bar's button `tag` (1 personal centre, 2 hot, 3 find, 4 follow, 5 messages).
inline ::testing::AssertionResult tapTitleBar(EventGenerator& touch, velmor::ViewController& home, int tag) {
  if (!home.titleBar) return ::testing::AssertionFailure() << "the home screen has no title bar";
  return touch.tap(home.titleBar->buttonWithTag(tag));
}

// Opens the drawer with the personal-centre button, waits for it to slide in, touches the menu's
// button `tag` (1 to 5 the rows, 100 to 104 the header's buttons) and waits for the drawer to close.
inline ::testing::AssertionResult tapMenu(EventGenerator& touch, velmor::ViewController& home, int tag) {
  auto drawer = std::dynamic_pointer_cast<velmor::MenuDrawer>(home.sideSlipView);
  if (!drawer) return ::testing::AssertionFailure() << "the home screen has no drawer";
  if (!drawer->isOpen()) {
    if (auto r = tapTitleBar(touch, home, 1); !r) return r;
    base::RunLoop::main().advance(velmor::JKSideSlipView::kAnimationDuration);
  }
  auto table = drawer->menu()->myTableView();
  if (!table) return ::testing::AssertionFailure() << "the drawer's menu has no table";
  table->layoutIfNeeded();
  auto cell = std::dynamic_pointer_cast<velmor::MineHesderCell>(table->cellForRowAtIndexPath({0, 0}));
  if (!cell) return ::testing::AssertionFailure() << "the drawer's menu shows no header";
  for (const auto& b : {cell->img_btn, cell->addFriend_btn, cell->video_btn, cell->focus_btn, cell->fans_btn,
                        cell->btn_1, cell->btn_2, cell->btn_3, cell->btn_4, cell->btn_5}) {
    if (b && b->tag() == tag) {
      auto r = touch.tap(b);
      base::RunLoop::main().advance(velmor::JKSideSlipView::kAnimationDuration);  // the drawer closes
      return r;
    }
  }
  return ::testing::AssertionFailure() << "the drawer's menu has no button " << tag;
}

}  // namespace testsupport
