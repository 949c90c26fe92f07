/*
 * Connects items and players to the process's engine. Each item owns its engine session, and the
 * player holds its current item while the item keeps a raw back pointer to that player. The rate a
 * caller asks for becomes the observed rate only while the item is ReadyToPlay and its loading is
 * not cancelled. toldRate_ records what the session was last told, so the session is called only
 * when that value changes. Every seek completion arrives on a later main-loop turn, even when no
 * engine was reached.
 */
#include "platform/media/Player.h"

#include <algorithm>
#include <cmath>

#include "platform/base/RunLoop.h"

namespace media {

namespace {

// A finished(false) for callers whose seek never reached an engine, on a later turn as promised.
void postNotFinished(std::function<void(bool)> done) {
  if (done) base::RunLoop::main().post([done = std::move(done)] { done(false); });
}

}  // namespace

// PlayerItem

PlayerItem::PlayerItem(Token, std::string url) : url_(std::move(url)) {}

PlayerItem::~PlayerItem() = default;

std::shared_ptr<PlayerItem> PlayerItem::make(std::string url) {
  auto item = std::make_shared<PlayerItem>(Token{}, std::move(url));
  if (isPlayableAddress(item->url_)) item->session_ = Engine::current().open(item->url_, ItemEvents(item));
  // The session is missing when the address is not playable or the engine returned none. The
  // posted task holds only a weak pointer, so it does not keep the item alive.
  if (!item->session_) {
    std::weak_ptr<PlayerItem> weak = item;
    base::RunLoop::main().post(
        [weak] { ItemEvents(weak).setStatus(ItemStatus::Failed, "cannot open address"); });
  }
  return item;
}

double PlayerItem::currentTime() const {
  if (!session_) return 0;
  const double t = session_->currentTime();
  // A NaN, infinite or negative time from the session is reported as 0.
  return std::isfinite(t) && t > 0 ? t : 0;
}

void PlayerItem::seekToTime(double seconds, std::function<void(bool)> done) {
  // After cancelLoading, seeks are no longer forwarded to the session.
  if (!std::isfinite(seconds) || !session_ || loadingCancelled_) {
    postNotFinished(std::move(done));
    return;
  }
  // A negative target becomes 0: seekToTime(-3) seeks to 0.
  session_->seek(std::max(seconds, 0.0), std::move(done));
}

void PlayerItem::cancelPendingSeeks() {
  if (session_) session_->cancelPendingSeeks();
}

void PlayerItem::cancelLoading() {
  if (loadingCancelled_) return;
  loadingCancelled_ = true;
  if (session_) session_->cancelLoading();
  // loadingCancelled_ now forces the effective rate to 0, so the player tells the session 0 and
  // rate observers see 0.
  if (player_) player_->updateRate();
}

gfx::ImageRef PlayerItem::currentFrame() const {
  return session_ ? session_->currentFrame() : nullptr;
}

// Player

struct Player::Periodic {
  std::function<void(double)> callback;
  base::TimerRef timer;
};

std::shared_ptr<Player> Player::make(std::shared_ptr<PlayerItem> item) {
  auto player = std::make_shared<Player>(Token{});
  player->replaceCurrentItem(std::move(item));
  return player;
}

Player::~Player() {
  for (auto& p : *periodic_) {
    if (p->timer) p->timer->invalidate();
  }
  if (item_) {
    // The session is stopped only if it was last told a non-zero rate.
    if (toldRate_ != 0 && item_->session_) item_->session_->setRate(0);
    // Clearing the back pointer keeps the item from reaching a destroyed player.
    item_->player_ = nullptr;
  }
}

void Player::replaceCurrentItem(std::shared_ptr<PlayerItem> item) {
  if (item == item_) return;
  // Replacing another player's item and notifying observers can release the last outside reference
  // to this player; keep holds it until the call returns.
  auto keep = shared_from_this();
  // The other player drops the item first, stopping its session and notifying its own rate
  // observers.
  if (item && item->player_ && item->player_ != this) item->player_->replaceCurrentItem(nullptr);
  if (auto old = std::move(item_)) {
    if (toldRate_ != 0 && old->session_) old->session_->setRate(0);
    old->player_ = nullptr;
  }
  // The new item's session has not been told any rate yet. For example, with a desired rate of 1
  // and a ready item, updateRate then sends setRate(1).
  toldRate_ = 0;
  item_ = std::move(item);
  if (item_) item_->player_ = this;
  updateRate();
}

void Player::setRate(double rate) {
  if (!std::isfinite(rate)) return;
  desiredRate_ = rate;
  updateRate();
}

void Player::updateRate() {
  auto keep = shared_from_this();  // an observer may let go of the player
  // Example: desired rate 1 with an item that is still Unknown gives an effective rate of 0, and
  // it becomes 1 once the status turns ReadyToPlay.
  const bool ready = item_ && item_->status_ == ItemStatus::ReadyToPlay && !item_->loadingCancelled_;
  const double effective = ready ? desiredRate_ : 0;
  if (item_ && item_->session_ && effective != toldRate_) {
    toldRate_ = effective;
    item_->session_->setRate(effective);
  }
  // Rate observers hear only changes to the observed rate, not every call.
  if (effective == rate_) return;
  rate_ = effective;
  rateObservers_.notify(effective);
}

void Player::itemPlayedToEnd() {
  // The player stops at the end of its item.
  desiredRate_ = 0;
  updateRate();
}

double Player::currentTime() const {
  return item_ ? item_->currentTime() : 0;
}

void Player::seekToTime(double seconds, std::function<void(bool)> done) {
  if (!item_) {
    postNotFinished(std::move(done));
    return;
  }
  item_->seekToTime(seconds, std::move(done));
}

void Player::cancelPendingPrerolls() {
  if (item_ && item_->session_) item_->session_->cancelPendingPrerolls();
}

Observation Player::addPeriodicTimeObserver(double interval, std::function<void(double)> cb) {
  // An interval that is not finite, or not greater than 0, becomes 1 second.
  if (!std::isfinite(interval) || interval <= 0) interval = 1;
  auto entry = std::make_shared<Periodic>();
  entry->callback = std::move(cb);
  std::weak_ptr<Player> weakSelf = weak_from_this();
  std::weak_ptr<Periodic> weakEntry = entry;
  // The repeating timer holds weak pointers, so it invalidates itself once the player or its entry
  // is gone.
  entry->timer = base::RunLoop::main().schedule(interval, true, [weakSelf, weakEntry](base::Timer& t) {
    auto self = weakSelf.lock();
    auto e = weakEntry.lock();
    if (!self || !e) {
      t.invalidate();
      return;
    }
    // The callback is skipped while paused or when there is no item, though the timer keeps
    // running.
    if (self->rate_ != 0 && self->item_) e->callback(self->currentTime());
  });
  periodic_->push_back(entry);
  std::weak_ptr<std::vector<std::shared_ptr<Periodic>>> list = periodic_;
  // The list is held weakly, so ending the observation after the player is destroyed only
  // invalidates the timer.
  return Observation([list, weakEntry] {
    auto e = weakEntry.lock();
    if (!e) return;
    if (e->timer) e->timer->invalidate();
    if (auto l = list.lock()) l->erase(std::remove(l->begin(), l->end(), e), l->end());
  });
}

}  // namespace media
