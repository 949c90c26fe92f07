/*
 * Holds the process's one engine and its factory, checks addresses before any engine is asked to
 * open them, and applies an engine's reports to its item. Each ItemEvents call holds a strong
 * reference to the item while it runs, and returns at once when the item is gone or its loading
 * was cancelled.
 */
#include "platform/media/Engine.h"

#include <cctype>

#include "platform/base/NotificationCenter.h"
#include "platform/media/Player.h"
#include "platform/media/SimulatedEngine.h"

namespace media {

namespace {

// The factory and the engine it built, kept together so that setFactory can drop both.
struct EngineSlot {
  Engine::Factory factory;
  std::shared_ptr<Engine> engine;
};

EngineSlot& slot() {
  static EngineSlot s;
  return s;
}

}  // namespace

std::shared_ptr<Engine> Engine::currentRef() {
  auto& s = slot();
  // The engine is built lazily. A factory that is empty or returns nullptr falls back to the
  // simulated engine, so this never returns null.
  if (!s.engine) s.engine = s.factory ? s.factory() : nullptr;
  if (!s.engine) s.engine = std::make_shared<SimulatedEngine>();
  return s.engine;
}

Engine& Engine::current() {
  return *currentRef();
}

void Engine::setFactory(Factory factory) {
  auto& s = slot();
  s.factory = std::move(factory);
  // Dropping the engine makes the next currentRef build one with the new factory.
  s.engine.reset();
}

bool isPlayableAddress(const std::string& url) {
  if (url.empty()) return false;
  for (unsigned char c : url) {
    // Spaces, control characters and DEL are refused anywhere in the address; bytes above 0x7f
    // pass.
    if (c <= 0x20 || c == 0x7f) return false;
  }
  // A path needs something after the slash: "/a" passes, "/" does not.
  if (url[0] == '/') return url.size() > 1;
  const auto sep = url.find("://");
  if (sep == std::string::npos || sep == 0 || sep + 3 >= url.size()) return false;
  if (!std::isalpha(static_cast<unsigned char>(url[0]))) return false;
  for (size_t i = 0; i < sep; ++i) {
    const auto c = static_cast<unsigned char>(url[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

// ItemEvents: each change is stored first, then observers hear of it, then the player adjusts.

void ItemEvents::setStatus(ItemStatus status, const std::string& error) {
  auto item = item_.lock();
  if (!item || item->loadingCancelled_) return;
  // A repeated status changes nothing, not even the error text.
  if (item->status_ == status) return;
  item->status_ = status;
  item->error_ = error;
  item->statusObservers_.notify(status);
  // The player re-evaluates its rate only after observers have seen the new status.
  if (item->player_) item->player_->updateRate();
}

void ItemEvents::setDuration(double seconds) {
  auto item = item_.lock();
  if (!item || item->loadingCancelled_) return;
  item->duration_ = seconds;
}

void ItemEvents::setLoadedTimeRanges(std::vector<TimeRange> ranges) {
  auto item = item_.lock();
  if (!item || item->loadingCancelled_) return;
  if (item->loaded_ == ranges) return;
  item->loaded_ = std::move(ranges);
  // Observers get a local copy, which stays as it was even if one of them replaces the ranges.
  const auto copy = item->loaded_;
  item->loadedObservers_.notify(copy);
}

void ItemEvents::setPlaybackLikelyToKeepUp(bool likely) {
  auto item = item_.lock();
  if (!item || item->loadingCancelled_) return;
  if (item->likelyToKeepUp_ == likely) return;
  item->likelyToKeepUp_ = likely;
  item->keepUpObservers_.notify(likely);
}

void ItemEvents::stalled() {
  auto item = item_.lock();
  if (!item || item->loadingCancelled_) return;
  // Observers hear the keep-up change before the stalled notification. A second stall in a row
  // only posts the notification.
  setPlaybackLikelyToKeepUp(false);
  base::NotificationCenter::defaultCenter().post(PlayerItemPlaybackStalledNotification, item.get());
}

void ItemEvents::playedToEnd() {
  auto item = item_.lock();
  if (!item || item->loadingCancelled_) return;
  // The player reacts before the notification is posted.
  if (item->player_) item->player_->itemPlayedToEnd();
  base::NotificationCenter::defaultCenter().post(PlayerItemDidPlayToEndTimeNotification, item.get());
}

void ItemEvents::frameChanged() {
  auto item = item_.lock();
  if (!item || item->loadingCancelled_ || !item->player_) return;
  // The strong reference keeps the player alive while its frame observers run.
  auto player = item->player_->shared_from_this();
  player->frameObservers_.notify();
}

}  // namespace media
