// The publish form: hot tags, the description's limit, visibility and mentions, and publishing
// through the screen's own upload task and the video's registration.
#include <filesystem>
#include <fstream>

#include "platform/base/Utf16.h"
#include "platform/services/Location.h"
#include "platform/services/RecordingKit.h"
#include "platform/text/TextLayout.h"
#include "platform/ui/Alert.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Responder.h"
#include "src/common/MusicList.h"
#include "src/model/DefaultsKeys.h"
#include "src/record/PublishViewController.h"
#include "tests/src/feed/home_fixture.h"

namespace velmor::testing {
namespace {

namespace fs = std::filesystem;

class PublishFormTest : public HomeFixture {
 protected:
  void SetUp() override {
    HomeFixture::SetUp();
    launch();
    signIn("7");
  }
  std::string file(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  std::shared_ptr<PublishViewController> open(const std::string& videoBytes = "VIDEO",
                                              bool withThumbnail = true) {
    const fs::path dir = testsupport::PlatformTest::home() / "rec";
    defaults().setObject(file(dir / "r.mp4", videoBytes), defaults::videoPath);
    defaults().setObject(withThumbnail ? file(dir / "r.jpg", "J") : std::string(), defaults::thumbnailPath);
    auto p = std::make_shared<PublishViewController>();
    nav->pushViewController(p, false);
    return p;
  }
  void answerTags(const base::Json& list) {
    ASSERT_TRUE(server->respondJsonTo("hotLabel", {{"status", "1"}, {"list", list}}));
    runUntilIdle();
  }
  static base::Json tags(int n) {
    base::Json l = base::Json::array();
    for (int i = 0; i < n; ++i) l.push_back({{"label_name", "#t" + std::to_string(i) + "#"}});
    return l;
  }
  size_t uploadIndex() const { return *server->find("/v/upload"); }
  std::optional<size_t> lastAddVideo() const {
    std::optional<size_t> at;
    for (size_t i = 0; i < server->count(); ++i)
      if (server->request(i).url.find("addVideo.action") != std::string::npos) at = i;
    return at;
  }
  size_t addVideos() const { return sent("addVideo.action"); }
};

TEST_F(PublishFormTest, HotTagsMakeRowsOfFourEndingWithMore) {
  struct Case {
    base::Json list;
    size_t buttons;
    double lastY;
  };
  const double w = (W - 50) / 4;
  for (const Case& c : {Case{tags(0), 1, 439}, Case{tags(3), 4, 439}, Case{tags(4), 5, 479},
                        // Not a list, or items without names: "#更多#" alone, "" names.
                        Case{base::Json("x"), 1, 439}, Case{base::Json::array({1, {{"a", 1}}}), 3, 439}}) {
    auto p = open();
    EXPECT_EQ(p->keyboardtools, nullptr);
    answerTags(c.list);
    ASSERT_EQ(p->tagButtons.size(), c.buttons) << c.list.dump();
    auto last = p->tagButtons.back();
    EXPECT_EQ(last->currentTitle(), "#更多#");
    EXPECT_EQ(last->frame().y(), c.lastY);
    EXPECT_EQ(last->frame().x(), 10 * (static_cast<double>((c.buttons - 1) % 4) + 1) +
                                     static_cast<double>((c.buttons - 1) % 4) * w);
    EXPECT_EQ(last->tag(), static_cast<int>(c.buttons));
    EXPECT_NE(p->keyboardtools, nullptr);
    EXPECT_EQ(p->textview->inputAccessoryView(), p->keyboardtools);
    if (c.buttons == 3) {
      EXPECT_EQ(p->tagButtons[0]->currentTitle(), "");
    }
    nav->popViewController(false);
  }

  // A tag tap appends its name; "#更多#" like any other. The tag buttons 1 and 2 leave visibility alone.
  auto p = open();
  answerTags(tags(2));
  EXPECT_TRUE(touch().tap(p->privateButton));
  EXPECT_TRUE(touch().tap(p->tagButtons[0]));
  EXPECT_TRUE(touch().tap(p->tagButtons[2]));
  EXPECT_EQ(p->textview->text(), "#t0##更多#");
  EXPECT_TRUE(p->label->isHidden());
  EXPECT_EQ(p->type_btn, "0");
  EXPECT_TRUE(p->privateButton->isSelected());
  EXPECT_FALSE(p->fabu->isSelected());
  EXPECT_TRUE(touch().tap(p->fabu));
  EXPECT_EQ(p->type_btn, "1");
  EXPECT_FALSE(p->privateButton->isSelected());
}

TEST_F(PublishFormTest, TheDescriptionBeingTypedStaysBetweenTheBarAndTheKeyboard) {
  for (const double height : {480.0, 568.0, 667.0}) {
    SCOPED_TRACE(height);
    ui::Application::shared().setScreenSize({320, height});
    auto p = open();
    answerTags(tags(0));
    p->textview->becomeFirstResponder();
    p->textview->insertText("今天去海边");
    const gfx::Rect field = p->textview->convertRectToView(p->textview->bounds(), nullptr);
    EXPECT_GE(field.minY(), nav->navigationBar()->frame().maxY());
    EXPECT_LE(field.maxY(), ui::Responder::keyboardFrame().minY());
    p->textview->resignFirstResponder();
    nav->popViewController(false);
  }
}

TEST_F(PublishFormTest, TheDescriptionIsCutAt150WithoutSplittingACharacter) {
  const std::string a149(149, 'a'), a150(150, 'a');
  const std::string flag = "\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3";  // two regional indicators, 4 units
  const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9";
  struct Case {
    std::string in, out;
  };
  for (const Case& c : {Case{a150, a150}, Case{a150 + "b", a150}, Case{a149 + "😀", a149},
                        Case{std::string(148, 'a') + flag, std::string(148, 'a')},
                        Case{std::string(147, 'a') + family, std::string(147, 'a')},
                        Case{std::string(75, 'a') + std::string(30, 'x') + "中文",
                             std::string(75, 'a') + std::string(30, 'x') + "中文"}}) {
    EXPECT_EQ(PublishViewController::cutDescription(c.in), c.out) << c.in.size();
    EXPECT_LE(base::utf16Length(PublishViewController::cutDescription(c.in)), 150u);
  }

  auto p = open();
  answerTags(tags(0));
  p->textview->becomeFirstResponder();
  p->textview->insertText(a150);
  EXPECT_EQ(p->textview->text(), a150);
  EXPECT_EQ(ui::AlertView::topAlert(), nullptr);
  // One more letter is refused with the alert; the text stays at 150.
  p->textview->insertText("b");
  ASSERT_NE(ui::AlertView::topAlert(), nullptr);
  EXPECT_EQ(ui::AlertView::topAlert()->message(), "超过最大字数不能输入了");
  EXPECT_EQ(p->textview->text(), a150);
  // A line feed passes the test; the change after it cuts back to 150.
  p->textview->pressReturn();
  EXPECT_EQ(p->textview->text(), a150);
  p->textview->resignFirstResponder();

  // The end of editing cuts a long text, except while a Chinese input method still composes.
  struct Ending {
    std::string language, marked;
    size_t length;
  };
  for (const Ending& e :
       {Ending{"zh-Hans", "zhong", 152}, Ending{"zh-Hans", "", 150}, Ending{"en-US", "zhong", 150}}) {
    ui::TextInputMode::setCurrentPrimaryLanguage(e.language);
    p->textview->becomeFirstResponder();
    p->textview->setText(a150 + "cc");
    p->textview->setMarkedText(e.marked);
    p->textview->resignFirstResponder();
    EXPECT_EQ(base::utf16Length(p->textview->text()), e.length) << e.language << e.marked;
    p->textview->unmarkText();
  }
  ui::TextInputMode::setCurrentPrimaryLanguage("en-US");

  // Tags past 150 are sent as typed when nothing is typed after them.
  auto q = open();
  answerTags(tags(1));
  q->textview->setText(a149);
  // The notice of the length limit, still up from the screen before, is closed first.
  if (auto alert = ui::AlertView::topAlert()) EXPECT_TRUE(touch().tap(alert->buttonViews().front()));
  EXPECT_TRUE(touch().tap(q->tagButtons[0]));
  EXPECT_EQ(base::utf16Length(q->textview->text()), 153u);
  EXPECT_TRUE(touch().tap(q->uploadButton));
  ASSERT_TRUE(server->find("/v/upload"));
  server->respondJson(uploadIndex(), {{"status", "1"}, {"id", "r1"}});
  runUntilIdle();
  ASSERT_TRUE(lastAddVideo());
  EXPECT_EQ(server->request(*lastAddVideo()).field("description"), a149 + "#t0#");
}

TEST_F(PublishFormTest, PublishingUploadsTheScreensOwnTaskThenRegistersAndPops) {
  defaults().setObject("tok", defaults::accessToken);
  // Another task listed after the screen's must not be the one published.
  auto p = open(std::string(3 * 1048576, 'v'));
  answerTags(tags(0));
  auto other = services::RecordingKit::shared().uploads().createTask(
      file(testsupport::PlatformTest::home() / "o.mp4", "O"), "");
  p->taskArray.push_back(other);
  p->getPeopleId("11", "甲");
  p->getPeopleId("12", "B");
  EXPECT_EQ(p->textview->text(), "@甲@B");
  EXPECT_TRUE(touch().tap(p->privateButton));

  EXPECT_TRUE(touch().tap(p->uploadButton));
  EXPECT_TRUE(touch().tap(p->uploadButton));  // a second press while uploading does nothing
  ASSERT_EQ(sent("/v/upload"), 1u);
  const size_t up = uploadIndex();
  server->progress(up, 1, 2);
  EXPECT_FALSE(p->la_shangchuan->isHidden());
  EXPECT_FALSE(p->corver_lb->isHidden());
  EXPECT_FALSE(p->activity->isHidden());
  EXPECT_EQ(p->la_shangchuan->text(), "50.0％");
  // The whole percentage stays inside the spinner's box, below the spinner, off the publish button.
  server->progress(up, 2, 2);
  ASSERT_EQ(p->la_shangchuan->text(), "100.0％");
  auto* box = p->activity->superview();
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->isHidden());
  const gfx::Rect boxRect = box->convertRectToView(box->bounds(), nullptr);
  const gfx::Rect label = p->la_shangchuan->convertRectToView(p->la_shangchuan->bounds(), nullptr);
  const gfx::Rect spinner = p->activity->convertRectToView(p->activity->bounds(), nullptr);
  EXPECT_EQ(boxRect.intersection(label), label);
  EXPECT_EQ(boxRect.intersection(spinner), spinner);
  EXPECT_FALSE(label.intersects(spinner));
  EXPECT_FALSE(label.intersects(p->uploadButton->convertRectToView(p->uploadButton->bounds(), nullptr)));
  EXPECT_LE(text::measureWidth(p->la_shangchuan->text(), p->la_shangchuan->font()), label.width());
  server->respondJson(up, {{"status", "1"}, {"id", "rid"}});
  runUntilIdle();
  EXPECT_TRUE(p->la_shangchuan->isHidden());
  EXPECT_TRUE(p->activity->isHidden());
  EXPECT_TRUE(p->ownTask->isFinished());
  EXPECT_FALSE(other->isFinished());

  ASSERT_EQ(addVideos(), 1u);
  const auto& r = server->request(*lastAddVideo());
  const std::string host = services::RecordingKit::storageHost();
  EXPECT_EQ(r.field("user_id"), "7");
  EXPECT_EQ(r.field("video_url"), "http://" + host + "/v/rid.mp4?token=tok");
  EXPECT_EQ(r.field("cover_avatar"), "http://" + host + "/v/rid.jpg?token=tok");
  EXPECT_EQ(r.field("size"), "3.00");
  EXPECT_EQ(r.field("aitUserIds"), "11,12");
  EXPECT_EQ(r.field("status"), "0");
  EXPECT_EQ(r.field("duration"), "10");
  EXPECT_EQ(r.field("pixel"), "480*480");
  EXPECT_TRUE(touch().tap(p->uploadButton));  // registering: nothing new
  EXPECT_EQ(addVideos(), 1u);

  ASSERT_TRUE(server->respondJson(*lastAddVideo(), {{"status", "1"}}));
  runUntilIdle();
  EXPECT_EQ(events("successStatistics"), 1u);
  EXPECT_TRUE(touch().tap(p->uploadButton));  // published, before the pop: nothing
  EXPECT_EQ(addVideos(), 1u);
  EXPECT_EQ(nav->topViewController(), p.get());
  advance(0.5);
  EXPECT_NE(nav->topViewController(), p.get());
  // A video from elsewhere than the recorder's folder is never removed.
  EXPECT_TRUE(fs::exists(testsupport::PlatformTest::home() / "rec" / "r.mp4"));
}

TEST_F(PublishFormTest, AVideoRegisteredFromItsRowIsTheScreensOwnSuccessAndIsNeverSentAgain) {
  // Each way ends with the screen's own task registered by its row.
  struct Way {
    const char* name;
    bool uploadFails;  // else the upload succeeds and the server refuses the registration
  };
  for (const Way& way : {Way{"the registration refused", false}, Way{"the upload failed", true}}) {
    SCOPED_TRACE(way.name);
    auto p = open();
    answerTags(tags(0));
    p->textview->setText(way.name);
    const size_t before = addVideos();
    EXPECT_TRUE(touch().tap(p->uploadButton));
    if (way.uploadFails) {
      ASSERT_TRUE(server->fail(uploadIndex()));
      runUntilIdle();
    } else {
      server->respondJson(uploadIndex(), {{"status", "1"}, {"id", "r1"}});
      runUntilIdle();
      ASSERT_EQ(addVideos(), before + 1);
      ASSERT_TRUE(server->respondJson(*lastAddVideo(), {{"status", "0"}, {"msg", "no"}}));
      runUntilIdle();
      EXPECT_TRUE(toastShown("上传失败"));
    }
    advance(3);  // the notice goes

    // The row takes it from there: "上传" restarts the upload, "发布" sends the registration.
    p->tableView->layoutIfNeeded();
    auto row = std::dynamic_pointer_cast<UploadTaskCell>(
        p->tableView->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->uploadTask, p->ownTask);
    EXPECT_EQ(row->actionButton->currentTitle(), way.uploadFails ? "上传" : "发布");
    EXPECT_TRUE(touch().tap(row->actionButton));
    if (way.uploadFails) {
      std::optional<size_t> again = server->findPending("/v/upload");
      ASSERT_TRUE(again);
      server->respondJson(*again, {{"status", "1"}, {"id", "r2"}});
      runUntilIdle();
    }
    const size_t sentNow = addVideos();
    ASSERT_EQ(sentNow, before + (way.uploadFails ? 1 : 2));
    EXPECT_EQ(server->request(*lastAddVideo()).field("description"), way.name);
    ASSERT_TRUE(server->respondJson(*lastAddVideo(), {{"status", "1"}}));
    runUntilIdle();

    // The screen hears it: the notice, then back to the recorder, as after its own press.
    EXPECT_TRUE(toastShown("上传成功"));
    EXPECT_EQ(p->phase(), PublishViewController::PublishPhase::Published);
    (void)touch().tap(p->uploadButton);  // the notice takes it; were it to get through, nothing is sent
    EXPECT_EQ(addVideos(), sentNow);
    advance(0.5);
    EXPECT_NE(nav->topViewController(), p.get());
    // A later list shows it published and sends nothing.
    advance(3);
    auto later = open();
    later->tableView->layoutIfNeeded();
    auto listed = std::dynamic_pointer_cast<UploadTaskCell>(
        later->tableView->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->actionButton->currentTitle(), "打开视频");
    EXPECT_EQ(addVideos(), sentNow);
    nav->popToRootViewController(false);
    services::RecordingKit::shared().uploads().removeAll();
  }
}

TEST_F(PublishFormTest, TheRecordersOwnFilesGoOnceTheVideoIsRegisteredNotBefore) {
  const fs::path scratch = services::RecordingKit::recordingsFolder();
  const std::string video = file(scratch / "rec-1.mp4", "V"), thumb = file(scratch / "rec-1.jpg", "J");
  defaults().setObject(video, defaults::videoPath);
  defaults().setObject(thumb, defaults::thumbnailPath);
  auto p = std::make_shared<PublishViewController>();
  nav->pushViewController(p, false);
  answerTags(tags(0));
  EXPECT_TRUE(touch().tap(p->uploadButton));
  server->respondJson(uploadIndex(), {{"status", "1"}, {"id", "s1"}});
  runUntilIdle();
  // Refused: a press tries again, so they stay.
  ASSERT_TRUE(server->respondJson(*lastAddVideo(), {{"status", "0"}, {"msg", "no"}}));
  runUntilIdle();
  EXPECT_TRUE(fs::exists(video));
  EXPECT_TRUE(fs::exists(thumb));
  advance(3);
  EXPECT_TRUE(touch().tap(p->uploadButton));
  ASSERT_EQ(addVideos(), 2u);
  ASSERT_TRUE(server->respondJson(*lastAddVideo(), {{"status", "1"}}));
  runUntilIdle();
  EXPECT_FALSE(fs::exists(video));
  EXPECT_FALSE(fs::exists(thumb));
  // The task's own copies stay with it.
  EXPECT_TRUE(fs::exists(p->ownTask->videoPath()));
  EXPECT_TRUE(fs::exists(p->ownTask->thumbnailPath()));
}

TEST_F(PublishFormTest, FailuresKeepTheFormAndAPressTriesAgain) {
  // No thumbnail: the image stays empty and publishing works.
  auto p = open("V", false);
  EXPECT_EQ(p->img->image(), nullptr);
  answerTags(tags(0));
  p->textview->setText("我的视频");

  EXPECT_TRUE(touch().tap(p->uploadButton));
  server->progress(uploadIndex(), 1, 4);
  ASSERT_TRUE(server->fail(uploadIndex()));
  runUntilIdle();
  EXPECT_TRUE(p->activity->isHidden());
  EXPECT_TRUE(p->corver_lb->isHidden());
  EXPECT_TRUE(p->la_shangchuan->isHidden());
  EXPECT_FALSE(p->ownTask->isFinished());
  EXPECT_EQ(p->textview->text(), "我的视频");
  advance(3);  // the failure's notice takes the screen's touches while it shows

  // The press restarts the upload. Without a token of the user's, the address carries none: never the
  // storage's own, a secret.
  EXPECT_TRUE(touch().tap(p->uploadButton));
  ASSERT_EQ(sent("/v/upload"), 2u);
  std::optional<size_t> second;
  for (size_t i = 0; i < server->count(); ++i)
    if (server->request(i).url.find("/v/upload") != std::string::npos) second = i;
  server->respondJson(*second, {{"status", "1"}, {"id", "x"}});
  runUntilIdle();
  ASSERT_EQ(addVideos(), 1u);
  EXPECT_EQ(server->request(*lastAddVideo()).field("video_url"),
            "http://" + services::RecordingKit::storageHost() + "/v/x.mp4");
  EXPECT_EQ(server->request(*lastAddVideo()).field("cover_avatar"),
            "http://" + services::RecordingKit::storageHost() + "/v/x.jpg");

  // Refused, then unanswered: each press re-sends only the registration, with the same addresses.
  const auto address = server->request(*lastAddVideo()).field("video_url");
  server->respondJson(*lastAddVideo(), {{"status", "0"}, {"msg", "no"}});
  runUntilIdle();
  EXPECT_TRUE(touch().tap(p->uploadButton));
  ASSERT_EQ(addVideos(), 2u);
  ASSERT_TRUE(server->fail(*lastAddVideo()));
  runUntilIdle();
  advance(3);  // the failure's notice takes the screen's touches while it shows
  EXPECT_TRUE(touch().tap(p->uploadButton));
  EXPECT_EQ(addVideos(), 3u);
  EXPECT_EQ(sent("/v/upload"), 2u);
  EXPECT_EQ(server->request(*lastAddVideo()).field("video_url"), address);
  EXPECT_EQ(server->request(*lastAddVideo()).field("description"), "我的视频");
  EXPECT_EQ(nav->topViewController(), p.get());
  EXPECT_EQ(events("successStatistics"), 0u);
}

TEST_F(PublishFormTest, LeftMidUploadTheVideoIsStillRegisteredAndAFailedRegistrationIsSentOnTheNextLoad) {
  std::weak_ptr<PublishViewController> gone;
  std::string taskId;
  {
    auto p = open();
    answerTags(tags(0));
    p->textview->setText("走了");
    EXPECT_TRUE(touch().tap(p->privateButton));
    EXPECT_TRUE(touch().tap(p->uploadButton));
    taskId = p->ownTask->taskId();
    gone = p;
    nav->popViewController(false);
  }
  runUntilIdle();
  ASSERT_TRUE(gone.expired());  // no screen is left to take the upload's end
  server->respondJson(uploadIndex(), {{"status", "1"}, {"id", "r9"}});
  runUntilIdle();
  ASSERT_EQ(addVideos(), 1u);
  const auto& r = server->request(*lastAddVideo());
  EXPECT_EQ(r.field("user_id"), "7");
  EXPECT_EQ(r.field("description"), "走了");
  EXPECT_EQ(r.field("status"), "0");
  EXPECT_EQ(r.field("video_url"), "http://" + services::RecordingKit::storageHost() + "/v/r9.mp4");

  // Unanswered; then the app is killed. The next list loads it and sends it again.
  ASSERT_TRUE(server->fail(*lastAddVideo()));
  runUntilIdle();
  EXPECT_EQ(events("successStatistics"), 0u);
  services::RecordingKit::reset();
  auto q = open();
  ASSERT_EQ(addVideos(), 2u);
  EXPECT_EQ(server->request(*lastAddVideo()).field("description"), "走了");
  // Not published until the server says so: its row offers the registration, not the video.
  q->tableView->layoutIfNeeded();
  auto row = std::dynamic_pointer_cast<UploadTaskCell>(
      q->tableView->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
  ASSERT_NE(row, nullptr);
  ASSERT_EQ(row->uploadTask->taskId(), taskId);
  EXPECT_EQ(row->actionButton->currentTitle(), "发布");
  EXPECT_TRUE(touch().tap(row->actionButton));  // already on its way: not sent twice
  EXPECT_EQ(addVideos(), 2u);

  ASSERT_TRUE(server->respondJson(*lastAddVideo(), {{"status", "1"}}));
  runUntilIdle();
  EXPECT_EQ(events("successStatistics"), 1u);
  row = std::dynamic_pointer_cast<UploadTaskCell>(
      q->tableView->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
  EXPECT_EQ(row->actionButton->currentTitle(), "打开视频");
  // Registered once: later loads send nothing.
  nav->popViewController(false);
  open();
  EXPECT_EQ(addVideos(), 2u);
}

TEST_F(PublishFormTest, ATapOnTheFormPutsTheKeyboardAway) {
  auto p = open();
  answerTags(tags(0));
  auto* window = ui::Application::shared().keyWindow();
  ASSERT_NE(window, nullptr);
  // A tap on the description takes the keyboard; a tap on the form beside it gives it up.
  const auto field = p->textview->convertPointToView({20, 100}, nullptr);
  EXPECT_TRUE(touch().tapAt(field));
  ASSERT_TRUE(p->textview->isFirstResponder());
  const auto blank = p->headerview->convertPointToView({W - 20, 230}, nullptr);
  ASSERT_EQ(window->hitTest(blank)->superview(), p->tableview.get()) << "a blank spot of the form";
  EXPECT_TRUE(touch().tapAt(blank));
  EXPECT_FALSE(p->textview->isFirstResponder());
  // The form's controls still take their taps.
  EXPECT_TRUE(touch().tap(p->privateButton));
  EXPECT_EQ(p->type_btn, "0");
}

TEST_F(PublishFormTest, PlacesComeFromTheAppsResourcesFolder) {
  const fs::path bundle = testsupport::PlatformTest::home() / "bundle";
  file(bundle / "places.json",
       R"([{"latitude": 10, "longitude": 20, "City": "甲市", "SubLocality": "乙区", "Street": "丙路"}])");
  setAppBundlePath(bundle);
  services::LocationDevice::reset();
  auto& device = services::LocationDevice::shared();
  device.servicesEnabled = true;
  device.answer = services::AuthorizationStatus::AuthorizedAlways;
  device.position = services::Location{10.001, 20.001};
  auto p = open();
  EXPECT_TRUE(touch().tap(p->map));
  runUntilIdle();
  EXPECT_EQ(p->map->currentTitle(), " 甲市乙区丙路    ");
  setAppBundlePath({});
  services::LocationDevice::reset();
}

TEST_F(PublishFormTest, ThePlaceButtonShowsWhereTheDeviceIs) {
  using services::AuthorizationStatus;
  struct Case {
    bool on;
    AuthorizationStatus answer;
    std::optional<services::Location> at;
    std::string alert, title;
  };
  const std::string unset = " 所在位置    ";
  for (const Case& c : {
           Case{false, AuthorizationStatus::AuthorizedAlways, services::Location{39.9087, 116.3975}, "",
                unset},
           Case{true, AuthorizationStatus::Denied, services::Location{39.9087, 116.3975}, "定位服务未开启",
                unset},
           Case{true, AuthorizationStatus::AuthorizedWhenInUse, services::Location{0, 0}, "城市定位失败",
                unset},
           Case{true, AuthorizationStatus::AuthorizedAlways, services::Location{39.909, 116.398}, "",
                " 北京市东城区东长安街    "},
       }) {
    services::LocationDevice::reset();
    auto& device = services::LocationDevice::shared();
    device.servicesEnabled = c.on;
    device.answer = c.answer;
    device.position = c.at;
    auto p = open();
    EXPECT_TRUE(touch().tap(p->map));
    runUntilIdle();
    auto alert = ui::AlertView::topAlert();
    EXPECT_EQ(alert ? (alert->title().empty() ? alert->message() : alert->title()) : "", c.alert);
    if (alert) alert->dismissWithClickedButtonIndex(0, false);
    EXPECT_EQ(p->map->currentTitle(), c.title);
    EXPECT_FALSE(p->manager && p->manager->isUpdating());
    nav->popViewController(false);
  }
  services::LocationDevice::reset();
}

}  // namespace
}  // namespace velmor::testing
