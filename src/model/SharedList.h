#pragma once
// A list with value semantics whose copies share their items: copying it is cheap whatever its length,
// so a list screen and the pages that show it hold the same cards without copying them.
//
// The items a copy sees never change under it: appending adds after the items in place only when no
// other copy has appended there yet (others then copy first), and mutableAt copies the items first
// when another copy shares them. References to items stay
// valid while items are appended.

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

namespace velmor {

template <class T>
class SharedList {
  // The items in chunks, a chunk for each list appended (a page of a feed): the list's vector is moved
  // in whole, so its items never move at all. A chunk only grows within its capacity, and so never
  // moves its items either.
  struct Store {
    std::vector<std::vector<T>> chunks;
    std::vector<size_t> starts;  // the index of each chunk's first item
    size_t size = 0;
  };

 public:
  using value_type = T;

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;

    const_iterator() = default;
    reference operator*() const { return (*chunks_)[chunk_][at_]; }
    pointer operator->() const { return &**this; }
    const_iterator& operator++() {
      ++index_;
      if (++at_ == (*chunks_)[chunk_].size()) {
        ++chunk_;
        at_ = 0;
      }
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator was = *this;
      ++*this;
      return was;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.index_ == b.index_; }

   private:
    friend class SharedList;
    const_iterator(const std::vector<std::vector<T>>* chunks, size_t chunk, size_t at, size_t index)
        : chunks_(chunks), chunk_(chunk), at_(at), index_(index) {}
    const std::vector<std::vector<T>>* chunks_ = nullptr;
    size_t chunk_ = 0, at_ = 0, index_ = 0;
  };

  SharedList() = default;
  SharedList(std::vector<T> items) {  // NOLINT: a list of items is a SharedList
    append(std::move(items));
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const T& operator[](size_t i) const {
    const size_t k = chunkOf(i);
    return store_->chunks[k][i - store_->starts[k]];
  }
  // An item to change: the items are this list's alone afterwards (a copy when others share them, so
  // reading goes through the const access above).
  T& mutableAt(size_t i) {
    own();
    const size_t k = chunkOf(i);
    return store_->chunks[k][i - store_->starts[k]];
  }
  const T& front() const { return (*this)[0]; }
  const T& back() const { return (*this)[size_ - 1]; }
  const_iterator begin() const {
    return store_ && size_ > 0 ? const_iterator(&store_->chunks, 0, 0, 0) : end();
  }
  const_iterator end() const { return const_iterator(nullptr, 0, 0, size_); }

  void clear() {
    store_.reset();
    size_ = 0;
  }
  void push_back(T item) {
    // Another copy appended after the items this one sees: those are not this list's items.
    if (!store_ || store_->size != size_) own();
    auto& chunks = store_->chunks;
    if (chunks.empty() || chunks.back().size() == chunks.back().capacity()) {
      startChunk({});
      chunks.back().reserve(kSmallChunk);
    }
    chunks.back().push_back(std::move(item));
    ++store_->size;
    ++size_;
  }
  void append(std::vector<T> items) {
    if (items.empty()) return;
    if (!store_ || store_->size != size_) own();
    const size_t n = items.size();
    auto& chunks = store_->chunks;
    if (!chunks.empty() && chunks.back().capacity() - chunks.back().size() >= n) {
      // Room in the last chunk (one that push_back started): moved in without growing it.
      for (auto& item : items) chunks.back().push_back(std::move(item));
    } else {
      startChunk(std::move(items));
    }
    store_->size += n;
    size_ += n;
  }

  // True when this list is `other` with items after it (or the same items): the items `other` holds
  // are the first ones here, unchanged.
  bool extends(const SharedList& other) const {
    return other.size_ == 0 || (store_ == other.store_ && size_ >= other.size_);
  }

 private:
  static constexpr size_t kSmallChunk = 16;

  // The chunk that holds item i (i < size_).
  size_t chunkOf(size_t i) const {
    const auto& starts = store_->starts;
    // Mostly the newest items are asked for: the last chunk first.
    if (i >= starts.back()) return starts.size() - 1;
    return static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), i) - starts.begin()) - 1;
  }
  void startChunk(std::vector<T> items) {
    store_->starts.push_back(store_->size);
    store_->chunks.push_back(std::move(items));
  }
  // A store of this list's items alone.
  void own() {
    if (store_ && store_.use_count() == 1 && store_->size == size_) return;
    auto fresh = std::make_shared<Store>();
    if (store_ && size_ > 0) {
      std::vector<T> items;
      items.reserve(size_);
      for (const T& item : *this) items.push_back(item);
      fresh->starts.push_back(0);
      fresh->chunks.push_back(std::move(items));
      fresh->size = size_;
    }
    store_ = std::move(fresh);
  }

  std::shared_ptr<Store> store_;
  size_t size_ = 0;
};

}  // namespace velmor
