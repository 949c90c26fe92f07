#pragma once
// A list with value semantics whose copies share their items: copying it is cheap whatever its length,
// so a list screen and the pages that show it hold the same cards without copying them.
//
// The items a copy sees never change under it: appending adds after the items in place only when no
// other copy has appended there yet (others then copy first), and mutableAt copies the items first
// when another copy shares them. References to items stay
// valid while items are appended.

#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

namespace velmor {

template <class T>
class SharedList {
  using Store = std::deque<T>;

 public:
  using value_type = T;
  using const_iterator = typename Store::const_iterator;

  SharedList() = default;
  SharedList(std::vector<T> items) {  // NOLINT: a list of items is a SharedList
    append(std::move(items));
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const T& operator[](size_t i) const { return (*store_)[i]; }
  // An item to change: the items are this list's alone afterwards (a copy when others share them, so
  // reading goes through the const access above).
  T& mutableAt(size_t i) {
    own();
    return (*store_)[i];
  }
  const T& front() const { return (*store_)[0]; }
  const T& back() const { return (*store_)[size_ - 1]; }
  const_iterator begin() const { return store_ ? store_->cbegin() : emptyStore().cbegin(); }
  const_iterator end() const { return begin() + static_cast<std::ptrdiff_t>(size_); }

  void clear() {
    store_.reset();
    size_ = 0;
  }
  void push_back(T item) {
    // Another copy appended after the items this one sees: those are not this list's items.
    if (!store_ || store_->size() != size_) own();
    store_->push_back(std::move(item));
    ++size_;
  }
  void append(std::vector<T> items) {
    if (items.empty()) return;
    if (!store_ || store_->size() != size_) own();
    // Moved straight into place (items are large: no stop on the way).
    for (auto& item : items) {
      store_->push_back(std::move(item));
      ++size_;
    }
  }

  // True when this list is `other` with items after it (or the same items): the items `other` holds
  // are the first ones here, unchanged.
  bool extends(const SharedList& other) const {
    return other.size_ == 0 || (store_ == other.store_ && size_ >= other.size_);
  }

 private:
  static const Store& emptyStore() {
    static const Store kEmpty;
    return kEmpty;
  }
  // A store of this list's items alone.
  void own() {
    if (store_ && store_.use_count() == 1 && store_->size() == size_) return;
    auto fresh = std::make_shared<Store>();
    if (store_) fresh->assign(store_->begin(), store_->begin() + static_cast<std::ptrdiff_t>(size_));
    store_ = std::move(fresh);
  }

  std::shared_ptr<Store> store_;
  size_t size_ = 0;
};

}  // namespace velmor
