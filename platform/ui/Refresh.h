#pragma once
// Pull-to-refresh header and load-more footer for any scroll view. A control runs its action when a
// drag is released beyond its threshold (ScrollView::pullDown / pullUp, or the control's own
// pullDown / pullUp) or when beginRefreshing() is called, and stays refreshing until endRefreshing().
// The controls leave the scroll view's insets alone: the screens end them at once.
//
// Beside the text a control shows an arrow towards the pull, which turns round while the release text
// shows, and a spinner while it refreshes. A footer told there is no more data says so while it rests,
// until it is told otherwise or the header refreshes; a pull still asks again, since the list may have
// grown since.

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/ScrollView.h"

namespace ui {

enum class RefreshState { Idle, Pulling, Refreshing };

class RefreshControl : public View {
 public:
  using Action = std::function<void()>;
  explicit RefreshControl(Action action);
  ~RefreshControl() override;

  void setAction(Action a) { action_ = std::move(a); }
  // Runs the action once and stays refreshing; does nothing while already refreshing.
  void beginRefreshing();
  void endRefreshing();
  bool isRefreshing() const { return state_ == RefreshState::Refreshing; }
  RefreshState state() const { return state_; }
  // How far past the edge a pull has to go; also the control's height.
  virtual double threshold() const = 0;

  // The scroll view this control is attached to (nullptr when detached).
  ScrollView* scrollView() const { return scrollView_; }
  Label& stateLabel() const { return *label_; }
  View& arrow() const { return *arrow_; }
  View& spinner() const { return *spinner_; }

  // Positions the control at its edge of the scroll view's content.
  virtual void place() = 0;
  // Shows the pulling state while a drag is past the threshold (visual only).
  void setPulling(bool pulling);

 protected:
  virtual std::string textFor(RefreshState s) const = 0;
  void setState(RefreshState s);
  // Lays out the label, the arrow and the spinner in the control's bounds.
  void placeParts();
  // The arrow's direction when idle: down for a header, up for a footer.
  virtual bool arrowPointsDown() const = 0;
  bool noMoreData_ = false;

 private:
  friend class ScrollView;
  Action action_;
  RefreshState state_ = RefreshState::Idle;
  ScrollView* scrollView_ = nullptr;
  std::shared_ptr<Label> label_;
  std::shared_ptr<View> arrow_;
  std::shared_ptr<View> spinner_;
};

class RefreshHeader : public RefreshControl {
 public:
  static constexpr double kHeight = 54;
  using RefreshControl::RefreshControl;
  // A header with `action`, attached to `sv`.
  static std::shared_ptr<RefreshHeader> attach(ScrollView& sv, Action action);
  double threshold() const override { return kHeight; }
  void place() override;
  // What a user's pull does: the scroll view's pullDown, or beginRefreshing when detached.
  bool pullDown();

 protected:
  std::string textFor(RefreshState s) const override;
  bool arrowPointsDown() const override { return true; }
};

class RefreshFooter : public RefreshControl {
 public:
  static constexpr double kHeight = 44;
  using RefreshControl::RefreshControl;
  static std::shared_ptr<RefreshFooter> attach(ScrollView& sv, Action action);
  double threshold() const override { return kHeight; }
  void place() override;
  bool pullUp();
  // The last page came back empty: the footer says so while it rests (until set back, which the
  // header's next refresh does). Pulls still run the action.
  void setNoMoreData(bool noMore);
  bool isNoMoreData() const { return noMoreData_; }

 protected:
  std::string textFor(RefreshState s) const override;
  bool arrowPointsDown() const override { return false; }
};

}  // namespace ui
