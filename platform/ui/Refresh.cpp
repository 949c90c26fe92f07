/*
 * Header and footer share RefreshControl, which builds a label, an arrow and a spinner. Its
 * setState turns each RefreshState into text, spinner animation and arrow direction. The
 * subclasses supply the text, the idle arrow direction and their place at the top or bottom of the
 * scroll view's content. beginRefreshing switches to Refreshing before it runs the action. A
 * header's refresh also clears the attached footer's no-more-data flag.
 */
#include "platform/ui/Refresh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/graphics/DrawContext.h"
#include "platform/ui/ActivityIndicator.h"

namespace ui {

namespace {

const Color kInk = Color::rgb(98, 98, 98);
// Seconds the arrow takes to turn round between the resting and pulling states.
constexpr double kArrowTurn = 0.2;

// A plain arrow pointing down, drawn by the view itself; turned by its transform.
class RefreshArrow : public View {
 public:
  bool drawsContent() const override { return true; }
  void drawRect(gfx::DrawContext& c, const Rect&) override {
    const Rect b = bounds();
    // With the 14 by 22 bounds set in placeParts, head is min(6, 7) = 6, so each head stroke runs
    // 6 points sideways and 6 up from the tip.
    const double cx = b.midX(), top = b.y() + 2, bottom = b.maxY() - 2, head = std::min(6.0, b.width() / 2);
    c.strokeLine({cx, top}, {cx, bottom}, kInk, 1.6);
    c.strokeLine({cx - head, bottom - head}, {cx, bottom}, kInk, 1.6);
    c.strokeLine({cx + head, bottom - head}, {cx, bottom}, kInk, 1.6);
  }
};

}  // namespace

RefreshControl::RefreshControl(Action action) : action_(std::move(action)) {
  label_ = std::make_shared<Label>();
  label_->setTextAlignment(TextAlignment::Center);
  label_->setFont(text::Font::systemFont(13));
  label_->setTextColor(kInk);
  addSubview(label_);
  arrow_ = std::make_shared<RefreshArrow>();
  arrow_->setAccessibilityIdentifier("refreshArrow");
  addSubview(arrow_);
  auto spinner = std::make_shared<ActivityIndicator>(ActivityIndicatorStyle::Gray);
  spinner->setAccessibilityIdentifier("refreshSpinner");
  spinner_ = spinner;
  addSubview(spinner_);
}

RefreshControl::~RefreshControl() = default;

void RefreshControl::setState(RefreshState s) {
  const RefreshState old = state_;
  state_ = s;
  label_->setText(textFor(s));
  // The constructor always stores an ActivityIndicator in spinner_, so this cast matches the
  // object.
  auto* spinner = static_cast<ActivityIndicator*>(spinner_.get());
  if (s == RefreshState::Refreshing) {
    spinner->startAnimating();
  } else {
    spinner->stopAnimating();
  }
  // The arrow is hidden while refreshing, and also on a resting control whose no-more-data flag is
  // set.
  arrow_->setHidden(s == RefreshState::Refreshing || (noMoreData_ && s == RefreshState::Idle));
  // The arrow points along the pull, and turns round while a release would start the refresh.
  const bool down = arrowPointsDown() != (s == RefreshState::Pulling);
  // A header, down when idle, is rotated by pi while Pulling; a footer, up when idle, is rotated
  // while idle and turns back down while Pulling.
  const auto turn = down ? AffineTransform::identity() : AffineTransform::rotation(std::numbers::pi);
  if (!(arrow_->transform() == turn)) {
    // Leaving Refreshing snaps the arrow to its new direction (duration 0); other changes turn it
    // over kArrowTurn. The comparison above skips the animation when the transform would not
    // change.
    View::animate(old == RefreshState::Refreshing ? 0 : kArrowTurn, [&] { arrow_->setTransform(turn); });
  }
  placeParts();
}

void RefreshControl::placeParts() {
  const Rect b = bounds();
  label_->setFrame(b);
  const double textWidth = text::measureWidth(label_->text(), label_->font());
  // Example: bounds 320 wide and text 60 wide give x = 160 - 30 - 30 = 100, so the arrow's centre
  // is at 107 and the 20-point spinner frame starts at 97, putting both centres at the same spot
  // left of the text.
  const double x = b.midX() - textWidth / 2 - 30;
  // A frame with a transform only moves the centre, so the arrow keeps its size while turned.
  arrow_->setBounds(Rect(0, 0, 14, 22));
  arrow_->setCenter({x + 7, b.midY()});
  spinner_->setFrame(Rect(x - 3, b.midY() - 10, 20, 20));
}

void RefreshControl::setPulling(bool pulling) {
  if (state_ == RefreshState::Refreshing) return;
  const RefreshState s = pulling ? RefreshState::Pulling : RefreshState::Idle;
  // An empty label means setState has never run, so the first call sets the text even when the
  // state is unchanged.
  if (s != state_ || label_->text().empty()) setState(s);
}

void RefreshControl::beginRefreshing() {
  if (state_ == RefreshState::Refreshing) return;
  // Holds a strong reference so the control outlives this call even if the action removes it from
  // its scroll view.
  auto keep = weak_from_this().lock();  // the action may detach the control
  // A refresh from the top starts the list again: the footer may ask for more once more.
  if (dynamic_cast<RefreshHeader*>(this) && scrollView_ && scrollView_->refreshFooter())
    scrollView_->refreshFooter()->setNoMoreData(false);
  // The state is Refreshing before the action runs, so a nested beginRefreshing from the action
  // returns early and the action may call endRefreshing at once.
  setState(RefreshState::Refreshing);
  if (action_) {
    // Calling a copy keeps the running function alive if it calls setAction.
    auto action = action_;  // the action may replace itself
    action();
  }
}

void RefreshControl::endRefreshing() {
  if (state_ != RefreshState::Idle) setState(RefreshState::Idle);
}

std::shared_ptr<RefreshHeader> RefreshHeader::attach(ScrollView& sv, Action action) {
  auto h = std::make_shared<RefreshHeader>(std::move(action));
  // setRefreshHeader sets the back pointer and calls place, so the header shows its idle text
  // straight away.
  sv.setRefreshHeader(h);
  return h;
}

void RefreshHeader::place() {
  if (!scrollView()) return;
  // The header sits just above the content, from y -54 to 0, as wide as the scroll view.
  setFrame(Rect(0, -kHeight, scrollView()->bounds().width(), kHeight));
  // The first placement has no text yet, so setState fills it and lays out the parts; later
  // placements only lay out.
  if (stateLabel().text().empty())
    setState(state());
  else
    placeParts();
}

bool RefreshHeader::pullDown() {
  if (scrollView()) return scrollView()->pullDown();
  beginRefreshing();
  return true;
}

std::string RefreshHeader::textFor(RefreshState s) const {
  switch (s) {
    case RefreshState::Idle:
      return "下拉刷新";
    case RefreshState::Pulling:
      return "松开刷新";
    case RefreshState::Refreshing:
      return "正在刷新…";
  }
  return "";
}

std::shared_ptr<RefreshFooter> RefreshFooter::attach(ScrollView& sv, Action action) {
  auto f = std::make_shared<RefreshFooter>(std::move(action));
  sv.setRefreshFooter(f);
  return f;
}

void RefreshFooter::place() {
  if (!scrollView()) return;
  setFrame(
      Rect(0, std::max(0.0, scrollView()->contentSize().height), scrollView()->bounds().width(), kHeight));
  if (stateLabel().text().empty())
    setState(state());
  else
    placeParts();
}

bool RefreshFooter::pullUp() {
  if (scrollView()) return scrollView()->pullUp();
  beginRefreshing();
  return true;
}

void RefreshFooter::setNoMoreData(bool noMore) {
  if (noMore == noMoreData_) return;
  noMoreData_ = noMore;
  // Re-entering the same state refreshes the label text and the arrow's visibility for the new
  // flag.
  setState(state());
}

std::string RefreshFooter::textFor(RefreshState s) const {
  // The flag changes only the resting text; the pulling and refreshing texts stay as usual.
  if (noMoreData_ && s == RefreshState::Idle) return "没有更多了";
  switch (s) {
    case RefreshState::Idle:
      return "上拉加载更多";
    case RefreshState::Pulling:
      return "松开加载更多";
    case RefreshState::Refreshing:
      return "正在加载…";
  }
  return "";
}

}  // namespace ui
