#include "platform/ui/Refresh.h"

#include <algorithm>

namespace ui {

RefreshControl::RefreshControl(Action action) : action_(std::move(action)) {
  label_ = std::make_shared<Label>();
  label_->setTextAlignment(TextAlignment::Center);
  label_->setFont(text::Font::systemFont(13));
  label_->setTextColor(Color::rgb(98, 98, 98));
  addSubview(label_);
}

RefreshControl::~RefreshControl() = default;

void RefreshControl::setState(RefreshState s) {
  state_ = s;
  label_->setText(textFor(s));
}

void RefreshControl::setPulling(bool pulling) {
  if (state_ == RefreshState::Refreshing) return;
  setState(pulling ? RefreshState::Pulling : RefreshState::Idle);
}

void RefreshControl::beginRefreshing() {
  if (state_ == RefreshState::Refreshing) return;
  auto keep = weak_from_this().lock();  // the action may detach the control
  setState(RefreshState::Refreshing);
  if (action_) {
    auto action = action_;  // the action may replace itself
    action();
  }
}

void RefreshControl::endRefreshing() {
  if (state_ != RefreshState::Idle) setState(RefreshState::Idle);
}

std::shared_ptr<RefreshHeader> RefreshHeader::attach(ScrollView& sv, Action action) {
  auto h = std::make_shared<RefreshHeader>(std::move(action));
  sv.setRefreshHeader(h);
  return h;
}

void RefreshHeader::place() {
  if (!scrollView()) return;
  setFrame(Rect(0, -kHeight, scrollView()->bounds().width(), kHeight));
  stateLabel().setFrame(bounds());
  if (stateLabel().text().empty()) setState(state());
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
  stateLabel().setFrame(bounds());
  if (stateLabel().text().empty()) setState(state());
}

bool RefreshFooter::pullUp() {
  if (scrollView()) return scrollView()->pullUp();
  beginRefreshing();
  return true;
}

std::string RefreshFooter::textFor(RefreshState s) const {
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
