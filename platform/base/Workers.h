#pragma once
// Background threads that run posted jobs: with a few, a slow job holds up one thread, never the jobs
// behind it; with one, jobs run in the order they were posted. Threads are started as jobs need them
// (another only when every one there is busy). Going away, it stops taking jobs from the queue and
// waits for the ones running to finish.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace base {

class Workers {
 public:
  explicit Workers(size_t threads) : maxThreads_(threads) {}
  ~Workers();
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  void post(std::function<void()> job);

 private:
  void run();

  const size_t maxThreads_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> jobs_;
  bool stop_ = false;
  size_t idle_ = 0;
  std::vector<std::thread> threads_;
};

}  // namespace base
