#pragma once
// The screen shown right after a recording (scene "Publish" of "Main"), pushed onto the recorder
// stack. It copies the recorded video and its thumbnail into the documents folder "Test", makes them
// the screen's own upload task, and lists every upload task of the kit: a row starts its upload, or
// opens the uploaded video once finished. Two sample actions start a recorder with typed parameters
// and delete the other tasks with their copies.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/RecordingKit.h"
#include "platform/ui/Control.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "src/record/UploadTaskCell.h"

namespace velmor {

class PublishViewController : public ui::ViewController,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate,
                              public UploadTaskCellDelegate,
                              public services::RecorderDelegate {
 public:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // Fills taskArray from the kit, each task pointed into the current "Test" folder.
  void setupData();
  // Copies both files into "Test" and makes an upload task of the copies, appended to taskArray.
  // Returns it (nullptr without a video).
  services::UploadTaskRef saveVideo(const std::string& videoPath, const std::string& thumbnailPath);
  // The folder "Test" of the documents folder.
  static std::filesystem::path testFolder();

  // Task table.
  int numberOfRowsInSection(ui::TableView&, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  bool canEditRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  void commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle, const ui::IndexPath&) override;
  void uploadButtonClicked(UploadTaskCell& cell) override;

  // Sample actions.
  void deleteButtonClick();
  void testButtonClick();
  // Kit callbacks while this screen is the kit's delegate (after testButtonClick).
  void recorder(services::RecorderViewController& recorder, const std::optional<std::string>& videoPath,
                const std::optional<std::string>& thumbnailPath) override;
  bool answersRecorderCancel() const override { return true; }
  void recorderCancel(services::RecorderViewController& recorder) override;

  // The address of a finished upload's video: storage host, remote id and token, the last two
  // percent-encoded; "" without a remote id.
  static std::string videoAddress(const std::string& remoteId);

  // ---- state ----
  std::vector<services::UploadTaskRef> taskArray;
  // The task of this screen's recording: rows and the delete action leave it and its files alone.
  services::UploadTaskRef ownTask;
  std::shared_ptr<ui::TableView> tableView;
  std::shared_ptr<ui::ImageView> img;
  std::shared_ptr<ui::TextField> minDurationTextField, maxDurationTextField, bitRateTextField;
  std::shared_ptr<ui::TextField> widthTextField, heightTextField;
  std::shared_ptr<ui::Button> deleteButton, testButton;

 private:
  std::shared_ptr<PublishViewController> self();
  void reloadSoon();
};

}  // namespace velmor
