#pragma once
// The main run loop: posted tasks, timers and delayed calls on one thread, driven by an injectable clock.
// Other threads may only post(); everything else is main-thread only.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace base {

// Seconds since 1970. The app uses the system clock; tests use a ManualClock and advance it.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual double now() const = 0;
};

class SystemClock : public Clock {
 public:
  double now() const override;
};

class ManualClock : public Clock {
 public:
  explicit ManualClock(double start = 1'700'000'000.0) : now_(start) {}
  double now() const override { return now_; }
  void set(double t) { now_ = t; }

 private:
  double now_;
};

class RunLoop;

// A scheduled callback. Invalidating it (or letting the loop drop it) stops it; the callback itself
// should capture weak references to whatever it updates so a timer never keeps a view alive.
class Timer : public std::enable_shared_from_this<Timer> {
 public:
  void invalidate();
  bool isValid() const { return valid_; }
  double interval() const { return interval_; }
  bool repeats() const { return repeats_; }

 private:
  friend class RunLoop;
  std::function<void(Timer&)> fn_;
  double interval_ = 0;
  double fireTime_ = 0;
  bool repeats_ = false;
  bool valid_ = true;
  uint64_t seq_ = 0;
  RunLoop* loop_ = nullptr;
};
using TimerRef = std::shared_ptr<Timer>;

class RunLoop {
 public:
  explicit RunLoop(std::shared_ptr<Clock> clock);
  ~RunLoop();

  // How another thread posts into the loop without keeping it alive: a thread holding the loop itself
  // could end up destroying it, and every timer and task with it, off the loop's thread. Once the loop
  // is gone post() drops the task on the caller's thread and returns false, so a task handed here
  // should hold nothing that must die on the loop's thread.
  class Inbox {
   public:
    bool post(std::function<void()> fn);

   private:
    friend class RunLoop;
    std::mutex mutex_;
    RunLoop* loop_ = nullptr;
  };
  // Thread-safe.
  std::shared_ptr<Inbox> inbox() const { return inbox_; }

  // Keeps `object` while work for it is out on another thread (a transfer's completion and what it
  // captures). It is let go on this loop's thread: by release(), or with the loop if the work never
  // comes back. Main thread only; release() gives nullptr for an id no longer held.
  uint64_t hold(std::shared_ptr<void> object);
  std::shared_ptr<void> release(uint64_t id);
  size_t heldObjects() const { return held_.size(); }

  // The process's main loop. Tests replace it with one on a manual clock (see setMain).
  static RunLoop& main();
  static void setMain(std::shared_ptr<RunLoop> loop);
  // The main loop as a shared reference, for work on other threads that must not post into a loop a
  // test has already torn down (hold it weakly).
  static std::shared_ptr<RunLoop> mainRef();

  Clock& clock() const { return *clock_; }
  double now() const { return clock_->now(); }
  ManualClock* manualClock() const;

  // Thread-safe: runs fn on the loop's thread at the next turn.
  void post(std::function<void()> fn);
  // Calls fn once after `seconds`.
  TimerRef after(double seconds, std::function<void()> fn);
  // A timer firing every `interval` seconds (repeat) or once.
  TimerRef schedule(double interval, bool repeats, std::function<void(Timer&)> fn);

  // Runs posted tasks and due timers until nothing is ready now. Returns the number of callbacks run.
  int runUntilIdle();
  // Manual clock only: moves time forward by `seconds`, firing each due timer at its own time in order.
  void advance(double seconds);
  // Runs until pred() holds or `realSeconds` of wall time pass (waits for work posted by other threads).
  bool runUntil(const std::function<bool()>& pred, double realSeconds = 10.0);
  // The desktop loop: runs until quit(). `idle` is called whenever the loop is about to sleep.
  void run(const std::function<void()>& idle = nullptr);
  void quit();
  // Wakes run()/runUntil() (e.g. for an outside event source).
  void wakeUp();
  // Called by post() on the posting thread, after the task is queued: wakes a loop that waits on an
  // outside event source instead (the desktop window's). Thread-safe; nullptr for none.
  void setPostHook(void (*hook)());

  // Seconds until the next timer is due (or a negative value if there is none).
  double nextTimerDelay() const;
  size_t pendingTimers() const { return timers_.size(); }

 private:
  friend class Timer;
  void removeTimer(Timer* t);
  bool runOneDue(double upTo);
  int drainPosted();

  std::shared_ptr<Clock> clock_;
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> posted_;
  // Ordered by (fire time, sequence) so equal times fire in scheduling order.
  std::multimap<std::pair<double, uint64_t>, TimerRef> timers_;
  uint64_t seq_ = 0;
  std::atomic<bool> quit_{false};
  std::atomic<void (*)()> postHook_{nullptr};
  std::shared_ptr<Inbox> inbox_ = std::make_shared<Inbox>();
  std::map<uint64_t, std::shared_ptr<void>> held_;
  uint64_t heldSeq_ = 0;
};

}  // namespace base
