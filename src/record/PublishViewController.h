#pragma once
// The screen shown right after a recording (scene "Publish" of "Main"), pushed onto the recorder
// stack. It copies the recorded video and its thumbnail into the documents folder "Test", makes them
// the screen's own upload task, and offers the form: a description with hot tags and @-mentions,
// public or private, and the publish button, which uploads the task and registers the video with the
// server. Below the form it lists every upload task of the kit: a row starts its upload, or opens the
// uploaded video once finished, or registers an upload that finished without its registration. Two
// sample actions, for developers, start a recorder with typed parameters and delete the other tasks
// with their copies.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/NotificationCenter.h"
#include "platform/services/Location.h"
#include "platform/services/RecordingKit.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Control.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"
#include "src/net/Api.h"
#include "src/record/FriendSearchController.h"
#include "src/record/UploadTaskCell.h"
#include "src/ui/keyboardTools.h"

namespace velmor {

class PublishViewController : public ui::ViewController,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate,
                              public UploadTaskCellDelegate,
                              public services::RecorderDelegate,
                              public ui::TextViewDelegate,
                              public FriendSearchDelegate,
                              public services::LocationManagerDelegate {
 public:
  // The description's limit, in UTF-16 units.
  static constexpr size_t kMaxDescription = 150;
  // The first row of hot tags.
  static constexpr double kTagsTop = 439;

  // Where a publish stands; a press counts only while idle.
  enum class PublishPhase { Idle, Uploading, Registering, Published };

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

  // ---- the form ----
  // Asks for the hot tags; UI lays out their buttons and makes the keyboard toolbar.
  void requestData();
  void UI();
  // A hot tag's button (tag = index + 1): its name is appended to the description.
  void click(int tag);
  // Visibility: tag 1 public ("1"), any other private ("0").
  void cation(ui::Button& button);
  // Publishes: uploads this screen's own task, then registers the video (upload_video).
  void upload();
  void upload_video();
  // Opens the friend picker; its pick: "@name" appended to the description, the id to friend_id.
  void friendaction();
  void getPeopleId(const std::string& friendId, const std::string& name) override;
  // The place button: locates the device and shows where it is.
  void mapaction();
  void startLocating();
  void didChangeAuthorizationStatus(services::LocationManager&,
                                    services::AuthorizationStatus status) override;
  void didUpdateLocations(services::LocationManager&,
                          const std::vector<services::Location>& locations) override;
  void enterAction();
  void cancelAction();
  void closeKeyboard();
  void tapGesture();
  PublishPhase phase() const { return phase_; }

  // The description cut to its first 150 UTF-16 units, never inside a character (a surrogate pair,
  // an emoji with its modifiers, a flag): the cut falls at the last whole character that fits.
  static std::string cutDescription(const std::string& text);
  // The cover address of an upload, formed as the video's.
  static std::string coverAddress(const std::string& remoteId);

  void textViewDidBeginEditing(ui::TextView&) override;
  bool shouldChangeTextInRange(ui::TextView&, text::Range range, const std::string& replacement) override;
  void textViewDidChange(ui::TextView&) override;
  void textViewDidEndEditing(ui::TextView&) override;

  // Task table.
  int numberOfRowsInSection(ui::TableView&, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  bool canEditRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  // Swipe delete. A task whose upload runs or whose video is not yet published goes only once the
  // person confirms, and then with its copies; an idle one at once, its copies left.
  void commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle, const ui::IndexPath&) override;
  void uploadButtonClicked(UploadTaskCell& cell) override;

  // Sample actions (built only when the configuration's developer_samples is on). Delete-all asks
  // first, and spares this screen's task and every task a delete would ask about.
  void deleteButtonClick();
  void deleteAll();
  void testButtonClick();
  // Kit callbacks while this screen is the kit's delegate (after testButtonClick).
  void recorder(services::RecorderViewController& recorder, const std::optional<std::string>& videoPath,
                const std::optional<std::string>& thumbnailPath) override;
  bool answersRecorderCancel() const override { return true; }
  void recorderCancel(services::RecorderViewController& recorder) override;

  // The address of a finished upload's video: storage host and remote id, with the user's
  // `accessToken` when one is stored (never the storage's own token); "" without a remote id.
  static std::string videoAddress(const std::string& remoteId);

  // ---- state ----
  std::vector<std::string> dataArr;  // hot tag names, "#更多#" last
  std::string type_btn = "1";
  std::string friend_id;
  int type = 1;
  std::string size, video_url, cover_avatar;
  std::shared_ptr<KeyboardToolbar> keyboardtools;
  std::shared_ptr<services::LocationManager> manager;
  std::shared_ptr<services::Geocoder> geocoder;
  std::shared_ptr<ui::ScrollView> tableview;
  std::shared_ptr<ui::View> headerview;
  std::shared_ptr<ui::TextView> textview;
  std::shared_ptr<ui::Label> label, corver_lb, la_shangchuan;
  std::shared_ptr<ui::Button> friends, map, fabu, privateButton, uploadButton;
  std::vector<std::shared_ptr<ui::Button>> tagButtons;
  std::shared_ptr<ui::ActivityIndicator> activity;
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
  void addSampleControls();
  // The steps of viewDidLoad, in order.
  void colourNavigationBar();
  void buildForm(const std::string& thumbnail);
  void buildFormButtons();
  void buildUploadCover();
  void buildTaskTable();
  void wireKeyboardDismissal();
  // What the registration of this screen's video sends, as the form stands.
  api::AddVideoFields registrationFields() const;
  // Sends the registrations of listed uploads that finished without one.
  void registerFinishedUploads();
  void observeRegistration();
  // This screen's task is registered: the notice, then back to the recorder.
  void didRegister();
  // Takes a task out of the list and the kit; `withFiles` removes its copies in "Test" too.
  void removeTask(const services::UploadTaskRef& task, bool withFiles);
  void reloadSoon();
  void uploadFailed();
  void hideProgress();
  void placeTaskTable();

  PublishPhase phase_ = PublishPhase::Idle;
  // The recorder's own files of this screen's video (the task holds copies).
  std::vector<std::string> recordedFiles_;
  // The dark box of the upload's spinner and percentage.
  std::shared_ptr<ui::View> uploadBox_;
  base::ObserverToken registration_;
};

}  // namespace velmor
