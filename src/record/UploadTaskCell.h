#pragma once
// A row of the upload-task list: the task's id and upload id, its progress ("%f") and one button,
// "上传" before the upload has finished and "打开视频" after.

#include <memory>

#include "platform/services/UploadQueue.h"
#include "platform/ui/TableView.h"

namespace velmor {

class UploadTaskCell;

class UploadTaskCellDelegate {
 public:
  virtual ~UploadTaskCellDelegate() = default;
  virtual void uploadButtonClicked(UploadTaskCell& cell) = 0;
};

class UploadTaskCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "UploadTaskCellID";
  static constexpr double kHeight = 120;

  UploadTaskCell();
  void setUploadTask(services::UploadTaskRef task);
  // The button's action.
  void uploadButtonClicked();

  std::shared_ptr<ui::Label> filePathLabel;
  std::shared_ptr<ui::Label> cidLabel;
  std::shared_ptr<ui::Button> actionButton;
  std::shared_ptr<ui::Label> statusLabel;
  services::UploadTaskRef uploadTask;
  std::weak_ptr<UploadTaskCellDelegate> delegate;
};

}  // namespace velmor
