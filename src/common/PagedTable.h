#pragma once
// The wiring every paged list screen shares, written once: the "返回" item, the pull-down and pull-up
// controls on the list's table, the pulls, and the reply of one page request.
//
// A screen keeps its own pager, list and table, and its steps stay thin calls into this:
//
//   viewDidLoad:         pagedTable::attach(*this, *tableView);     // back item and both controls
//   refreshData_new():   pagedTable::pullDown(*this, pager);        // requestData(page 1), endRefresh()
//   refreshData_more():  pagedTable::pullUp(*this, pager);          // requestData(next page), endRefresh()
//   requestData(r):      call.send(pagedTable::reply(weakSelf(this), r, &X::pager, &X::tableView,
//                            [r](X& s, const base::Json& root) { s.pager.succeeded(r, s.list, ...); }));
//
// The reply is dropped when the screen is gone or a newer page request superseded it (before anything
// is read from it). Otherwise the reply pattern runs; on success `take` puts the items into the list
// through the pager and the table reloads; a failed or refused page goes back to the pager, so the next
// pull asks for it again. `take` may answer false for a reply that carries no usable list: that counts
// as a refusal.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/ui/NavigationItem.h"
#include "platform/ui/Refresh.h"
#include "platform/ui/TableView.h"
#include "src/net/Reply.h"
#include "src/ui/SharedSelf.h"

namespace velmor::pagedTable {

// The list's table, below the 64-point navigation bar and as wide and as tall as the rest of `view`,
// which takes `background`.
inline std::shared_ptr<ui::TableView> addTableBelowBar(ui::View& view, const gfx::Color& background,
                                                      const std::string& identifier) {
  constexpr double kBarHeight = 64;
  view.setBackgroundColor(background);
  const gfx::Rect b = view.bounds();
  auto table = std::make_shared<ui::TableView>(gfx::Rect(0, kBarHeight, b.width(), b.height() - kBarHeight));
  table->setAccessibilityIdentifier(identifier);
  view.addSubview(table);
  return table;
}

// The "返回" item on the left of the bar; it runs `back` on the screen.
template <class Screen>
void addBackItem(Screen& screen, void (Screen::*back)() = &Screen::BackAction, const char* id = "BackAction") {
  auto weak = weakSelf(&screen);
  auto item = std::make_shared<ui::BarButtonItem>();
  item->image = gfx::Image::named("返回");
  item->accessibilityIdentifier = id;
  item->action = [weak, back] {
    if (auto s = weak.lock()) ((*s).*back)();
  };
  screen.navigationItem().leftBarButtonItem = item;
}

// Pulling `list` down runs the screen's refreshData_new (when it has the header), pulling it up its
// refreshData_more; a screen with more than one list names the pair of each.
template <class Screen>
void attachRefresh(Screen& screen, ui::ScrollView& list, bool withHeader = true,
                   void (Screen::*pullDown)() = &Screen::refreshData_new,
                   void (Screen::*pullUp)() = &Screen::refreshData_more) {
  auto weak = weakSelf(&screen);
  if (withHeader) {
    ui::RefreshHeader::attach(list, [weak, pullDown] {
      if (auto s = weak.lock()) ((*s).*pullDown)();
    });
  }
  ui::RefreshFooter::attach(list, [weak, pullUp] {
    if (auto s = weak.lock()) ((*s).*pullUp)();
  });
}

// Both of the above.
template <class Screen>
void attach(Screen& screen, ui::TableView& table, bool withHeader = true) {
  addBackItem(screen);
  attachRefresh(screen, table, withHeader);
}

namespace detail {
template <class R>
std::optional<R> asOptional(R r) {
  return r;
}
template <class R>
std::optional<R> asOptional(std::optional<R> r) {
  return r;
}
}  // namespace detail

// Pull down: page 1 goes out through `send` (a search pager has none before its first text), then the
// screen's refresh controls close.
template <class Screen, class P, class Send>
void pullDown(Screen& screen, P& pager, Send&& send) {
  if (auto r = detail::asOptional(pager.refresh())) send(*r);
  screen.endRefresh();
}
// Pull up: the page after the last one loaded, unless a page request is still under way.
template <class Screen, class P, class Send>
void pullUp(Screen& screen, P& pager, Send&& send) {
  if (auto r = pager.loadMore()) send(*r);
  screen.endRefresh();
}
// The same, sent through the screen's requestData.
template <class Screen, class P>
void pullDown(Screen& screen, P& pager) {
  pullDown(screen, pager, [&screen](auto r) { screen.requestData(std::move(r)); });
}
template <class Screen, class P>
void pullUp(Screen& screen, P& pager) {
  pullUp(screen, pager, [&screen](auto r) { screen.requestData(std::move(r)); });
}

// Closes the refresh controls of `table`, if there is one yet.
inline void endRefresh(ui::TableView* table) {
  if (table) table->endRefreshing();
}

struct NothingToUndo {
  template <class Screen>
  void operator()(Screen&) const {}
};

// The reply block of page request `r`. `pagerOf` and `tableOf` find the screen's pager and table (a
// member pointer, or a function of the screen); `superseded` runs for a reply that is dropped because a
// newer request took over.
template <class Screen, class R, class PagerOf, class TableOf, class Take, class Superseded = NothingToUndo>
ReturnBlock reply(std::weak_ptr<Screen> weak, R r, PagerOf pagerOf, TableOf tableOf, Take take,
                  Superseded superseded = {}) {
  return [weak = std::move(weak), r = std::move(r), pagerOf, tableOf, take = std::move(take), superseded](
             const RequestError* error, const std::optional<std::string>& data) {
    auto s = weak.lock();
    if (!s) return;
    auto& pager = std::invoke(pagerOf, *s);
    if (!pager.isCurrent(r)) {
      superseded(*s);
      return;
    }
    bool usable = true;
    const bool ok = handleReply(*s, error, data, [&](const base::Json& root) {
      if constexpr (std::is_void_v<std::invoke_result_t<const Take&, Screen&, const base::Json&>>) {
        take(*s, root);
      } else {
        usable = take(*s, root);
        if (!usable) return;
      }
      if (const auto& table = std::invoke(tableOf, *s)) table->reloadData();
    });
    if (!ok || !usable) pager.failed(r);
  };
}

}  // namespace velmor::pagedTable
