#pragma once
// Named notifications delivered synchronously on the main thread. Observers may be added or removed
// while a notification is being delivered; a removed observer is never called afterwards.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace base {

struct Notification {
  std::string name;
  const void* object = nullptr;  // the sender, compared by identity only
  nlohmann::json userInfo;
};

class NotificationCenter {
 public:
  using Token = uint64_t;
  using Handler = std::function<void(const Notification&)>;

  static NotificationCenter& defaultCenter();

  // object == nullptr observes the name from any sender.
  Token addObserver(std::string name, const void* object, Handler handler);
  void removeObserver(Token token);
  void post(const std::string& name, const void* object = nullptr, nlohmann::json userInfo = {});
  size_t observerCount() const;

 private:
  struct Entry {
    Token token;
    std::string name;
    const void* object;
    std::shared_ptr<Handler> handler;
    std::shared_ptr<bool> alive;
  };
  std::vector<Entry> entries_;
  Token next_ = 1;
};

// Removes its observer when destroyed; keep one as a member of whatever observes.
class ObserverToken {
 public:
  ObserverToken() = default;
  ObserverToken(NotificationCenter& c, NotificationCenter::Token t) : center_(&c), token_(t) {}
  ObserverToken(ObserverToken&& o) noexcept { *this = std::move(o); }
  ObserverToken& operator=(ObserverToken&& o) noexcept {
    reset();
    center_ = o.center_;
    token_ = o.token_;
    o.center_ = nullptr;
    return *this;
  }
  ~ObserverToken() { reset(); }
  void reset() {
    if (center_) center_->removeObserver(token_);
    center_ = nullptr;
  }

 private:
  NotificationCenter* center_ = nullptr;
  NotificationCenter::Token token_ = 0;
};

}  // namespace base
