/*
 * Runs posted functions and timers on the loop's thread: other threads post directly or through
 * the shared Inbox, drainPosted runs what has gathered in order, and runOneDue fires the earliest
 * timer, keyed by fire time then creation sequence so equal times fire in schedule order.
 * runUntilIdle alternates the two until a pass does nothing; run, runUntil and advance build on
 * it, advance stepping a ManualClock from timer to timer. hold and release keep objects alive
 * until released or the loop is destroyed.
 */
#include "platform/base/RunLoop.h"

#include <chrono>
#include <thread>

namespace base {

double SystemClock::now() const {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

namespace {
std::shared_ptr<RunLoop>& mainSlot() {
  static std::shared_ptr<RunLoop> loop;
  return loop;
}
}  // namespace

RunLoop::RunLoop(std::shared_ptr<Clock> clock) : clock_(std::move(clock)) {
  // The inbox points back here until the destructor clears it under the inbox mutex, so a post
  // through it reaches a live loop or is dropped.
  inbox_->loop_ = this;
}

RunLoop::~RunLoop() {
  {
    // From here on other threads' posts are dropped on their side.
    std::lock_guard lock(inbox_->mutex_);
    inbox_->loop_ = nullptr;
  }
  // What work still out was holding goes now, on this thread, while the loop's members still stand.
  while (!held_.empty()) {
    // Moved out first so objects whose destruction holds more work fill a fresh held_; the loop
    // repeats until nothing comes back.
    auto held = std::move(held_);
    held_.clear();
    held.clear();
  }
  // Surviving timers forget the loop, so a later invalidate does not reach it.
  for (auto& [key, t] : timers_) t->loop_ = nullptr;
}

bool RunLoop::Inbox::post(std::function<void()> fn) {
  {
    std::lock_guard lock(mutex_);
    if (loop_) {
      loop_->post(std::move(fn));
      return true;
    }
  }
  // Released after the lock is dropped, so a capture whose destruction posts again does not wait
  // on this lock.
  fn = nullptr;  // dropped here, outside the lock
  return false;
}

uint64_t RunLoop::hold(std::shared_ptr<void> object) {
  // Ids start at 1 and never repeat; release of an unknown id returns null.
  const uint64_t id = ++heldSeq_;
  held_.emplace(id, std::move(object));
  return id;
}

std::shared_ptr<void> RunLoop::release(uint64_t id) {
  auto it = held_.find(id);
  if (it == held_.end()) return nullptr;
  auto object = std::move(it->second);
  held_.erase(it);
  return object;
}

RunLoop& RunLoop::main() {
  auto& slot = mainSlot();
  // Made on first use with a system clock unless setMain installed one.
  if (!slot) slot = std::make_shared<RunLoop>(std::make_shared<SystemClock>());
  return *slot;
}

std::shared_ptr<RunLoop> RunLoop::mainRef() {
  main();
  return mainSlot();
}

void RunLoop::setMain(std::shared_ptr<RunLoop> loop) { mainSlot() = std::move(loop); }

ManualClock* RunLoop::manualClock() const { return dynamic_cast<ManualClock*>(clock_.get()); }

void RunLoop::post(std::function<void()> fn) {
  {
    std::lock_guard lock(mutex_);
    posted_.push_back(std::move(fn));
  }
  cv_.notify_all();
  if (auto hook = postHook_.load()) hook();
}

void RunLoop::wakeUp() { cv_.notify_all(); }

void RunLoop::setPostHook(void (*hook)()) { postHook_ = hook; }

TimerRef RunLoop::after(double seconds, std::function<void()> fn) {
  return schedule(seconds, false, [fn = std::move(fn)](Timer&) { fn(); });
}

TimerRef RunLoop::schedule(double interval, bool repeats, std::function<void(Timer&)> fn) {
  auto t = std::make_shared<Timer>();
  t->fn_ = std::move(fn);
  // NaN counts as no delay: as a key it would break the timer order.
  t->interval_ = interval > 0 ? interval : 0;
  t->repeats_ = repeats;
  t->fireTime_ = now() + t->interval_;
  t->seq_ = ++seq_;
  t->loop_ = this;
  timers_.emplace(std::make_pair(t->fireTime_, t->seq_), t);
  return t;
}

void Timer::invalidate() {
  if (!valid_) return;
  valid_ = false;
  if (loop_) loop_->removeTimer(this);
  loop_ = nullptr;
}

void RunLoop::removeTimer(Timer* t) {
  // Found by key, so fireTime_ and seq_ must still be those the timer was inserted with; runOneDue
  // reinserts under new ones.
  auto range = timers_.equal_range({t->fireTime_, t->seq_});
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second.get() == t) {
      timers_.erase(it);
      return;
    }
  }
}

int RunLoop::drainPosted() {
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(posted_);
  }
  int n = 0;
  for (auto& fn : batch) {
    fn();
    ++n;
  }
  return n;
}

bool RunLoop::runOneDue(double upTo) {
  if (timers_.empty()) return false;
  auto it = timers_.begin();
  if (it->first.first > upTo) return false;
  TimerRef t = it->second;
  timers_.erase(it);
  if (t->repeats_ && t->interval_ > 0) {
    // Reschedule before firing so the callback may invalidate it.
    t->fireTime_ += t->interval_;
    // Example: interval 1, fire time 10, now 13.5: 11 is past, so the next firing is 14.5 and
    // missed ticks are skipped rather than fired in a burst.
    if (t->fireTime_ < now()) t->fireTime_ = now() + t->interval_;
    t->seq_ = ++seq_;
    timers_.emplace(std::make_pair(t->fireTime_, t->seq_), t);
  } else {
    t->valid_ = false;
    t->loop_ = nullptr;
  }
  if (t->fn_) {
    auto keep = t;  // the callback may drop the last outside reference
    keep->fn_(*keep);
    if (!keep->valid_) keep->fn_ = nullptr;  // release captured state once finished
  }
  return true;
}

int RunLoop::runUntilIdle() {
  int total = 0;
  // The cap ends the loop when work keeps posting more work.
  for (int guard = 0; guard < 100000; ++guard) {
    int n = drainPosted();
    if (runOneDue(now())) ++n;
    total += n;
    if (n == 0) break;
  }
  return total;
}

void RunLoop::advance(double seconds) {
  ManualClock* mc = manualClock();
  if (!mc) return;
  // A negative step counts as zero.
  const double end = mc->now() + (seconds > 0 ? seconds : 0);
  runUntilIdle();
  while (!timers_.empty() && timers_.begin()->first.first <= end) {
    double due = timers_.begin()->first.first;
    // The clock moves to each due time before firing, so callbacks see now() equal to it; repeats
    // that fall before end fire again here.
    if (due > mc->now()) mc->set(due);
    runOneDue(due);
    drainPosted();
  }
  mc->set(end);
  runUntilIdle();
}

double RunLoop::nextTimerDelay() const {
  if (timers_.empty()) return -1;
  double d = timers_.begin()->first.first - now();
  return d < 0 ? 0 : d;
}

bool RunLoop::runUntil(const std::function<bool()>& pred, double realSeconds) {
  using namespace std::chrono;
  const auto deadline = steady_clock::now() + duration_cast<steady_clock::duration>(duration<double>(realSeconds));
  while (true) {
    runUntilIdle();
    if (pred()) return true;
    if (steady_clock::now() >= deadline) return false;
    std::unique_lock lock(mutex_);
    auto wait = milliseconds(20);
    if (!manualClock()) {
      double d = nextTimerDelay();
      // Example: a timer 7.5 ms away gives an 8 ms wait instead of 20; with a manual clock timers
      // move only through advance.
      if (d >= 0 && d < 0.02) wait = milliseconds(static_cast<int>(d * 1000) + 1);
    }
    cv_.wait_for(lock, wait, [&] { return !posted_.empty(); });
  }
}

void RunLoop::run(const std::function<void()>& idle) {
  // Reset on entry, so a quit made before run does not stop it.
  quit_ = false;
  while (!quit_) {
    runUntilIdle();
    if (quit_) break;
    if (idle) idle();
    std::unique_lock lock(mutex_);
    // Checked under the lock post takes, so work posted after runUntilIdle runs before the loop
    // sleeps.
    if (!posted_.empty() || quit_) continue;
    double d = nextTimerDelay();
    if (d < 0 || d > 0.05) d = 0.05;  // wake regularly so outside sources (window events) get polled
    cv_.wait_for(lock, std::chrono::duration<double>(d), [&] { return !posted_.empty() || quit_; });
  }
}

void RunLoop::quit() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  cv_.notify_all();
}

}  // namespace base
