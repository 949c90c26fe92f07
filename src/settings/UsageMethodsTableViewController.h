#pragma once
// The help topic list (scene "UsageMethods" of storyboard Mine): a static table whose even rows 2 to
// 22, less 8, open their topic on the detail screen.

#include <memory>
#include <vector>

#include "platform/ui/TableView.h"

namespace velmor {

class UsageMethodsTableViewController : public ui::TableViewController {
 public:
  static constexpr int kRowCount = 25;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  int numberOfRowsInSection(ui::TableView&, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  void BackAction();

 private:
  std::vector<std::shared_ptr<ui::TableViewCell>> cells_;
};

}  // namespace velmor
