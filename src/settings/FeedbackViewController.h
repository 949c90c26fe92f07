#pragma once
// Feedback (scene "Feedback" of storyboard Mine): the user picks a type from the list the server
// supplies, writes a message of at most 500 UTF-16 units and an optional contact, and sends it.
// The type sent is the chosen row + 1.

#include <memory>
#include <vector>

#include "platform/ui/Gesture.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "src/model/Models.h"
#include "src/net/InFlight.h"

namespace velmor {

class FeedbackViewController : public ui::ViewController,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate {
 public:
  static constexpr size_t kMaxMessageLength = 500;
  static constexpr double kTypeRowHeight = 30;

  std::vector<TypeModel> dataArr;
  long select = 0;  // the chosen type as row + 1; 0 = none

  // Outlets.
  std::shared_ptr<ui::Button> type_btn;
  std::shared_ptr<ui::TextField> advise_field;
  std::shared_ptr<ui::TextField> contact_field;
  std::shared_ptr<ui::TableView> tableView;
  std::shared_ptr<ui::Button> save_btn;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void typeAction();
  void requestData();
  void click_btn(ui::Button& sender);
  void SaveAction();
  void keyboardHide(ui::GestureRecognizer& tap);
  void BackAction();

  // A feedback is on its way: another press sends nothing until its reply is in.
  bool isSending() const { return sending_.busy(); }

  int numberOfRowsInSection(ui::TableView&, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

 private:
  std::shared_ptr<FeedbackViewController> self();
  InFlight sending_;
};

}  // namespace velmor
