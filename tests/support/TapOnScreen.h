#pragma once
// A person's tap on a view: the middle of the view, hit-tested from the top of its tree (the window)
// and delivered to whatever is on top there, in the platform's touch order. It fails when the view is
// hidden, outside its window or covered by another view, since a finger could not reach it.

#include <gtest/gtest.h>

#include "platform/ui/Responder.h"
#include "platform/ui/View.h"

namespace testsupport {

inline ::testing::AssertionResult tapOnScreen(ui::View& view) {
  ui::View* root = &view;
  while (root->superview()) root = root->superview();
  root->layoutIfNeeded();
  const gfx::Rect b = view.bounds();
  const gfx::Point p = view.convertPointToView({b.midX(), b.midY()}, root);
  ui::View* hit = root->hitTest(p);
  for (ui::View* v = hit; v; v = v->superview()) {
    if (v != &view) continue;
    auto keep = root->shared_from_this();
    ui::deliverTap(*root, p);
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "the view is not what a finger at (" << p.x << ", " << p.y << ") touches";
}

}  // namespace testsupport
