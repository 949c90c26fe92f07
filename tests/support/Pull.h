#pragma once
// A person's pull-up at the end of a list, through the window's touches: slow drags scroll the list to
// its end, then one drag pulls the footer out past its threshold (the content follows the finger at
// half speed there) and lets go. The drags start on a point where the list itself takes the touch, so
// a view lying over part of the list is gone round, and one covering all of it fails the pull.

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "platform/base/RunLoop.h"
#include "platform/ui/Refresh.h"
#include "platform/ui/ScrollView.h"
#include "support/Touch.h"

namespace testsupport {

namespace pulldetail {

// A point of the list's lower half (`lower`) or upper half where a touch reaches the list, and how far
// a drag from there can go along the list; x < 0 when there is none.
inline ui::Point startOn(EventGenerator& touch, ui::ScrollView& list, bool lower, double* span) {
  auto root = touch.root();
  const ui::Rect r = touch.visibleRect(list);
  if (!root || r.height() < 160) return {-1, -1};
  auto onList = [&](ui::Point p) {
    for (ui::View* v = root->hitTest(p); v; v = v->superview())
      if (v == &list) return true;
    return false;
  };
  for (int i = 0; i * 10 < r.height() / 2; ++i) {
    const double y = lower ? r.maxY() - 10 - i * 10 : r.y() + 10 + i * 10;
    for (const double x : {r.midX(), r.x() + r.width() / 4, r.x() + r.width() * 3 / 4}) {
      if (!onList({x, y})) continue;
      *span = lower ? y - r.y() - 10 : r.maxY() - 10 - y;
      return {x, y};
    }
  }
  return {-1, -1};
}

}  // namespace pulldetail

// Slow drags down bring the list back to its start (pulling nothing).
inline ::testing::AssertionResult scrollToStart(EventGenerator& touch, ui::ScrollView& list) {
  double span = 0;
  const ui::Point from = pulldetail::startOn(touch, list, false, &span);
  if (from.x < 0) return ::testing::AssertionFailure() << "nothing of the list's upper half takes a touch";
  for (int i = 0; i < 200; ++i) {
    const double left = list.contentOffset().y - list.minimumContentOffset().y;
    if (left <= 0.5) return ::testing::AssertionSuccess();
    auto done = touch.drag(from, {from.x, from.y + std::min(span, left)}, 10, 0.1);
    if (!done) return done;
    base::RunLoop::main().advance(2);
  }
  return ::testing::AssertionFailure() << "the list did not come back to its start";
}

// Slow drags up bring the list to its end (pulling nothing).
inline ::testing::AssertionResult scrollToEnd(EventGenerator& touch, ui::ScrollView& list) {
  double span = 0;
  const ui::Point from = pulldetail::startOn(touch, list, true, &span);
  if (from.x < 0) return ::testing::AssertionFailure() << "nothing of the list's lower half takes a touch";
  for (int i = 0; i < 200; ++i) {
    const double left = list.maximumContentOffset().y - list.contentOffset().y;
    if (left <= 0.5) return ::testing::AssertionSuccess();
    auto done = touch.drag(from, {from.x, from.y - std::min(span, left)}, 10, 0.1);
    if (!done) return done;
    base::RunLoop::main().advance(2);
  }
  return ::testing::AssertionFailure() << "the list did not come to its end";
}

inline ::testing::AssertionResult pullUp(EventGenerator& touch, ui::ScrollView& list) {
  auto atEnd = scrollToEnd(touch, list);
  if (!atEnd) return atEnd;
  double span = 0;
  const ui::Point from = pulldetail::startOn(touch, list, true, &span);
  auto& loop = base::RunLoop::main();
  const double threshold = list.refreshFooter() ? list.refreshFooter()->threshold() : 60;
  const double pull = 2 * (threshold + 10);
  if (pull > span) return ::testing::AssertionFailure() << "too little of the list shows to pull it";
  auto done = touch.drag(from, {from.x, from.y - pull}, 10, 0.1);
  if (!done) return done;
  loop.advance(1);
  return ::testing::AssertionSuccess();
}

}  // namespace testsupport
