#pragma once
// The "取消" / "确定" bar over the keyboard of a text view (its input accessory view).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/View.h"

namespace velmor {

// A bar of items from left to right: plain titled buttons, and flexible spaces that share the width
// the buttons leave.
class KeyboardToolbar : public ui::View {
 public:
  struct Item {
    bool flexibleSpace = false;
    std::shared_ptr<ui::Button> button;  // nullptr for a space
  };
  using ui::View::View;

  void setItems(std::vector<Item> items);
  const std::vector<Item>& items() const { return items_; }
  void layoutSubviews() override;

 private:
  std::vector<Item> items_;
};

class keyboardTools {
 public:
  static constexpr double kHeight = 50;

  // As wide as the screen and 50 high: "取消" (cancel), two flexible spaces, "确定" (enter).
  static std::shared_ptr<KeyboardToolbar> initKeyboardTollsTarger(std::function<void()> enterAction,
                                                                  std::function<void()> cancelAction);
  // The same with a target and its member actions; the bar does not keep the target alive.
  template <class T>
  static std::shared_ptr<KeyboardToolbar> initKeyboardTollsTarger(const std::shared_ptr<T>& targer,
                                                                  void (T::*enterAction)(),
                                                                  void (T::*cancelAction)()) {
    std::weak_ptr<T> weak = targer;
    auto call = [weak](void (T::*action)()) {
      return [weak, action] {
        if (auto t = weak.lock()) ((*t).*action)();
      };
    };
    return initKeyboardTollsTarger(call(enterAction), call(cancelAction));
  }
};

}  // namespace velmor
