#pragma once
// A view or controller's own shared pointer, typed as the class that asks: `sharedSelf(this)` for a
// strong one (kept alive for the call), `weakSelf(this)` for the one a callback captures.

#include <memory>

namespace velmor {

template <class T>
std::shared_ptr<T> sharedSelf(T* self) {
  return std::static_pointer_cast<T>(self->shared_from_this());
}

template <class T>
std::weak_ptr<T> weakSelf(T* self) {
  return sharedSelf(self);
}

}  // namespace velmor
