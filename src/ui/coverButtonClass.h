#pragma once
// The dimming cover laid over a whole screen behind a panel or sheet; a tap on it closes them.

#include <functional>
#include <memory>

#include "platform/graphics/Geometry.h"
#include "platform/ui/Control.h"

namespace velmor {

class coverButtonClass {
 public:
  // A plain button of `frame`, black at alpha 0.5, that runs `action` on touch-up-inside.
  static std::shared_ptr<ui::Button> buttonCreateFrame(const gfx::Rect& frame, std::function<void()> action);

  // The same with a target and its member action; the button does not keep the target alive.
  template <class T>
  static std::shared_ptr<ui::Button> buttonCreateFrame(const gfx::Rect& frame,
                                                       const std::shared_ptr<T>& target,
                                                       void (T::*action)()) {
    std::weak_ptr<T> weak = target;
    return buttonCreateFrame(frame, [weak, action] {
      if (auto t = weak.lock()) ((*t).*action)();
    });
  }
};

}  // namespace velmor
