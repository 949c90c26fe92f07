#pragma once
// Two placeholder views: "no network" with a retry button, and "no search result".

#include <memory>

#include "platform/ui/Control.h"

namespace velmor {

class notNetWorkingDelegate {
 public:
  virtual ~notNetWorkingDelegate() = default;
  // Optional: a delegate that does not override it hears nothing.
  virtual void againLoadData() {}
};

class notNetWorkingView : public ui::View {
 public:
  explicit notNetWorkingView(const gfx::Rect& frame);
  void againLoadButtonAction();

  std::weak_ptr<ui::Button> notNetWorkingButton;
  std::weak_ptr<notNetWorkingDelegate> delegate;
};

class notNetWorkingLoadClass {
 public:
  // A hidden no-network view over the whole screen in `view`, with `target` as its delegate.
  static std::shared_ptr<notNetWorkingView> getNotNetWorkingTarger(
      const std::shared_ptr<notNetWorkingDelegate>& target, ui::View& view);
  // A hidden grey "无搜索结果" label of `frame` in `view`.
  static std::shared_ptr<ui::Label> getNotSearchResultView(ui::View& view, const gfx::Rect& frame);
};

}  // namespace velmor
