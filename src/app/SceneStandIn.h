#pragma once
// A scene whose screen is not built yet opens a stand-in rather than a blank page: the navigation bar
// with its back button, the identifier as the title (unless the opener set one), and one "key: value"
// row for each value the opener set. The values stay readable as on any placeholder.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/ViewController.h"

namespace velmor {

class SceneStandIn : public ui::PlaceholderViewController {
 public:
  void viewDidLoad() override;
  void setValue(const std::string& key, const base::Value& v) override;
  // One label per value, in key order.
  const std::vector<std::shared_ptr<ui::Label>>& rows() const { return rows_; }

 private:
  void showValues();
  std::vector<std::shared_ptr<ui::Label>> rows_;
};

// Gives every declared scene that has no factory a stand-in. A screen's own factory replaces it
// whether it is registered before or after this runs.
void registerSceneStandIns();

}  // namespace velmor
