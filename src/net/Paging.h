#pragma once
// Paging of a list: pages count from 1 and go out as "%ld" text under `page_no`. Pulling down asks
// for page 1, pulling up for the page after the last one that loaded. One page request is under way
// at a time; a pull-down supersedes whatever was under way, and the superseded reply is dropped.
//
// The list is replaced only when page 1 succeeds, so a refused first page keeps what is shown. A page
// that failed or was refused is asked for again by the next pull-up (the page number goes back).
// The server decides the page size: an empty page past the end still counts as loaded.
//
//   auto r = pager.refresh();                     // or: auto r = pager.loadMore(); if (!r) return;
//   params.push_back({"page_no", r->page_no()});  // r is a PageRequest
//   ... reply:
//   if (!handleReply(vc, error, data, [&](auto& root) { pager.succeeded(r, items, mapped(root)); }))
//     pager.failed(r);

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmor {

struct PageRequest {
  long page = 1;
  uint64_t serial = 0;
  std::string page_no() const { return std::to_string(page); }
  // A successful reply to this request replaces the list instead of extending it.
  bool replacesList() const { return page == 1; }
};

class Pager {
 public:
  // Pull down: page 1.
  PageRequest refresh() { return begin(1); }
  // Pull up: the next page, or nothing while a page request is still under way.
  std::optional<PageRequest> loadMore() {
    if (outstanding_) return std::nullopt;
    return begin(loaded_ + 1);
  }

  // Whether a reply to `r` is still wanted.
  bool isCurrent(const PageRequest& r) const { return outstanding_ && *outstanding_ == r.serial; }

  // A successful reply to `r`; false (and nothing changes) when it is no longer current.
  bool succeeded(const PageRequest& r) {
    if (!isCurrent(r)) return false;
    outstanding_.reset();
    loaded_ = r.page;
    page_ = r.page;
    return true;
  }
  // The same, and the items go into `list`: replacing it for page 1, appended after it otherwise.
  template <class T>
  bool succeeded(const PageRequest& r, std::vector<T>& list, std::vector<T> items) {
    if (!succeeded(r)) return false;
    if (r.replacesList()) list.clear();
    for (auto& item : items) list.push_back(std::move(item));
    return true;
  }
  // A failed or refused reply to `r`: the page number goes back to the last page that loaded.
  void failed(const PageRequest& r) {
    if (!isCurrent(r)) return;
    outstanding_.reset();
    page_ = loaded_ > 0 ? loaded_ : 1;
  }
  // Drops the reply of the request under way (the list now shows something else).
  void cancel() {
    if (!outstanding_) return;
    outstanding_.reset();
    page_ = loaded_ > 0 ? loaded_ : 1;
  }
  // Back to the start: nothing loaded, any reply under way dropped.
  void reset() {
    outstanding_.reset();
    loaded_ = 0;
    page_ = 1;
  }

  // The page number in force: the one last sent, or after a failure the last one that loaded.
  long page_no() const { return page_; }
  // The last page that loaded (0 before any).
  long loadedPage() const { return loaded_; }
  bool isLoading() const { return outstanding_.has_value(); }

 private:
  PageRequest begin(long page) {
    PageRequest r{page, ++serial_};
    outstanding_ = r.serial;
    page_ = page;
    return r;
  }

  long page_ = 1;
  long loaded_ = 0;
  uint64_t serial_ = 0;
  std::optional<uint64_t> outstanding_;
};

// Paging of search results, for screens that search again as the user types. Each new text starts
// again at page 1; pulls page through the text searched last. Only the reply to the request sent last
// for the newest text counts: replies to earlier texts or superseded pages are dropped before anything
// is read from them.
struct SearchRequest {
  PageRequest page;
  std::string text;
  std::string page_no() const { return page.page_no(); }
  bool replacesList() const { return page.replacesList(); }
};

class SearchPager {
 public:
  // A new text: page 1 for it.
  SearchRequest search(std::string text) {
    text_ = std::move(text);
    pager_.reset();
    return {pager_.refresh(), text_};
  }
  // Pull down: page 1 of the text searched last; nothing before the first text.
  std::optional<SearchRequest> refresh() {
    if (text_.empty()) return std::nullopt;
    return SearchRequest{pager_.refresh(), text_};
  }
  // Pull up: the next page of the text searched last; nothing before the first text or while a page
  // request is under way.
  std::optional<SearchRequest> loadMore() {
    if (text_.empty()) return std::nullopt;
    auto r = pager_.loadMore();
    if (!r) return std::nullopt;
    return SearchRequest{*r, text_};
  }

  bool isCurrent(const SearchRequest& r) const { return r.text == text_ && pager_.isCurrent(r.page); }
  template <class T>
  bool succeeded(const SearchRequest& r, std::vector<T>& list, std::vector<T> items) {
    if (r.text != text_) return false;
    return pager_.succeeded(r.page, list, std::move(items));
  }
  void failed(const SearchRequest& r) {
    if (r.text == text_) pager_.failed(r.page);
  }

  // The text searched last ("" before the first).
  const std::string& text() const { return text_; }
  long page_no() const { return pager_.page_no(); }
  bool isLoading() const { return pager_.isLoading(); }

 private:
  std::string text_;
  Pager pager_;
};

}  // namespace velmor
