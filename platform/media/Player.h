#pragma once
// The player and its item, the same for every engine. An item is made from an address and opened by
// the process's engine; the player plays one item at a time. Everything here is main-thread only and
// every callback (observations, notifications, time observers, seek completions) arrives on the main
// loop.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/Engine.h"
#include "platform/media/Observation.h"

namespace media {

class Player;

// Posted on the default notification centre with the item (PlayerItem*) as object.
inline constexpr const char* PlayerItemDidPlayToEndTimeNotification =
    "PlayerItemDidPlayToEndTimeNotification";
inline constexpr const char* PlayerItemPlaybackStalledNotification = "PlayerItemPlaybackStalledNotification";

class PlayerItem : public std::enable_shared_from_this<PlayerItem> {
 public:
  struct Token {};  // only make() builds items
  PlayerItem(Token, std::string url);
  ~PlayerItem();
  PlayerItem(const PlayerItem&) = delete;
  PlayerItem& operator=(const PlayerItem&) = delete;

  // Opens `url` with the process's engine. An address that is not playable, or that the engine
  // refuses, makes an item that fails on the next turn of the main loop.
  static std::shared_ptr<PlayerItem> make(std::string url);

  const std::string& url() const { return url_; }
  ItemStatus status() const { return status_; }
  const std::string& error() const { return error_; }
  // Seconds; kUnknownDuration (NaN) while unknown, possibly infinite for a stream.
  double duration() const { return duration_; }
  const std::vector<TimeRange>& loadedTimeRanges() const { return loaded_; }
  bool isPlaybackLikelyToKeepUp() const { return likelyToKeepUp_; }

  double currentTime() const;
  // Seeks to `seconds` (negative: 0; not finite: ignored, done(false)).
  void seekToTime(double seconds, std::function<void(bool finished)> done = nullptr);
  void cancelPendingSeeks();
  // Stops the engine's loading for good (the item is being torn down).
  void cancelLoading();
  gfx::ImageRef currentFrame() const;

  // Changes after registration; nothing is delivered for the value at registration.
  Observation observeStatus(std::function<void(ItemStatus)> cb) {
    return statusObservers_.add(std::move(cb));
  }
  Observation observeLoadedTimeRanges(std::function<void(const std::vector<TimeRange>&)> cb) {
    return loadedObservers_.add(std::move(cb));
  }
  Observation observePlaybackLikelyToKeepUp(std::function<void(bool)> cb) {
    return keepUpObservers_.add(std::move(cb));
  }
  size_t observationCount() const {
    return statusObservers_.size() + loadedObservers_.size() + keepUpObservers_.size();
  }

 private:
  friend class ItemEvents;
  friend class Player;

  std::string url_;
  ItemStatus status_ = ItemStatus::Unknown;
  std::string error_;
  double duration_ = kUnknownDuration;
  std::vector<TimeRange> loaded_;
  bool likelyToKeepUp_ = false;
  bool loadingCancelled_ = false;
  std::unique_ptr<PlaybackSession> session_;
  Player* player_ = nullptr;  // the player whose current item this is
  ObserverList<ItemStatus> statusObservers_;
  ObserverList<const std::vector<TimeRange>&> loadedObservers_;
  ObserverList<bool> keepUpObservers_;
};

class Player : public std::enable_shared_from_this<Player> {
 public:
  struct Token {};  // only make() builds players
  explicit Player(Token) {}
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  static std::shared_ptr<Player> make(std::shared_ptr<PlayerItem> item = nullptr);

  const std::shared_ptr<PlayerItem>& currentItem() const { return item_; }
  // An item plays in one player at a time: taking an item from another player leaves that one empty.
  void replaceCurrentItem(std::shared_ptr<PlayerItem> item);

  void play() { setRate(1.0); }
  void pause() { setRate(0.0); }
  // The rate asked for. The observed rate() follows it while the current item is ready to play
  // and is 0 otherwise; so a player told to play before its item is ready turns to rate 1 just
  // after the item reports that it is ready.
  void setRate(double rate);
  double rate() const { return rate_; }
  Observation observeRate(std::function<void(double)> cb) { return rateObservers_.add(std::move(cb)); }
  size_t rateObservationCount() const { return rateObservers_.size(); }

  // Seconds; 0 without an item.
  double currentTime() const;
  void seekToTime(double seconds, std::function<void(bool finished)> done = nullptr);
  void cancelPendingPrerolls();

  // Calls `cb` with the position every `interval` seconds of the main loop's clock while the rate is
  // not 0. Ends with the returned observation.
  Observation addPeriodicTimeObserver(double interval, std::function<void(double seconds)> cb);
  size_t periodicObserverCount() const { return periodic_->size(); }

  // A new picture of the current item is ready.
  Observation observeFrame(std::function<void()> cb) { return frameObservers_.add(std::move(cb)); }

 private:
  friend class ItemEvents;
  friend class PlayerItem;
  void updateRate();
  void itemPlayedToEnd();

  std::shared_ptr<PlayerItem> item_;
  double desiredRate_ = 0;
  double rate_ = 0;
  double toldRate_ = 0;  // what the current item's session was last asked for
  ObserverList<double> rateObservers_;
  ObserverList<> frameObservers_;
  struct Periodic;
  std::shared_ptr<std::vector<std::shared_ptr<Periodic>>> periodic_ =
      std::make_shared<std::vector<std::shared_ptr<Periodic>>>();
};

}  // namespace media
