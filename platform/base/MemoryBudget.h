#pragma once
// A number of bytes that several pieces of work on any threads share: each takes what it will hold
// before it allocates and gives it back when done, so that all of them together stay within the budget
// however many run at once. Thread-safe.

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace base {

class MemoryBudget {
 public:
  explicit MemoryBudget(size_t bytes) : limit_(bytes) {}
  MemoryBudget(const MemoryBudget&) = delete;
  MemoryBudget& operator=(const MemoryBudget&) = delete;

  size_t limit() const { return limit_; }
  size_t inUse() const;
  // The most that was ever taken at once.
  size_t peak() const;

  // Takes `bytes` when that many are free now; false (nothing taken) otherwise.
  bool tryTake(size_t bytes);
  // Takes `bytes`, waiting while others hold too much of the budget for them; false at once (nothing
  // taken) when `bytes` alone is more than the whole budget, and false (nothing taken) once the budget
  // is closed, whether it was waiting then or not.
  bool take(size_t bytes);
  void give(size_t bytes);

  // For an owner that is going: every take waiting now or later gives up at once, so that the work
  // behind it can end. What is held is still given back as before.
  void close();
  bool closed() const;
  // Takes waiting now (a test waits for one).
  size_t waiting() const;

  // Bytes taken for a scope: given back when it ends.
  class Hold {
   public:
    Hold() = default;
    Hold(MemoryBudget* budget, size_t bytes) : budget_(budget), bytes_(bytes) {}
    Hold(Hold&& o) noexcept : budget_(o.budget_), bytes_(o.bytes_) { o.budget_ = nullptr; }
    Hold& operator=(Hold&& o) noexcept {
      if (this != &o) {
        release();
        budget_ = o.budget_;
        bytes_ = o.bytes_;
        o.budget_ = nullptr;
      }
      return *this;
    }
    ~Hold() { release(); }
    void release() {
      if (budget_) budget_->give(bytes_);
      budget_ = nullptr;
    }

   private:
    MemoryBudget* budget_ = nullptr;
    size_t bytes_ = 0;
  };

 private:
  const size_t limit_;
  mutable std::mutex mutex_;
  std::condition_variable freed_;
  size_t used_ = 0;
  size_t peak_ = 0;
  size_t waiting_ = 0;
  bool closed_ = false;
};

}  // namespace base
