#pragma once
// The more-music screen, presented over the recorder. Closing it asks the kit to reload its music,
// which from then on offers the longer list.

#include <memory>

#include "platform/ui/Control.h"
#include "platform/ui/ViewController.h"

namespace velmor {

class MoreMusicViewController : public ui::ViewController {
 public:
  void viewDidLoad() override;
  void closeButtonClick();

  std::shared_ptr<ui::Button> closeButton;
};

}  // namespace velmor
