#pragma once
// The simulated engine: no decoding, time kept by the main loop's clock, everything else scripted.
// Each opened address gets a SimulatedMedia handle that tests use to make the item ready, fail,
// load ranges, stall, keep up and reach the end, and that records what the player asked for
// ("play", "pause", "seek 12", "cancelSeeks", "cancelPrerolls", "cancelLoading").
//
// While the player's rate is not 0, the item is ready and not stalled, the position runs with the
// clock and the item plays to its end when the position reaches a known, positive duration.

#include <memory>
#include <string>
#include <vector>

#include "platform/base/RunLoop.h"
#include "platform/media/Engine.h"

namespace media {

class SimulatedMedia : public std::enable_shared_from_this<SimulatedMedia> {
 public:
  SimulatedMedia(std::string url, ItemEvents events);
  ~SimulatedMedia();

  const std::string& url() const { return url_; }
  // The item still holds its session and has not cancelled loading.
  bool isOpen() const { return open_; }

  // Script. Each reports to the item at once (the item's observers run inside the call).
  void setStatus(ItemStatus status);
  void setDuration(double seconds);
  // Duration, then ready to play, then likely to keep up: what a healthy start reports.
  void becomeReady(double duration);
  void setLoadedTimeRanges(std::vector<TimeRange> ranges);
  void pushLoadedRange(TimeRange range);
  void stall();
  void keepUp();
  void reachEnd();
  void showFrame(gfx::ImageRef frame);

  // Records.
  const std::vector<std::string>& calls() const { return calls_; }
  void clearCalls() { calls_.clear(); }
  double rate() const { return rate_; }
  bool isStalled() const { return stalled_; }
  bool hasEnded() const { return ended_; }
  double position() const;

  // PlaybackSession, through the session object the item owns.
  void setRate(double rate);
  void seek(double seconds, std::function<void(bool)> done);
  void cancelPendingSeeks();
  void cancelPendingPrerolls();
  void cancelLoading();
  void close();
  gfx::ImageRef currentFrame() const { return frame_; }

 private:
  bool running() const;
  // A known, positive duration: the position stops there and the item plays to its end.
  bool hasEnd() const;
  // Folds the elapsed time into the position and restarts the end timer.
  void reanchor();
  void scheduleEnd();
  void dropPendingSeeks();

  std::string url_;
  ItemEvents events_;
  bool open_ = true;
  bool ready_ = false;
  double duration_ = kUnknownDuration;
  std::vector<TimeRange> loaded_;
  double rate_ = 0;
  bool stalled_ = false;
  bool ended_ = false;
  double position_ = 0;
  double anchor_ = 0;  // clock time at which position_ was taken
  base::TimerRef endTimer_;
  std::vector<std::pair<uint64_t, std::function<void(bool)>>> seeks_;
  uint64_t seekSeq_ = 0;
  gfx::ImageRef frame_;
  std::vector<std::string> calls_;
};

class SimulatedEngine : public Engine {
 public:
  // Makes a fresh simulated engine the process's engine and returns it.
  static std::shared_ptr<SimulatedEngine> install();

  std::unique_ptr<PlaybackSession> open(const std::string& url, ItemEvents events) override;

  // Every address opened, oldest first (closed ones included); last() is the newest or nullptr.
  const std::vector<std::shared_ptr<SimulatedMedia>>& opened() const { return opened_; }
  std::shared_ptr<SimulatedMedia> last() const { return opened_.empty() ? nullptr : opened_.back(); }

 private:
  std::vector<std::shared_ptr<SimulatedMedia>> opened_;
};

}  // namespace media
