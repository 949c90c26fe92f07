#pragma once
// A position in a sectioned list: section and row (tables) or item (collections).

#include <compare>
#include <string>

namespace ui {

struct IndexPath {
  int section = 0;
  int row = 0;

  static IndexPath forRow(int row, int section) { return {section, row}; }
  static IndexPath forItem(int item, int section) { return {section, item}; }
  // Collections call the row an item.
  int item() const { return row; }

  auto operator<=>(const IndexPath&) const = default;
  bool operator==(const IndexPath&) const = default;
  // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on a chain of operator+ here.
  std::string description() const {
    std::string s = "{";
    s.append(std::to_string(section)).append(", ").append(std::to_string(row)).append("}");
    return s;
  }
};

}  // namespace ui
