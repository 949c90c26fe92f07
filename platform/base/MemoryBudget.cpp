/*
 * Counts bytes taken against a fixed limit under one mutex; give and close wake any take waiting
 * on the condition variable.
 */
#include "platform/base/MemoryBudget.h"

#include <algorithm>

namespace base {

size_t MemoryBudget::inUse() const {
  std::lock_guard lock(mutex_);
  return used_;
}

size_t MemoryBudget::peak() const {
  std::lock_guard lock(mutex_);
  return peak_;
}

bool MemoryBudget::tryTake(size_t bytes) {
  std::lock_guard lock(mutex_);
  // Written as bytes > limit_ - used_ so a huge request cannot overflow; used_ never exceeds
  // limit_.
  if (bytes > limit_ - used_) return false;
  used_ += bytes;
  peak_ = std::max(peak_, used_);
  return true;
}

bool MemoryBudget::take(size_t bytes) {
  // Such a request could never fit, so it fails before waiting.
  if (bytes > limit_) return false;
  std::unique_lock lock(mutex_);
  ++waiting_;
  freed_.wait(lock, [&] { return closed_ || bytes <= limit_ - used_; });
  --waiting_;
  if (closed_) return false;
  used_ += bytes;
  peak_ = std::max(peak_, used_);
  return true;
}

void MemoryBudget::give(size_t bytes) {
  {
    std::lock_guard lock(mutex_);
    // Takes back at most what is in use, so an extra give leaves zero instead of wrapping.
    used_ -= std::min(bytes, used_);
  }
  freed_.notify_all();
}

void MemoryBudget::close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  freed_.notify_all();
}

bool MemoryBudget::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

size_t MemoryBudget::waiting() const {
  std::lock_guard lock(mutex_);
  return waiting_;
}

}  // namespace base
