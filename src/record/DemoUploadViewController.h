#pragma once
// Kit sample: uploads the video shipped with the app ("Default" mp4 and jpg) and opens it once
// uploaded. No screen of the app leads here.

#include <memory>

#include "platform/ui/Control.h"
#include "platform/ui/ViewController.h"

namespace velmor {

class DemoUploadViewController : public ui::ViewController {
 public:
  void viewDidLoad() override;
  void uploadButtonClicked();
  void openButtonClicked();

  std::shared_ptr<ui::Label> percentLabel;
  std::shared_ptr<ui::Label> remoteIdLabel;
};

}  // namespace velmor
