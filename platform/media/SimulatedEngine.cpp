/*
 * Implements a scripted engine. Each opened item gets a SimulatedMedia, which the engine keeps,
 * wrapped in a session that forwards to it. The caller drives each media through becomeReady,
 * stall, keepUp, reachEnd and showFrame, which report through the item's events. The player's
 * calls are logged in calls_ as short strings. The position is position_ at time anchor_, plus
 * elapsed main-loop time times the rate while running. A one-shot timer reaches the end, and once
 * closed, a media reports nothing more.
 */
#include "platform/media/SimulatedEngine.h"

#include <cmath>

namespace media {

namespace {

double now() {
  return base::RunLoop::main().now();
}

std::string secondsText(double s) {
  char buf[32];
  // %g drops a trailing zero, so seeking to 3.0 logs "seek 3" and seeking to 2.5 logs "seek 2.5".
  std::snprintf(buf, sizeof buf, "%g", s);
  return buf;
}

class SimulatedSession : public PlaybackSession {
 public:
  explicit SimulatedSession(std::shared_ptr<SimulatedMedia> media) : media_(std::move(media)) {}
  // Releasing the session closes the media; the engine's opened_ list keeps the object itself
  // alive.
  ~SimulatedSession() override { media_->close(); }
  void setRate(double rate) override { media_->setRate(rate); }
  double currentTime() const override { return media_->position(); }
  void seek(double seconds, std::function<void(bool)> done) override {
    media_->seek(seconds, std::move(done));
  }
  void cancelPendingSeeks() override { media_->cancelPendingSeeks(); }
  void cancelPendingPrerolls() override { media_->cancelPendingPrerolls(); }
  void cancelLoading() override { media_->cancelLoading(); }
  gfx::ImageRef currentFrame() const override { return media_->currentFrame(); }

 private:
  std::shared_ptr<SimulatedMedia> media_;
};

}  // namespace

SimulatedMedia::SimulatedMedia(std::string url, ItemEvents events)
    : url_(std::move(url)), events_(std::move(events)) {}

SimulatedMedia::~SimulatedMedia() {
  if (endTimer_) endTimer_->invalidate();
}

bool SimulatedMedia::hasEnd() const {
  return std::isfinite(duration_) && duration_ > 0;
}

bool SimulatedMedia::running() const {
  return open_ && ready_ && rate_ != 0 && !stalled_ && !ended_;
}

double SimulatedMedia::position() const {
  double p = position_;
  // Example: position_ 2 anchored at time 10, read at 13 with rate 1, gives 5; with a duration of
  // 4 it is clamped to 4.
  if (running()) p += (now() - anchor_) * rate_;
  if (hasEnd() && p > duration_) p = duration_;
  return p < 0 ? 0 : p;
}

void SimulatedMedia::reanchor() {
  // Folds the elapsed time into position_ before any state that affects running() changes. Without
  // it, the earlier time would be counted at the new rate.
  position_ = position();
  anchor_ = now();
  scheduleEnd();
}

void SimulatedMedia::scheduleEnd() {
  if (endTimer_) endTimer_->invalidate();
  endTimer_.reset();
  // There is no end timer while closed, not ready, paused, stalled, ended, without a finite
  // positive duration, or at a negative rate.
  if (!running() || !hasEnd() || rate_ <= 0) return;
  std::weak_ptr<SimulatedMedia> weak = weak_from_this();
  // Example: duration 10, position 4 and rate 2 give a delay of 3 seconds.
  endTimer_ = base::RunLoop::main().after(std::max(0.0, (duration_ - position_) / rate_), [weak] {
    if (auto self = weak.lock()) self->reachEnd();
  });
}

void SimulatedMedia::setStatus(ItemStatus status) {
  if (!open_) return;
  reanchor();
  ready_ = status == ItemStatus::ReadyToPlay;
  scheduleEnd();
  // Only Failed carries a message; every other status is sent with an empty error.
  events_.setStatus(status, status == ItemStatus::Failed ? "simulated failure" : "");
}

void SimulatedMedia::setDuration(double seconds) {
  if (!open_) return;
  reanchor();
  duration_ = seconds;
  scheduleEnd();
  events_.setDuration(seconds);
}

void SimulatedMedia::becomeReady(double duration) {
  // Reports in this order: duration, then ReadyToPlay, then likely-to-keep-up.
  setDuration(duration);
  setStatus(ItemStatus::ReadyToPlay);
  keepUp();
}

void SimulatedMedia::setLoadedTimeRanges(std::vector<TimeRange> ranges) {
  if (!open_) return;
  loaded_ = std::move(ranges);
  events_.setLoadedTimeRanges(loaded_);
}

void SimulatedMedia::pushLoadedRange(TimeRange range) {
  // Appends without merging overlapping ranges and sends the whole list again.
  auto ranges = loaded_;
  ranges.push_back(range);
  setLoadedTimeRanges(std::move(ranges));
}

void SimulatedMedia::stall() {
  if (!open_) return;
  reanchor();
  stalled_ = true;
  scheduleEnd();
  events_.stalled();
}

void SimulatedMedia::keepUp() {
  if (!open_) return;
  reanchor();
  stalled_ = false;
  scheduleEnd();
  events_.setPlaybackLikelyToKeepUp(true);
}

void SimulatedMedia::reachEnd() {
  if (!open_) return;
  // Pins the position to the duration when one is known, so a late timer cannot overshoot.
  position_ = hasEnd() ? duration_ : position();
  anchor_ = now();
  ended_ = true;
  scheduleEnd();
  events_.playedToEnd();
}

void SimulatedMedia::showFrame(gfx::ImageRef frame) {
  if (!open_) return;
  frame_ = std::move(frame);
  events_.frameChanged();
}

void SimulatedMedia::setRate(double rate) {
  // An unchanged rate is ignored, so calls_ logs only real play/pause changes.
  if (rate == rate_) return;
  reanchor();
  rate_ = rate;
  scheduleEnd();
  calls_.push_back(rate != 0 ? "play" : "pause");
}

void SimulatedMedia::seek(double seconds, std::function<void(bool)> done) {
  // The seek is logged even on a closed media, which then answers false on a later turn.
  calls_.push_back("seek " + secondsText(seconds));
  if (!open_) {
    if (done) base::RunLoop::main().post([done] { done(false); });
    return;
  }
  dropPendingSeeks();  // a newer seek cancels the one still pending
  // A seek past the end is clamped: duration 10, seek 15 gives 10. It also clears ended_, so
  // playback can resume.
  position_ = hasEnd() ? std::min(seconds, duration_) : seconds;
  anchor_ = now();
  ended_ = false;
  scheduleEnd();
  // The posted task completes this seek with true only if its id is still pending; a seek dropped
  // in the meantime was already answered false.
  const uint64_t id = ++seekSeq_;
  seeks_.emplace_back(id, std::move(done));
  std::weak_ptr<SimulatedMedia> weak = weak_from_this();
  base::RunLoop::main().post([weak, id] {
    auto self = weak.lock();
    if (!self) return;
    for (auto it = self->seeks_.begin(); it != self->seeks_.end(); ++it) {
      if (it->first != id) continue;
      auto done = std::move(it->second);
      self->seeks_.erase(it);
      if (done) done(true);
      return;
    }
  });
}

void SimulatedMedia::cancelPendingSeeks() {
  calls_.push_back("cancelSeeks");
  dropPendingSeeks();
}

void SimulatedMedia::dropPendingSeeks() {
  // The pending list is emptied before answering, and each answer is posted rather than called
  // directly.
  auto pending = std::move(seeks_);
  seeks_.clear();
  for (auto& [id, done] : pending) {
    if (done) base::RunLoop::main().post([done = std::move(done)] { done(false); });
  }
}

void SimulatedMedia::cancelPendingPrerolls() {
  calls_.push_back("cancelPrerolls");
}

void SimulatedMedia::cancelLoading() {
  calls_.push_back("cancelLoading");
  // Closing stops every later report from this media.
  close();
}

void SimulatedMedia::close() {
  if (!open_) return;
  reanchor();
  // The reanchor freezes the position before open_ turns false and running() becomes false.
  open_ = false;
  scheduleEnd();
}

std::shared_ptr<SimulatedEngine> SimulatedEngine::install() {
  auto engine = std::make_shared<SimulatedEngine>();
  // The factory returns this one shared engine each time it is called.
  Engine::setFactory([engine] { return engine; });
  return engine;
}

std::unique_ptr<PlaybackSession> SimulatedEngine::open(const std::string& url, ItemEvents events) {
  auto media = std::make_shared<SimulatedMedia>(url, std::move(events));
  // Kept so the caller can reach and drive each media, even after its session is gone.
  opened_.push_back(media);
  return std::make_unique<SimulatedSession>(media);
}

}  // namespace media
