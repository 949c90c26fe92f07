#pragma once
// The cells of the items that intersect a list's bounds, shared by the table and the collection: the
// reuse pool, the cells on screen by index path, dequeueing, retiring, and the tiling pass that
// brings the cells on screen in line with the bounds.
//
// Tiling runs data source and delegate code, which may ask to tile again (a scroll from inside a
// call) or reload the data. Neither runs inside a pass: a nested tile marks the pass for another
// round, a reload during a pass is done at the start of the next round, and the cell made for a row
// that the reload may have removed goes back to the pool. Eight rounds at most.
//
// The owner (a friend) answers the tiling pass's questions:
//   Rect bounds();
//   void reloadDuringTile();                                  // the reload asked for during a pass
//   std::vector<std::pair<IndexPath, Rect>> wantedIn(const Rect& visible);  // in order
//   std::shared_ptr<Cell> cellFromDataSource(const IndexPath&);
//   void placeCell(const std::shared_ptr<Cell>&, const IndexPath&, const Rect& frame, bool fresh);
//   void retireCell(const IndexPath&, const std::shared_ptr<Cell>&);        // calls retire() below
//   void placeDecorations(const Rect& visible);              // after a pass that settled
//   void finishTile();                                        // the same, once the bounds are stored

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Log.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ReusePool.h"
#include "platform/ui/View.h"

namespace ui {

template <class Cell>
class VisibleRange {
 public:
  using Cells = std::map<IndexPath, std::shared_ptr<Cell>>;

  ReusePool<Cell>& pool() { return pool_; }

  // A cell that left the screen under `identifier`, made ready for reuse, else a new one from the
  // registered factory (named and woken), else nullptr.
  std::shared_ptr<Cell> dequeue(const std::string& identifier) {
    bool made = false;
    auto cell = pool_.dequeue(identifier, &made);
    if (!cell) return nullptr;
    if (made) {
      if (cell->reuseIdentifier().empty()) cell->setReuseIdentifier(identifier);
      cell->awakeFromNib();
    } else {
      cell->prepareForReuse();
    }
    return cell;
  }

  // Takes a cell off the screen into the pool, unselected.
  void retire(const std::shared_ptr<Cell>& cell) {
    cell->removeFromSuperview();
    cell->setSelected(false);
    cell->setHighlighted(false);
    pool_.enqueue(cell->reuseIdentifier(), cell);
  }

  // Retires every cell on screen through the owner.
  template <class Owner>
  void retireAll(Owner& owner) {
    auto old = std::move(cells_);
    cells_.clear();
    for (auto& [ip, cell] : old) owner.retireCell(ip, cell);
  }

  // Retires the cells of `items` that show, through the owner.
  template <class Owner>
  void retireItems(Owner& owner, const std::vector<IndexPath>& items) {
    for (const IndexPath& ip : items) {
      auto it = cells_.find(ip);
      if (it == cells_.end()) continue;
      auto cell = it->second;
      cells_.erase(it);
      owner.retireCell(ip, cell);
    }
  }

  Cells& cells() { return cells_; }
  std::shared_ptr<Cell> cellAt(const IndexPath& ip) const {
    auto it = cells_.find(ip);
    return it == cells_.end() ? nullptr : it->second;
  }
  bool shows(const IndexPath& ip) const { return cells_.count(ip) != 0; }
  std::vector<std::shared_ptr<Cell>> visibleCells() const {
    std::vector<std::shared_ptr<Cell>> out;
    for (auto& [ip, cell] : cells_) out.push_back(cell);
    return out;
  }
  std::vector<IndexPath> visibleIndexPaths() const {
    std::vector<IndexPath> out;
    for (auto& [ip, cell] : cells_) out.push_back(ip);
    return out;
  }
  std::optional<IndexPath> indexPathOf(const Cell* cell) const {
    for (auto& [ip, c] : cells_) {
      if (c.get() == cell) return ip;
    }
    return std::nullopt;
  }

  // Whether the cells were laid out for other bounds than `b`.
  bool tiledFor(const Rect& b) const { return b == tiledBounds_; }
  bool isTiling() const { return tiling_; }
  // A reload asked for while a pass runs; done by the pass.
  void reloadLater() { reloadPending_ = true; }
  // A reload still owed once tiling stopped (the rounds ran out); it is the caller's now.
  bool takePendingReload() { return std::exchange(reloadPending_, false); }

  // One tiling pass; `noCell` starts the line logged for an item the data source gave no cell.
  template <class Owner>
  void tile(Owner& owner, const char* noCell) {
    if (tiling_) {
      retile_ = true;
      return;
    }
    tiling_ = true;
    for (int pass = 0; pass < 8; ++pass) {
      retile_ = false;
      if (reloadPending_) {
        reloadPending_ = false;
        owner.reloadDuringTile();
      }
      const Rect vis = owner.bounds();
      const auto want = owner.wantedIn(vis);
      // In order (as the owner gives them): looked up by binary search.
      const auto wanted = [&want](const IndexPath& ip) {
        auto it = std::lower_bound(want.begin(), want.end(), ip,
                                   [](const auto& w, const IndexPath& p) { return w.first < p; });
        return it != want.end() && it->first == ip;
      };

      // Items that left go first, so that their cells are the ones dequeued next.
      std::vector<std::pair<IndexPath, std::shared_ptr<Cell>>> leaving;
      for (auto& [ip, cell] : cells_) {
        if (!wanted(ip)) leaving.emplace_back(ip, cell);
      }
      for (auto& [ip, cell] : leaving) {
        cells_.erase(ip);
        owner.retireCell(ip, cell);
      }

      for (const auto& [ip, frame] : want) {
        if (unsettled()) break;
        auto it = cells_.find(ip);
        const bool fresh = it == cells_.end();
        std::shared_ptr<Cell> cell;
        if (fresh) {
          cell = owner.cellFromDataSource(ip);
          if (reloadPending_) {
            // The call reloaded the data: this item may be gone; keep the cell for reuse and start over.
            if (cell) pool_.enqueue(cell->reuseIdentifier(), cell);
            break;
          }
          if (!cell) {
            base::logError(std::string(noCell) + " " + ip.description());
            cell = std::make_shared<Cell>();
          }
          cells_[ip] = cell;
        } else {
          cell = it->second;
        }
        owner.placeCell(cell, ip, frame, fresh);
      }
      if (!unsettled()) owner.placeDecorations(vis);
      tiledBounds_ = vis;
      if (!unsettled()) {
        owner.finishTile();
        break;
      }
    }
    tiling_ = false;
  }

 private:
  bool unsettled() const { return retile_ || reloadPending_; }

  ReusePool<Cell> pool_;
  Cells cells_;
  Rect tiledBounds_;
  bool tiling_ = false;
  bool retile_ = false;
  bool reloadPending_ = false;
};

}  // namespace ui
