#pragma once
// Observations of media objects: a callback list whose registrations end when their token goes.
// Callbacks run on the main loop; one may remove itself or others while a change is delivered, and a
// removed callback is never called afterwards.

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace media {

// A registration; ends when reset() is called or the token is destroyed.
class Observation {
 public:
  Observation() = default;
  explicit Observation(std::function<void()> remover) : remover_(std::move(remover)) {}
  Observation(Observation&& o) noexcept : remover_(std::move(o.remover_)) { o.remover_ = nullptr; }
  Observation& operator=(Observation&& o) noexcept {
    if (this != &o) {
      reset();
      remover_ = std::move(o.remover_);
      o.remover_ = nullptr;
    }
    return *this;
  }
  Observation(const Observation&) = delete;
  Observation& operator=(const Observation&) = delete;
  ~Observation() { reset(); }

  void reset() {
    auto r = std::move(remover_);
    remover_ = nullptr;
    if (r) r();
  }
  bool isActive() const { return static_cast<bool>(remover_); }

 private:
  std::function<void()> remover_;
};

template <class... Args>
class ObserverList {
 public:
  using Callback = std::function<void(Args...)>;

  Observation add(Callback cb) {
    auto entry = std::make_shared<Entry>(Entry{std::move(cb), true});
    entries_->push_back(entry);
    std::weak_ptr<List> list = entries_;
    std::weak_ptr<Entry> weakEntry = entry;
    return Observation([list, weakEntry] {
      auto e = weakEntry.lock();
      if (!e) return;
      e->alive = false;
      if (auto l = list.lock()) l->erase(std::remove(l->begin(), l->end(), e), l->end());
    });
  }

  void notify(Args... args) const {
    auto copy = *entries_;  // callbacks may add or remove registrations
    for (auto& e : copy) {
      if (e->alive) e->callback(args...);
    }
  }

  size_t size() const { return entries_->size(); }

 private:
  struct Entry {
    Callback callback;
    bool alive;
  };
  using List = std::vector<std::shared_ptr<Entry>>;
  std::shared_ptr<List> entries_ = std::make_shared<List>();
};

}  // namespace media
