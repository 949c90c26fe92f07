#pragma once
// Cells kept for reuse by identifier, and the factories registered to make new ones (tables and
// collections share it).

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ui {

template <class Cell>
class ReusePool {
 public:
  using Factory = std::function<std::shared_ptr<Cell>()>;

  void registerFactory(const std::string& identifier, Factory f) { factories_[identifier] = std::move(f); }

  // A cell that left the screen under `identifier` (most recent first), else a new one from the
  // registered factory, else nullptr. `made` tells which.
  std::shared_ptr<Cell> dequeue(const std::string& identifier, bool* made = nullptr) {
    if (made) *made = false;
    auto it = pool_.find(identifier);
    if (it != pool_.end() && !it->second.empty()) {
      auto cell = it->second.back();
      it->second.pop_back();
      return cell;
    }
    auto f = factories_.find(identifier);
    if (f == factories_.end() || !f->second) return nullptr;
    auto cell = f->second();
    if (cell && made) *made = true;
    return cell;
  }

  void enqueue(const std::string& identifier, std::shared_ptr<Cell> cell) {
    if (cell && !identifier.empty()) pool_[identifier].push_back(std::move(cell));
  }

 private:
  std::map<std::string, Factory> factories_;
  std::map<std::string, std::vector<std::shared_ptr<Cell>>> pool_;
};

}  // namespace ui
