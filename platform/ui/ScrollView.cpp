/*
 * Scrolls by moving the bounds origin, and the offset changes here go through applyOffset, which
 * calls the subclass hook and the delegate. dragBy, scrollTo and flingTo each run a whole drag and
 * release in one call. beginLiveDrag, liveDragTo, endLiveDrag, liveDecelerateTo and
 * endLiveDeceleration split that gesture so the caller animates the deceleration. At release
 * endDrag starts an attached header or footer pulled past its threshold, and the offset then
 * settles at its resting value. The controls hold raw back pointers to this view, set on attach
 * and cleared on detach and destruction.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Refresh.h"

namespace ui {

namespace {
// Pull distance that pullDown and pullUp use when no control is attached.
constexpr double kPullWithoutControl = 60;

double clampTo(double v, double lo, double hi) {
  return std::max(lo, std::min(v, hi));
}
}  // namespace

ScrollView::~ScrollView() {
  if (animationTimer_) animationTimer_->invalidate();
  // The controls may outlive this view, so their raw back pointers are cleared.
  if (header_) header_->scrollView_ = nullptr;
  if (footer_) footer_->scrollView_ = nullptr;
}

void ScrollView::applyOffset(Point p) {
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
  // An unchanged offset sends no scrollViewDidScroll.
  if (p == contentOffset()) return;
  // Keeps this view alive while the hook and the delegate run.
  auto keep = weak_from_this().lock();
  Rect b = bounds();
  b.origin = p;
  setBounds(b);
  contentOffsetDidChange();
  if (auto d = delegate()) d->scrollViewDidScroll(*this);
}

void ScrollView::setContentOffset(Point offset, bool animated) {
  if (animationTimer_) {
    // A new scroll replaces one in flight, whose end is then never reported.
    animationTimer_->invalidate();
    animationTimer_.reset();
  }
  if (!animated || offset == contentOffset()) {
    applyOffset(offset);
    return;
  }
  // The offset is the model's at once; the picture slides there over the animation.
  const double now = base::RunLoop::main().now();
  // Captured before the jump so the animation starts from what is on screen.
  const Presentation from = presentation(now);
  applyOffset(offset);
  addPresentationAnimation(from, kScrollAnimationDuration);
  std::weak_ptr<View> weak = weak_from_this();
  animationTimer_ = base::RunLoop::main().after(kScrollAnimationDuration, [weak] {
    // Through the weak pointer, no end is reported when the view is gone before the timer fires.
    if (auto v = weak.lock()) static_cast<ScrollView*>(v.get())->endAnimation();
  });
}

void ScrollView::endAnimation() {
  animationTimer_.reset();
  if (auto d = delegate()) d->scrollViewDidEndScrollingAnimation(*this);
}

void ScrollView::setContentSize(Size s) {
  if (!std::isfinite(s.width) || !std::isfinite(s.height)) return;
  // Negative sizes become 0, and an unchanged size causes no re-placing.
  s.width = std::max(0.0, s.width);
  s.height = std::max(0.0, s.height);
  if (s == contentSize_) return;
  contentSize_ = s;
  contentSizeDidChange();
}

void ScrollView::contentSizeDidChange() {
  // The footer sits at the content's bottom edge, so it moves with the height.
  if (footer_) footer_->place();
}

void ScrollView::setContentInset(EdgeInsets insets) {
  contentInset_ = insets;
}

Point ScrollView::minimumContentOffset() const {
  return {-contentInset_.left, -contentInset_.top};
}

Point ScrollView::maximumContentOffset() const {
  // Example: content height 1000, bounds height 500 and insets top 20, bottom 30 give y from -20
  // to 530. With content height 300 the maximum would be -170, so it stays at -20.
  Point lo = minimumContentOffset();
  Size b = bounds().size;
  return {std::max(lo.x, contentSize_.width + contentInset_.right - b.width),
          std::max(lo.y, contentSize_.height + contentInset_.bottom - b.height)};
}

bool ScrollView::scrollsHorizontally() const {
  return alwaysBounceHorizontal ||
         contentSize_.width + contentInset_.left + contentInset_.right > bounds().width();
}

bool ScrollView::scrollsVertically() const {
  return alwaysBounceVertical ||
         contentSize_.height + contentInset_.top + contentInset_.bottom > bounds().height();
}

Point ScrollView::restingOffset(Point p) const {
  Point lo = minimumContentOffset(), hi = maximumContentOffset();
  if (pagingEnabled) {
    Size page = bounds().size;
    // Example: page height 500 and y 760 give round(1.52) = 2, so 1000, which the clamp below then
    // limits to the maximum.
    if (page.width > 0) p.x = std::round(p.x / page.width) * page.width;
    if (page.height > 0) p.y = std::round(p.y / page.height) * page.height;
  }
  return {clampTo(p.x, lo.x, hi.x), clampTo(p.y, lo.y, hi.y)};
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
  prepareContent();
  Rect visible = bounds();
  Point target = visible.origin;
  // Scrolls the least distance: the far edge is brought in first, then the near edge wins when the
  // rect is larger than the view.
  if (rect.maxX() > visible.maxX()) target.x = rect.maxX() - visible.width();
  if (rect.minX() < target.x) target.x = rect.minX();
  if (rect.maxY() > visible.maxY()) target.y = rect.maxY() - visible.height();
  if (rect.minY() < target.y) target.y = rect.minY();
  Point lo = minimumContentOffset(), hi = maximumContentOffset();
  target = {clampTo(target.x, lo.x, hi.x), clampTo(target.y, lo.y, hi.y)};
  setContentOffset(target, animated);
}

bool ScrollView::dragBy(double dx, double dy) {
  if (!scrollEnabled) return false;
  if (!std::isfinite(dx) || !std::isfinite(dy)) return false;
  auto keep = weak_from_this().lock();
  prepareContent();
  if (animationTimer_) {
    animationTimer_->invalidate();
    animationTimer_.reset();
  }
  Point p = contentOffset();
  // An axis that does not scroll ignores its delta.
  if (scrollsHorizontally()) p.x += dx;
  if (scrollsVertically()) p.y += dy;
  if (!bounces) {
    Point lo = minimumContentOffset(), hi = maximumContentOffset();
    // The range is widened to include the current offset, so an offset already outside it is not
    // pulled back by this clamp.
    p = {clampTo(p.x, std::min(lo.x, contentOffset().x), std::max(hi.x, contentOffset().x)),
         clampTo(p.y, std::min(lo.y, contentOffset().y), std::max(hi.y, contentOffset().y))};
  }
  dragging_ = true;
  // Every call reports a new drag, since each dragBy is a whole gesture.
  if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
  applyOffset(p);
  if (header_) header_->setPulling(contentOffset().y <= minimumContentOffset().y - header_->threshold());
  if (footer_) footer_->setPulling(contentOffset().y >= maximumContentOffset().y + footer_->threshold());
  // The gesture ends and settles right after the move.
  release(false, {});
  return true;
}

bool ScrollView::scrollTo(Point offset) {
  Point c = contentOffset();
  return dragBy(offset.x - c.x, offset.y - c.y);
}

bool ScrollView::flingTo(Point offset) {
  if (!scrollEnabled) return false;
  if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) return false;
  auto keep = weak_from_this().lock();
  prepareContent();
  if (animationTimer_) {
    animationTimer_->invalidate();
    animationTimer_.reset();
  }
  Point c = contentOffset();
  if (!scrollsHorizontally()) offset.x = c.x;
  if (!scrollsVertically()) offset.y = c.y;
  dragging_ = true;
  if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
  release(true, offset);
  return true;
}

void ScrollView::release(bool withSpeed, Point flingTarget) {
  Point at = contentOffset();
  // Deceleration is reported for any fling, or when the offset must still move to reach a rest.
  bool decelerate = withSpeed || restingOffset(at) != at;
  // Without deceleration the offset is already at rest, so no scrollViewDidEndDecelerating
  // follows.
  if (!endDrag(decelerate)) return;
  decelerating_ = true;
  // A fling rests at the paged and clamped target; otherwise the offset goes to its nearest
  // resting value.
  applyOffset(restingOffset(withSpeed ? flingTarget : contentOffset()));
  decelerating_ = false;
  if (auto d = delegate()) d->scrollViewDidEndDecelerating(*this);
}

bool ScrollView::endDrag(bool decelerate) {
  // Read before any spring back, so a pull is judged where the finger let go.
  Point at = contentOffset();
  dragging_ = false;
  if (auto d = delegate()) d->scrollViewDidEndDragging(*this, decelerate);

  // A pull control past its threshold starts before the content springs back.
  auto header = header_;
  // Local copies keep both controls alive if an action detaches them.
  auto footer = footer_;
  bool pulledHeader = header && !header->isHidden() && !header->isRefreshing() &&
                      at.y <= minimumContentOffset().y - header->threshold();
  // The header wins, so one release starts at most one control; hidden and already refreshing
  // controls are skipped.
  bool pulledFooter = !pulledHeader && footer && !footer->isHidden() && !footer->isRefreshing() &&
                      at.y >= maximumContentOffset().y + footer->threshold();
  if (header) header->setPulling(false);
  // Pulling is reset first, so the Refreshing set by beginRefreshing is the last state shown.
  if (footer) footer->setPulling(false);
  if (pulledHeader) header->beginRefreshing();
  if (pulledFooter) footer->beginRefreshing();
  return decelerate;
}

bool ScrollView::beginLiveDrag() {
  if (!scrollEnabled) return false;
  auto keep = weak_from_this().lock();
  prepareContent();
  if (animationTimer_) {
    animationTimer_->invalidate();
    animationTimer_.reset();
  }
  // A new finger ends a deceleration the caller may still be running, so later liveDecelerateTo
  // calls do nothing.
  decelerating_ = false;
  dragging_ = true;
  if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
  return true;
}

void ScrollView::liveDragTo(Point p) {
  if (!dragging_ || !std::isfinite(p.x) || !std::isfinite(p.y)) return;
  auto keep = weak_from_this().lock();
  Point c = contentOffset();
  if (!scrollsHorizontally()) p.x = c.x;
  if (!scrollsVertically()) p.y = c.y;
  if (!bounces) {
    Point lo = minimumContentOffset(), hi = maximumContentOffset();
    // Unlike dragBy, this clamp does not widen to the current offset; max(lo, hi) keeps the range
    // valid.
    p = {clampTo(p.x, lo.x, std::max(lo.x, hi.x)), clampTo(p.y, lo.y, std::max(lo.y, hi.y))};
  }
  applyOffset(p);
  if (header_) header_->setPulling(contentOffset().y <= minimumContentOffset().y - header_->threshold());
  if (footer_) footer_->setPulling(contentOffset().y >= maximumContentOffset().y + footer_->threshold());
}

std::optional<Point> ScrollView::endLiveDrag(Point projected) {
  if (!dragging_) return std::nullopt;
  auto keep = weak_from_this().lock();
  // A non-finite projection settles at the current offset instead.
  if (!std::isfinite(projected.x) || !std::isfinite(projected.y)) projected = contentOffset();
  Point rest = restingOffset(projected);
  bool decelerate = rest != contentOffset();
  if (!endDrag(decelerate)) return std::nullopt;
  decelerating_ = true;
  // The caller animates towards the rest with liveDecelerateTo and finishes with
  // endLiveDeceleration.
  return rest;
}

void ScrollView::liveDecelerateTo(Point offset) {
  if (decelerating_) applyOffset(offset);
}

void ScrollView::endLiveDeceleration() {
  if (!decelerating_) return;
  auto keep = weak_from_this().lock();
  decelerating_ = false;
  if (auto d = delegate()) d->scrollViewDidEndDecelerating(*this);
}

bool ScrollView::pullDown() {
  prepareContent();
  double t = header_ ? header_->threshold() : kPullWithoutControl;
  // Example: minimum y -20 and header threshold 54 drag to -74, exactly at the threshold, so the
  // release inside dragBy starts the header.
  return dragBy(0, minimumContentOffset().y - t - contentOffset().y);
}

bool ScrollView::pullUp() {
  prepareContent();
  double t = footer_ ? footer_->threshold() : kPullWithoutControl;
  // Drags the bottom edge past the maximum offset by the footer's threshold, or by 60 without a
  // footer.
  return dragBy(0, maximumContentOffset().y + t - contentOffset().y);
}

void ScrollView::setRefreshHeader(std::shared_ptr<RefreshHeader> header) {
  if (header_ == header) return;
  if (header_) {
    header_->scrollView_ = nullptr;
    header_->removeFromSuperview();
  }
  header_ = std::move(header);
  if (!header_) return;
  // A header taken from another scroll view is detached there first, which also removes it from
  // that view.
  if (header_->scrollView_ && header_->scrollView_ != this) header_->scrollView_->setRefreshHeader(nullptr);
  header_->scrollView_ = this;
  // Forced on so a pull works even when the content is shorter than the view.
  alwaysBounceVertical = true;
  // Index 0 places the control behind the content.
  insertSubview(header_, 0);
  header_->place();
}

void ScrollView::setRefreshFooter(std::shared_ptr<RefreshFooter> footer) {
  if (footer_ == footer) return;
  if (footer_) {
    footer_->scrollView_ = nullptr;
    footer_->removeFromSuperview();
  }
  footer_ = std::move(footer);
  if (!footer_) return;
  if (footer_->scrollView_ && footer_->scrollView_ != this) footer_->scrollView_->setRefreshFooter(nullptr);
  footer_->scrollView_ = this;
  alwaysBounceVertical = true;
  insertSubview(footer_, 0);
  footer_->place();
}

void ScrollView::layoutSubviews() {
  // Re-places both controls so they follow width and content-size changes.
  if (header_) header_->place();
  if (footer_) footer_->place();
}

void ScrollView::endRefreshing() {
  if (header_) header_->endRefreshing();
  if (footer_) footer_->endRefreshing();
}

}  // namespace ui
