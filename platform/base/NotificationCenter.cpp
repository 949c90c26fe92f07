/*
 * Keeps observers in the order they were added, each with its handler and an alive flag behind
 * shared pointers. post snapshots the entries that match and calls them in that order, skipping
 * any whose flag a removal has cleared meanwhile.
 */
#include "platform/base/NotificationCenter.h"

#include <algorithm>

namespace base {

NotificationCenter& NotificationCenter::defaultCenter() {
  static NotificationCenter center;
  return center;
}

NotificationCenter::Token NotificationCenter::addObserver(std::string name, const void* object,
                                                          Handler handler) {
  // Tokens start at 1, so the 0 of an empty ObserverToken never names an observer.
  Token t = next_++;
  entries_.push_back({t, std::move(name), object, std::make_shared<Handler>(std::move(handler)),
                      std::make_shared<bool>(true)});
  return t;
}

void NotificationCenter::removeObserver(Token token) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.token == token; });
  if (it == entries_.end()) return;
  *it->alive = false;
  entries_.erase(it);
}

void NotificationCenter::post(const std::string& name, const void* object, nlohmann::json userInfo) {
  Notification n{name, object, std::move(userInfo)};
  // Snapshot first: handlers may add or remove observers while we deliver.
  std::vector<std::pair<std::shared_ptr<Handler>, std::shared_ptr<bool>>> targets;
  for (const auto& e : entries_) {
    // Copying the shared pointers keeps a handler alive through this delivery even when its entry
    // is erased.
    if (e.name == name && (e.object == nullptr || e.object == object)) targets.emplace_back(e.handler, e.alive);
  }
  for (auto& [h, alive] : targets) {
    if (*alive) (*h)(n);
  }
}

size_t NotificationCenter::observerCount() const { return entries_.size(); }

}  // namespace base
