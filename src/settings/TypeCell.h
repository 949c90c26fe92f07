#pragma once
// A row of the feedback type list (reuse identifier "cell"): the type's name, and a button over the
// whole row that the list wires to its choice.

#include <memory>

#include "platform/ui/TableView.h"
#include "src/model/Models.h"

namespace velmor {

class TypeCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "cell";

  TypeCell();
  // Shows the type's name.
  void refreshUI(const TypeModel& model);
  void layoutSubviews() override;

  std::shared_ptr<ui::Label> name;
  std::shared_ptr<ui::Button> btn;
};

}  // namespace velmor
