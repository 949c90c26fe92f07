/*
 * A thread pool that grows up to maxThreads_ on demand; post and run share the queue, idle_ and
 * stop_ under mutex_.
 */
#include "platform/base/Workers.h"

namespace base {

Workers::~Workers() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  cv_.notify_all();
  for (auto& t : threads_) {
    if (t.joinable()) t.join();
  }
}

void Workers::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    // A new thread starts only when no thread is waiting for work.
    if (threads_.size() < maxThreads_ && idle_ == 0) threads_.emplace_back([this] { run(); });
  }
  cv_.notify_one();
}

void Workers::run() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      ++idle_;
      cv_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
      --idle_;
      // stop_ wins over queued jobs: those are dropped, not run.
      if (stop_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

}  // namespace base
