#pragma once
// The media engine behind the player: it opens an address, decodes and keeps time, and reports what
// happens to the item through ItemEvents. Players and items (Player.h) are the same for every engine;
// an engine only implements PlaybackSession. The process has one engine, built by a replaceable
// factory: the simulated engine by default (headless runs and tests), the FFmpeg engine on the desktop.

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"

namespace media {

class PlayerItem;

enum class ItemStatus { Unknown = 0, ReadyToPlay = 1, Failed = 2 };

// A loaded stretch of the media, in seconds.
struct TimeRange {
  double start = 0;
  double duration = 0;
  double end() const { return start + duration; }
  bool operator==(const TimeRange&) const = default;
};

// A duration that is not known (yet); also what a live stream reports.
inline constexpr double kUnknownDuration = std::numeric_limits<double>::quiet_NaN();

// How an engine reports on one item. Main thread only: an engine working on another thread posts
// a task to the main run loop (held weakly through base::RunLoop::mainRef()) and calls these from
// there. Calls for an item that is gone, or whose loading was cancelled, do nothing.
// Every call delivers its observations at once, so an engine must not call them from inside open().
class ItemEvents {
 public:
  ItemEvents() = default;
  explicit ItemEvents(std::weak_ptr<PlayerItem> item) : item_(std::move(item)) {}

  bool isAlive() const { return !item_.expired(); }
  void setStatus(ItemStatus status, const std::string& error = "");
  void setDuration(double seconds);  // kUnknownDuration while unknown
  void setLoadedTimeRanges(std::vector<TimeRange> ranges);
  void setPlaybackLikelyToKeepUp(bool likely);
  // Playback ran out of data: likely-to-keep-up turns false, then the stalled notification.
  void stalled();
  // The position reached the end: the player pauses, then the played-to-end notification.
  void playedToEnd();
  // A new picture is ready (the video layer asks the session for it).
  void frameChanged();

 private:
  std::weak_ptr<PlayerItem> item_;
};

// One opened address, owned by its item. Called on the main thread only.
class PlaybackSession {
 public:
  virtual ~PlaybackSession() = default;
  // The rate the player asks for: 0 stopped, 1 normal speed. Asked only while the item is ready.
  virtual void setRate(double rate) = 0;
  // The playback position in seconds.
  virtual double currentTime() const = 0;
  // Moves the position; `done` runs on the main loop on a later turn: true once there, false when
  // cancelled (by cancelPendingSeeks or a newer seek).
  virtual void seek(double seconds, std::function<void(bool finished)> done) = 0;
  virtual void cancelPendingSeeks() = 0;
  virtual void cancelPendingPrerolls() {}
  // Stop loading and decoding for good; the item is being torn down or let go.
  virtual void cancelLoading() = 0;
  // The picture at the current position; nullptr when the engine shows none.
  virtual gfx::ImageRef currentFrame() const { return nullptr; }
};

class Engine {
 public:
  using Factory = std::function<std::shared_ptr<Engine>()>;
  virtual ~Engine() = default;

  // Opens a playable address (see isPlayableAddress). Reports through `events` on later turns only.
  // nullptr when the address cannot be opened at all; the item then fails on the next turn.
  virtual std::unique_ptr<PlaybackSession> open(const std::string& url, ItemEvents events) = 0;

  // The process's engine, built by the factory on first use.
  static Engine& current();
  static std::shared_ptr<Engine> currentRef();
  // Replaces the factory and drops the current engine (items already open keep their sessions).
  // An empty factory restores the default, the simulated engine.
  static void setFactory(Factory factory);
};

// True for an address an engine may be asked to open: an absolute file path or scheme://rest with
// no spaces or control characters. Anything else fails without reaching the engine.
bool isPlayableAddress(const std::string& url);

}  // namespace media
