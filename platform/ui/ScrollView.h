#pragma once
// A view whose bounds origin is the content offset. Scrolling is headless: the offset changes at once,
// and the test helpers (dragBy, scrollTo, flingTo, pullDown, pullUp) report the delegate calls in the
// order a finger would cause them. Only setContentOffset(..., animated) waits: it sets the offset at
// once and reports the end of the scrolling animation 0.3 s later on the main run loop's clock.
//
// The delegate is not owned (std::weak_ptr): hosts are shared_ptr objects (controllers, views), and
// a scroll view never keeps its host alive. Each call names the scroll view that sends it, so a host
// of several scroll views tells them apart by identity.

#include <memory>
#include <optional>

#include "platform/base/RunLoop.h"
#include "platform/ui/View.h"

namespace ui {

class ScrollView;
class RefreshHeader;
class RefreshFooter;

class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;
  virtual void scrollViewDidScroll(ScrollView&) {}
  virtual void scrollViewWillBeginDragging(ScrollView&) {}
  virtual void scrollViewDidEndDragging(ScrollView&, bool /*willDecelerate*/) {}
  virtual void scrollViewDidEndDecelerating(ScrollView&) {}
  virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
};

class ScrollView : public View {
 public:
  // How long an animated setContentOffset takes before its end is reported.
  static constexpr double kScrollAnimationDuration = 0.3;

  ScrollView() = default;
  explicit ScrollView(const Rect& frame) : View(frame) {}
  ~ScrollView() override;

  // The content offset is the bounds origin.
  Point contentOffset() const { return bounds().origin; }
  void setContentOffset(Point offset, bool animated = false);
  Size contentSize() const { return contentSize_; }
  void setContentSize(Size s);
  void setContentInset(EdgeInsets insets);

  // The offsets a drag comes to rest between: from (-left, -top) to the content's far edge.
  Point minimumContentOffset() const;
  Point maximumContentOffset() const;
  // Scrolls the least amount that shows `rect` (content coordinates).
  void scrollRectToVisible(const Rect& rect, bool animated);

  bool pagingEnabled = false;
  bool bounces = true;
  bool alwaysBounceVertical = false;
  bool alwaysBounceHorizontal = false;
  bool showsVerticalScrollIndicator = true;
  bool showsHorizontalScrollIndicator = true;
  void setShowsIndicators(bool shown) {
    showsVerticalScrollIndicator = showsHorizontalScrollIndicator = shown;
  }
  // A user can scroll only when this is set; setContentOffset works regardless.
  bool scrollEnabled = true;
  bool scrollsToTop = true;

  bool isDragging() const { return dragging_; }
  bool isDecelerating() const { return decelerating_; }
  // An animated setContentOffset has not reported its end yet.
  bool isScrollAnimating() const { return animationTimer_ != nullptr; }

  void setDelegate(std::weak_ptr<ScrollViewDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }

  // Pull controls (Refresh.h). Attaching one sets alwaysBounceVertical so that a short list can be
  // pulled; nullptr detaches.
  void setRefreshHeader(std::shared_ptr<RefreshHeader> header);
  void setRefreshFooter(std::shared_ptr<RefreshFooter> footer);
  const std::shared_ptr<RefreshHeader>& refreshHeader() const { return header_; }
  const std::shared_ptr<RefreshFooter>& refreshFooter() const { return footer_; }
  // Ends the pull-down and pull-up refreshing, whichever of them the view has.
  void endRefreshing();

  // What a finger does. All return false and do nothing when scrolling is disabled.
  //
  // dragBy moves the content offset by (dx, dy) (positive dy shows content further down) on the axes
  // that scroll, then lets go without speed: will-begin-dragging, did-scroll, did-end-dragging. Past
  // an edge it springs back (bounces) or stops at the edge (no bounce); with paging it comes to rest
  // on the nearest page. Coming to rest reports did-end-dragging(true), did-scroll and
  // did-end-decelerating. Released beyond a pull control's threshold, that control begins refreshing
  // between did-end-dragging and the spring back.
  bool dragBy(double dx, double dy);
  // A drag to `offset` (as above).
  bool scrollTo(Point offset);
  // A flick that comes to rest at `offset` (clamped; snapped to a page when paging): will-begin-
  // dragging, did-end-dragging(true), did-scroll, did-end-decelerating.
  bool flingTo(Point offset);
  // Drags past the top by the header's threshold (or 60 points without a header) and lets go.
  bool pullDown();
  // Drags past the bottom by the footer's threshold (or 60 points without a footer) and lets go.
  bool pullUp();

  // A live finger, for the desktop shell: the delegate calls of the helpers above, spread over the
  // frames of a real drag. beginLiveDrag (false when scrolling is disabled), liveDragTo for each move
  // (axes that don't scroll stay; past an edge only when bouncing), then endLiveDrag with the offset
  // the finger's speed would carry the content to: it returns where the content comes to rest
  // (clamped, paged) when it decelerates, nullopt when it is already at rest. The shell then moves it
  // with liveDecelerateTo and ends with endLiveDeceleration.
  bool beginLiveDrag();
  void liveDragTo(Point offset);
  std::optional<Point> endLiveDrag(Point projected);
  void liveDecelerateTo(Point offset);
  void endLiveDeceleration();
  bool canScrollHorizontally() const { return scrollsHorizontally(); }
  bool canScrollVertically() const { return scrollsVertically(); }

  void layoutSubviews() override;

 protected:
  // Called after every change of the content offset, before the delegate hears did-scroll; tables
  // and collections lay out their visible cells here.
  virtual void contentOffsetDidChange() {}
  // Called before a user's scroll works out its range; tables load their rows here.
  virtual void prepareContent() {}
  virtual void contentSizeDidChange();
  // The rest position for a release at `p`: clamped to the offset range and snapped to a page.
  Point restingOffset(Point p) const;
  bool scrollsHorizontally() const;
  bool scrollsVertically() const;

 private:
  void applyOffset(Point p);
  void release(bool withSpeed, Point flingTarget);
  // Ends a drag: did-end-dragging and the pull controls; true when the content will move on.
  bool endDrag(bool decelerate);
  void endAnimation();

  Size contentSize_;
  EdgeInsets contentInset_;
  std::weak_ptr<ScrollViewDelegate> delegate_;
  std::shared_ptr<RefreshHeader> header_;
  std::shared_ptr<RefreshFooter> footer_;
  base::TimerRef animationTimer_;
  bool dragging_ = false;
  bool decelerating_ = false;
};

using ScrollViewRef = std::shared_ptr<ScrollView>;

}  // namespace ui
