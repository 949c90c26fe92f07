#pragma once
// The system notices addressed to the signed-in user, paged, read-only. A row's height follows its
// text's height; each notice's text is measured once per table width, not at every reload.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "src/messages/SystemNotesViewCell.h"
#include "src/model/Models.h"
#include "src/net/Paging.h"

namespace velmor {

class SystemNotesViewController : public ui::ViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate {
 public:
  SystemNotesViewController();

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void requestData(PageRequest r);
  void refreshData_new();
  void refreshData_more();
  void endRefresh();
  void BackAction();

  int numberOfRowsInSection(ui::TableView&, int) override { return static_cast<int>(dataArr.size()); }
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tv,
                                                           const ui::IndexPath& ip) override;
  double heightForRowAtIndexPath(ui::TableView& tv, const ui::IndexPath& ip) override;
  void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {}

  std::shared_ptr<ui::TableView> systemtableView;
  std::vector<SystemNotesModel> dataArr;
  Pager page_no;
  // How many texts have been measured (each item once per width).
  size_t measurements = 0;

 private:
  struct Measured {
    double width = -1;
    double height = 0;
  };
  // One per item of dataArr.
  std::vector<Measured> heights_;
};

}  // namespace velmor
