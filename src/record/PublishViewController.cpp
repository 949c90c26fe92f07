/*
 * Runs the publish screen. When it loads, it copies the recorded video and thumbnail, whose paths
 * come from user defaults, into the documents "Test" folder, and makes an upload task for them as
 * `ownTask`. Then it lists every upload task of the kit in a table inside a scrolling form. The
 * form also holds a description with a length limit, hot tags fetched from the server, friend
 * mentions from `FriendSearchController`, a place from location and reverse geocoding, and a
 * public/private choice. Pressing publish prepares the registration fields with the task, runs the
 * upload under a progress cover, and then sends the registration. `phase_` (Idle, Uploading,
 * Registering, Published) tells the callbacks whether they still speak for this screen. When
 * `ownTask` is reported as registered, didRegister shows a hint and pops to the root; the rows can
 * retry, register, open or delete the other tasks.
 */
#include "src/record/PublishViewController.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <system_error>

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include "platform/base/Folders.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/base/UserDefaults.h"
#include "platform/base/Utf16.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/net/HttpClient.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Window.h"
#include "src/common/MusicList.h"
#include "src/model/DefaultsKeys.h"
#include "src/net/Api.h"
#include "src/net/Reply.h"
#include "src/record/CustomNavigationController.h"
#include "src/record/VideoRegistration.h"
#include "src/ui/Colors.h"
#include "src/ui/HUD.h"
#include "src/ui/SharedSelf.h"

namespace velmor {

namespace fs = std::filesystem;

namespace {

// Copies `from` into `folder` under its own name, or under a new one when that name is taken. The
// source path itself when the copy fails, so the task never names another recording's file.
std::string copyInto(const fs::path& folder, const std::string& from) {
  const fs::path source(from);
  // Example: when "clip.mp4" is taken, the loop tries "clip-1.mp4", then "clip-2.mp4", and so on
  // up to "clip-999.mp4".
  fs::path target = folder / source.filename();
  std::error_code ec;
  for (int n = 1; fs::exists(target, ec) && n < 1000; ++n) {
    target = folder / (source.stem().string() + "-" + std::to_string(n) + source.extension().string());
  }
  // The name is checked again because the loop also stops after 999 tries with the name still
  // taken. Any copy error also returns the source path.
  if (fs::exists(target, ec) || !fs::copy_file(source, target, ec) || ec) return from;
  return target.string();
}

// The kit's sample controls are for developers: shown only when the configuration asks for them.
bool developerSamples() {
  // Declared only once per process, though buildForm and viewDidLoad both ask for it.
  static std::once_flag once;
  std::call_once(once, [] {
    base::Settings::shared().declare({{"developer_samples", "VELMOR_DEVELOPER_SAMPLES", "0", false}});
  });
  const std::string v = base::Settings::shared().get("developer_samples");
  // Only these exact lower-case texts turn the samples on; "TRUE" or "2" leaves them off.
  return v == "1" || v == "true" || v == "yes" || v == "on";
}

std::shared_ptr<ui::TextField> sampleField(const gfx::Rect& frame, const std::string& placeholder,
                                           const std::string& value) {
  auto f = std::make_shared<ui::TextField>(frame);
  f->setPlaceholder(placeholder);
  f->setText(value);
  f->borderStyle = ui::TextBorderStyle::RoundedRect;
  // The placeholder also serves as the field's accessibility identifier.
  f->setAccessibilityIdentifier(placeholder);
  return f;
}

}  // namespace

std::shared_ptr<PublishViewController> PublishViewController::self() {
  return sharedSelf(this);
}

fs::path PublishViewController::testFolder() {
  // Every copy made by saveVideo lives here. removeTask and deleteAll delete files only from this
  // folder.
  return base::Folders::documents() / "Test";
}

void PublishViewController::viewDidLoad() {
  setTitle("发布");
  // setupData clears `taskArray` and refills it from the kit, so it must run before saveVideo
  // appends this screen's new task.
  setupData();
  auto& defaults = base::UserDefaults::standard();
  const std::string thumbnail = defaults.stringForKey(defaults::thumbnailPath);
  const std::string video = defaults.stringForKey(defaults::videoPath);
  // An empty video path gives a null `ownTask`. Then no observer is added and upload does nothing.
  ownTask = saveVideo(video, thumbnail);
  // The recorder's original paths, not the copies in "Test", go with the registration.
  recordedFiles_ = {video, thumbnail};
  observeRegistration();
  colourNavigationBar();
  view()->setBackgroundColor(gfx::Color::rgb(246, 246, 246));
  // buildForm creates the scroll view and its header, which the buttons, the task table and the
  // cover are then added to or placed against.
  buildForm(thumbnail);
  buildFormButtons();
  buildUploadCover();

  // Each opening starts as public, with no mentioned friends, and with `type` 1 (not coming back
  // from the picker).
  type_btn = "1";
  fabu->setSelected(true);
  friend_id.clear();
  type = 1;

  buildTaskTable();
  // The tags arrive later. Their reply calls UI, which lays them out and moves the task table
  // below them.
  requestData();
  wireKeyboardDismissal();
  if (developerSamples()) addSampleControls();
}

// However this screen's task gets registered (its own press, its row, a list loading), the screen
// says so and leaves.
void PublishViewController::observeRegistration() {
  // The observer is filtered on `ownTask` as the sender, so registrations of other tasks do not
  // close this screen.
  if (!ownTask) return;
  std::weak_ptr<PublishViewController> weak = self();
  auto& center = base::NotificationCenter::defaultCenter();
  registration_ = base::ObserverToken(
      center, center.addObserver(VideoRegistration::kRegisteredNotification, ownTask.get(), [weak](auto&) {
        if (auto s = weak.lock()) s->didRegister();
      }));
}

void PublishViewController::didRegister() {
  // The notification and the registration reply can both lead here. Only the first call acts.
  if (phase_ == PublishPhase::Published) return;
  phase_ = PublishPhase::Published;
  hideProgress();
  showHint(*this, "上传成功");
  std::weak_ptr<PublishViewController> weak = self();
  // The half-second wait lets the hint show before the screen leaves.
  base::RunLoop::main().after(0.5, [weak] {
    auto page = weak.lock();
    if (!page) return;
    if (auto* nav = page->navigationController()) nav->popToRootViewController(true);
  });
  reloadSoon();
}

void PublishViewController::colourNavigationBar() {
  auto* nav = navigationController();
  if (!nav || !nav->navigationBar()) return;
  nav->navigationBar()->setBackgroundColor(kAccent);
  // The back chevron reads white on the yellow bar, whatever the app-wide tint is.
  nav->navigationBar()->tintColor = gfx::Color::whiteColor();
}

// The scrolling form: the clip's thumbnail and the description with its placeholder.
void PublishViewController::buildForm(const std::string& thumbnail) {
  const auto screen = ui::Application::shared().screenSize();
  const double W = screen.width, H = screen.height;

  // The form scrolls as one; the task table follows the hot tags inside it.
  // The developers' sample strip, when shown, takes the bottom 56 points.
  tableview = std::make_shared<ui::ScrollView>(gfx::Rect(0, 0, W, developerSamples() ? H - 56 : H));
  tableview->bounces = false;
  tableview->setAccessibilityIdentifier("tableview");
  view()->addSubview(tableview);
  // Starts one tag row tall; placeTaskTable sets the real height once the tags are known.
  headerview = std::make_shared<ui::View>(gfx::Rect(0, 0, W, kTagsTop + 40));
  tableview->addSubview(headerview);

  // The recorder's own thumbnail file, not the copy; no file leaves the image empty.
  img = std::make_shared<ui::ImageView>(gfx::Rect(15, 74, 90, 90));
  img->setImage(thumbnail.empty() ? nullptr : gfx::loadImageFile(thumbnail));
  img->setContentMode(ui::ContentMode::ScaleAspectFill);
  img->setClipsToBounds(true);
  img->setBackgroundColor(gfx::Color::rgb(200, 200, 200));
  img->setAccessibilityIdentifier("img");
  headerview->addSubview(img);

  textview = std::make_shared<ui::TextView>(gfx::Rect(115, 74, W - 130, 150));
  textview->setFont(text::Font::systemFont(15));
  textview->setBackgroundColor(gfx::Color::whiteColor());
  textview->setAccessibilityIdentifier("textview");
  textview->setDelegate(std::static_pointer_cast<ui::TextViewDelegate>(self()));
  headerview->addSubview(textview);
  // A placeholder laid over the text view, 6 and 8 points inside it. It is hidden while editing or
  // when a tag or friend is added, and cancelAction shows it again.
  label = std::make_shared<ui::Label>(gfx::Rect(121, 82, W - 142, 20));
  label->setText("说点什么吧…");
  label->setFont(text::Font::systemFont(15));
  label->setTextColor(gfx::Color::rgb(180, 180, 180));
  headerview->addSubview(label);
}

// @好友, the place, 公开/私密 and 发布, each wired to its action.
void PublishViewController::buildFormButtons() {
  const double W = ui::Application::shared().screenSize().width;
  std::weak_ptr<PublishViewController> weak = self();
  // Each button calls its action only while the screen still exists. The control is cast to a
  // Button because only buttons are wired through here.
  auto formButton = [&](const std::string& title, gfx::Rect frame,
                        std::function<void(PublishViewController&, ui::Button&)> action) {
    auto b = std::make_shared<ui::Button>(frame);
    b->setTitle(title);
    b->setTitleColor(gfx::Color::rgb(98, 98, 98));
    b->setFont(text::Font::systemFont(14));
    b->setAccessibilityIdentifier(title);
    b->addTarget(ui::ControlEvent::TouchUpInside, [weak, action](ui::Control& c) {
      if (auto s = weak.lock()) action(*s, static_cast<ui::Button&>(c));
    });
    headerview->addSubview(b);
    return b;
  };
  friends = formButton("@好友", gfx::Rect(15, 240, 70, 30),
                       [](PublishViewController& s, ui::Button&) { s.friendaction(); });
  // The spaces pad the title, as the place title set by didUpdateLocations does too.
  map = formButton(" 所在位置    ", gfx::Rect(95, 240, W - 110, 30),
                   [](PublishViewController& s, ui::Button&) { s.mapaction(); });
  map->setTitleColor(gfx::Color::rgb(98, 98, 98));
  fabu = formButton("公开", gfx::Rect(15, 290, 80, 30),
                    [](PublishViewController& s, ui::Button& b) { s.cation(b); });
  // cation reads these tags: 1 means public, and any other tag means private.
  fabu->setTag(1);
  privateButton = formButton("私密", gfx::Rect(105, 290, 80, 30),
                             [](PublishViewController& s, ui::Button& b) { s.cation(b); });
  privateButton->setTag(2);
  for (auto& b : {fabu, privateButton}) {
    b->setTitleColor(kAccent, ui::StateSelected);
    b->setCornerRadius(5);
  }
  uploadButton = formButton("发布", gfx::Rect(15, 340, W - 30, 44),
                            [](PublishViewController& s, ui::Button&) { s.upload(); });
  uploadButton->setBackgroundColor(kAccent);
  uploadButton->setTitleColor(gfx::Color::whiteColor());
  uploadButton->setCornerRadius(5);
}

// The upload's progress covers the form while it runs.
void PublishViewController::buildUploadCover() {
  const auto screen = ui::Application::shared().screenSize();
  const double W = screen.width, H = screen.height;
  // A full-screen translucent label hidden until the first progress report; hideProgress hides it
  // again.
  corver_lb = std::make_shared<ui::Label>(gfx::Rect(0, 0, W, H));
  corver_lb->setBackgroundColor(gfx::Color::rgb(0, 0, 0, 0.3));
  corver_lb->setAccessibilityIdentifier("corver_lb");
  corver_lb->setHidden(true);
  view()->addSubview(corver_lb);
  // One dark box holds the spinner and, below it, the percentage: "100.0％" stays inside it, clear of
  // the publish button under the cover. Touches pass through it as through the cover.
  uploadBox_ = std::make_shared<ui::View>(gfx::Rect(W / 2 - 50, H / 2 - 90, 100, 100));
  uploadBox_->setBackgroundColor(gfx::Color::rgb(0, 0, 0, 0.6));
  uploadBox_->setCornerRadius(5);
  uploadBox_->setClipsToBounds(true);
  uploadBox_->setUserInteractionEnabled(false);
  uploadBox_->setAccessibilityIdentifier("uploadBox");
  uploadBox_->setHidden(true);
  view()->addSubview(uploadBox_);
  activity = std::make_shared<ui::ActivityIndicator>(gfx::Rect(28, 12, 44, 44),
                                                     ui::ActivityIndicatorStyle::WhiteLarge);
  activity->setCornerRadius(5);
  activity->setClipsToBounds(true);
  activity->setHidden(true);
  uploadBox_->addSubview(activity);
  la_shangchuan = std::make_shared<ui::Label>(gfx::Rect(4, 64, 92, 24));
  la_shangchuan->setTextAlignment(ui::TextAlignment::Center);
  la_shangchuan->setTextColor(gfx::Color::whiteColor());
  la_shangchuan->setFont(text::Font::systemFont(15));
  la_shangchuan->setAccessibilityIdentifier("la_shangchuan");
  la_shangchuan->setHidden(true);
  uploadBox_->addSubview(la_shangchuan);
}

// The upload tasks, inside the form below the hot tags.
void PublishViewController::buildTaskTable() {
  const auto screen = ui::Application::shared().screenSize();
  auto me = self();
  // The starting top is only provisional; placeTaskTable moves the table below the tag rows.
  tableView = std::make_shared<ui::TableView>(gfx::Rect(0, kTagsTop + 50, screen.width, screen.height - 174 - 56));
  tableView->registerCell<UploadTaskCell>(UploadTaskCell::kReuseIdentifier);
  tableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
  tableView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
  tableView->rowHeight = UploadTaskCell::kHeight;
  tableView->setBackgroundColor(gfx::Color::whiteColor());
  tableView->setAccessibilityIdentifier("tableView");
  tableview->addSubview(tableView);
  // Runs once now and again from UI after the tags load.
  placeTaskTable();
}

// A tap on the form (not on one of its controls or inputs) puts the keyboard away.
void PublishViewController::wireKeyboardDismissal() {
  std::weak_ptr<PublishViewController> weak = self();
  auto tap = std::make_shared<ui::TapGestureRecognizer>();
  // Touches are not cancelled, so taps still reach the tags, the buttons and the text view under
  // the recogniser.
  tap->setCancelsTouchesInView(false);
  tap->addTarget([weak](ui::GestureRecognizer&) {
    if (auto s = weak.lock()) s->tapGesture();
  });
  tableview->addGestureRecognizer(tap);
}

void PublishViewController::addSampleControls() {
  const auto screen = ui::Application::shared().screenSize();
  const double W = screen.width, H = screen.height;
  std::weak_ptr<PublishViewController> weak = self();
  // The kit sample: a recorder with typed parameters, and deleting the other tasks.
  const double fw = (W - 40) / 5;
  minDurationTextField = sampleField(gfx::Rect(10, H - 48, fw * 0.7, 36), "最短", "5");
  maxDurationTextField = sampleField(gfx::Rect(15 + fw * 0.7, H - 48, fw * 0.7, 36), "最长", "30");
  bitRateTextField = sampleField(gfx::Rect(20 + fw * 1.4, H - 48, fw * 1.6, 36), "码率", "1000000");
  // The width and height fields are made hidden and zero-sized, and they are never added to the
  // view.
  widthTextField = sampleField(gfx::Rect(120, 80, 0, 0), "宽", "");
  heightTextField = sampleField(gfx::Rect(120, 80, 0, 0), "高", "");
  widthTextField->setHidden(true);
  heightTextField->setHidden(true);
  for (auto& f : {minDurationTextField, maxDurationTextField, bitRateTextField}) view()->addSubview(f);
  auto button = [&](const std::string& title, gfx::Rect frame, void (PublishViewController::*action)()) {
    auto b = std::make_shared<ui::Button>(frame);
    b->setTitle(title);
    b->setTitleColor(gfx::Color::whiteColor());
    b->setBackgroundColor(kAccent);
    b->setCornerRadius(5);
    b->setFont(text::Font::systemFont(14));
    b->setAccessibilityIdentifier(title);
    b->addTarget(ui::ControlEvent::TouchUpInside, [weak, action](ui::Control&) {
      if (auto s = weak.lock()) ((*s).*action)();
    });
    view()->addSubview(b);
    return b;
  };
  testButton =
      button("测试", gfx::Rect(25 + 3 * fw, H - 48, fw, 36), &PublishViewController::testButtonClick);
  deleteButton =
      button("全部删除", gfx::Rect(30 + 4 * fw, H - 48, fw, 36), &PublishViewController::deleteButtonClick);
}

void PublishViewController::viewWillAppear(bool) {
  ui::Application::shared().statusBarHidden = false;
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, true);
  // Back from the friend picker the form shows the description's row.
  if (tableview) tableview->setContentOffset({0, type == 1 ? 0.0 : 64.0}, true);
  type = 1;
  if (tableView) tableView->reloadData();
}

void PublishViewController::viewWillDisappear(bool) {
  // The recorder screen runs without the bars.
  ui::Application::shared().statusBarHidden = true;
  // Hidden, animated, when leaving; viewWillAppear shows the bar again on return.
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(true, true);
  if (tableview) tableview->setContentOffset({0, 0}, true);
}

// ---- the form ----

void PublishViewController::requestData() {
  std::weak_ptr<PublishViewController> weak = self();
  // Each tag is appended to `dataArr`, and "#更多#" always comes last. Even a failed request that
  // still reaches the success block gives at least that one tag.
  api::hotLabel().send([weak](const RequestError* error, const std::optional<std::string>& data) {
    auto page = weak.lock();
    if (!page) return;
    handleReply(*page, error, data, [&](const base::Json& root) {
      // A list that is not a list counts as no tags: "#更多#" stands alone.
      const base::Value list = base::Value::at(root, "list");
      if (list.isArray()) {
        for (const auto& item : list.json())
          page->dataArr.push_back(base::Value::at(item, "label_name").text());
      }
      page->dataArr.push_back("#更多#");
      page->UI();
    });
  });
}

void PublishViewController::UI() {
  const double W = ui::Application::shared().screenSize().width;
  // Four tags per row with five 10-point gaps. Example: k = 5 is in row 1, column 1, at x = 20 + w
  // and y = kTagsTop + 40.
  const double w = (W - 50) / 4;
  std::weak_ptr<PublishViewController> weak = self();
  // The old buttons are removed first, so calling UI again does not stack a second set.
  for (auto& b : tagButtons) b->removeFromSuperview();
  tagButtons.clear();
  for (size_t k = 0; k < dataArr.size(); ++k) {
    const double i = static_cast<double>(k / 4), c = static_cast<double>(k % 4);
    auto b = std::make_shared<ui::Button>(gfx::Rect(10 * (c + 1) + c * w, kTagsTop + 40 * i, w, 30));
    b->setTitle(dataArr[k]);
    b->setFont(text::Font::systemFont(13));
    b->setTitleColor(gfx::Color::rgb(246, 246, 246));
    b->setBackgroundColor(gfx::Color::rgb(128, 128, 128));
    // The tag is the index plus one, so 0 never names a tag; click maps it back.
    b->setTag(static_cast<int>(k) + 1);
    b->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control& c) {
      if (auto s = weak.lock()) s->click(c.tag());
    });
    headerview->addSubview(b);
    tagButtons.push_back(b);
    // After each full row, and after the last tag, the cover and its box are brought back to the
    // front of the view, the box above the cover.
    if (k % 4 == 3 || k + 1 == dataArr.size()) {
      view()->bringSubviewToFront(corver_lb.get());
      view()->bringSubviewToFront(uploadBox_.get());  // the spinner's box reads above the cover
    }
  }
  placeTaskTable();
  // The toolbar's enter and cancel call enterAction and cancelAction. reloadInputViews makes an
  // open keyboard take up the new toolbar.
  keyboardtools = keyboardTools::initKeyboardTollsTarger(self(), &PublishViewController::enterAction,
                                                         &PublishViewController::cancelAction);
  textview->setInputAccessoryView(keyboardtools);
  textview->reloadInputViews();
}

void PublishViewController::placeTaskTable() {
  if (!tableView || !headerview || !tableview) return;
  // Rounds up to whole rows, with at least one row. Example: 5 tags make 2 rows, so top = kTagsTop
  // + 90. The header shrinks or grows to that, the table moves there, and the content size grows
  // to reach the table's bottom.
  const size_t rows = (dataArr.size() + 3) / 4;
  const double top = kTagsTop + 40 * static_cast<double>(std::max<size_t>(rows, 1)) + 10;
  auto header = headerview->frame();
  headerview->setFrame(gfx::Rect(header.x(), header.y(), header.width(), top));
  auto f = tableView->frame();
  tableView->setFrame(gfx::Rect(f.x(), top, f.width(), f.height()));
  tableview->setContentSize({f.width(), top + f.height()});
}

void PublishViewController::click(int tag) {
  // Only tags 1 to the number of tags are accepted; any other value is ignored.
  if (tag < 1 || static_cast<size_t>(tag) > dataArr.size()) return;
  label->setHidden(true);
  // No length test here: typing or the end of editing cuts it, else it is sent as it stands.
  textview->setText(textview->text() + dataArr[static_cast<size_t>(tag) - 1]);
}

void PublishViewController::cation(ui::Button& button) {
  const bool isPublic = button.tag() == 1;
  // "1" or "0" goes as the status in registrationFields.
  type_btn = isPublic ? "1" : "0";
  fabu->setSelected(isPublic);
  privateButton->setSelected(!isPublic);
}

void PublishViewController::friendaction() {
  auto picker = std::make_shared<FriendSearchController>();
  picker->delegate = std::static_pointer_cast<FriendSearchDelegate>(self());
  // Read by viewWillAppear when the picker pops back here.
  type = 2;
  if (auto* nav = navigationController()) nav->pushViewController(picker, true);
}

void PublishViewController::getPeopleId(const std::string& friendId, const std::string& name) {
  label->setHidden(true);
  // The name goes into the text even when it is empty, as a lone "@".
  textview->setText(textview->text() + "@" + name);
  // A friend without an id is named but adds no empty entry to the list of ids.
  if (friendId.empty()) return;
  // The ids are joined by commas, for example "a" then "b" gives "a,b". Picking the same friend
  // twice adds the id twice.
  friend_id = friend_id.empty() ? friendId : friend_id + "," + friendId;
}

std::string PublishViewController::cutDescription(const std::string& text) {
  // Lengths are counted in UTF-16 units, as the text view's ranges are.
  if (base::utf16Length(text) <= kMaxDescription) return text;
  const icu::UnicodeString u = icu::UnicodeString::fromUTF8(text);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> it(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  int32_t cut = 0;
  if (U_SUCCESS(status) && it) {
    it->setText(u);
    // `preceding(kMaxDescription + 1)` gives the last character boundary at or before the limit,
    // so a character made of several units that crosses the limit is dropped whole, not split.
    cut = it->preceding(static_cast<int32_t>(kMaxDescription) + 1);
    // With no boundary found, the result is the empty string.
    if (cut == icu::BreakIterator::DONE || cut < 0) cut = 0;
  } else {
    // Without a break iterator, the text is cut by code units instead.
    return base::cutUtf16(text, kMaxDescription);
  }
  std::string out;
  u.tempSubString(0, cut).toUTF8String(out);
  return out;
}

void PublishViewController::textViewDidBeginEditing(ui::TextView& tv) {
  label->setHidden(true);
  if (keyboardtools) tv.setInputAccessoryView(keyboardtools);
  // The form rises only as far as the keyboard (and its toolbar) needs, and never takes the field's
  // top under the navigation bar: the text being typed stays in sight on every screen height.
  const double H = ui::Application::shared().screenSize().height;
  const double keyboardTop =
      H - ui::kKeyboardHeight - (keyboardtools ? keyboardtools->frame().height() : 0.0);
  double barBottom = 0;
  if (auto* nav = navigationController(); nav && nav->navigationBar() && !nav->isNavigationBarHidden())
    barBottom = nav->navigationBar()->frame().maxY();
  const gfx::Rect field = tv.convertRectToView(tv.bounds(), tableview.get());
  const double top = field.minY() - barBottom;  // in content coordinates, offset 0 at the screen's top
  // The rise is at least 0, and at most the distance from the field's top to the bar's bottom.
  // Example: keyboardTop 400, field 74 to 470, barBottom 64 gives clamp(70, 0, 10) = 10.
  const double rise = std::clamp(field.maxY() - keyboardTop, 0.0, std::max(0.0, top));
  tableview->setContentOffset({0, rise}, true);
}

bool PublishViewController::shouldChangeTextInRange(ui::TextView& tv, text::Range range,
                                                    const std::string& replacement) {
  // The return key passes without a length check.
  if (replacement == "\n") return true;
  std::u16string t = base::toUtf16(tv.text());
  // The range is clamped to the text, so replace never goes past its end.
  const size_t from = std::min<size_t>(range.location, t.size());
  const size_t len = std::min<size_t>(range.length, t.size() - from);
  t.replace(from, len, base::toUtf16(replacement));
  const std::string proposed = base::toUtf8(t);
  // Over the limit, the text is set to the cut version here, an alert is shown, and the
  // replacement is rejected. For example, a long paste keeps only what fits.
  if (t.size() <= kMaxDescription) return true;
  tv.setText(cutDescription(proposed));
  std::make_shared<ui::AlertView>("", "超过最大字数不能输入了", std::weak_ptr<ui::AlertViewDelegate>(), "OK")
      ->show();
  return false;
}

void PublishViewController::textViewDidChange(ui::TextView& tv) {
  // Catches changes that do not come through shouldChangeTextInRange.
  if (base::utf16Length(tv.text()) > kMaxDescription) tv.setText(cutDescription(tv.text()));
}

void PublishViewController::textViewDidEndEditing(ui::TextView& tv) {
  // Under a Chinese input method a composition still pending is left alone; it is cut once committed.
  const bool composing = ui::TextInputMode::currentPrimaryLanguage() == "zh-Hans" && tv.hasMarkedText();
  if (!composing && base::utf16Length(tv.text()) > kMaxDescription) tv.setText(cutDescription(tv.text()));
}

void PublishViewController::mapaction() {
  startLocating();
}

void PublishViewController::startLocating() {
  // With location services off, the place button does nothing at all.
  if (!services::LocationManager::locationServicesEnabled()) return;
  if (!manager) manager = std::make_shared<services::LocationManager>();
  manager->desiredAccuracy = 10;
  manager->delegate = std::static_pointer_cast<services::LocationManagerDelegate>(self());
  // Updates start once the user grants it (an authorisation given before is reported at once).
  if (services::LocationManager::authorizationStatus() == services::AuthorizationStatus::NotDetermined) {
    manager->requestAlwaysAuthorization();
  } else {
    // A status decided earlier is handled at once, as if it had just been reported.
    didChangeAuthorizationStatus(*manager, services::LocationManager::authorizationStatus());
  }
}

void PublishViewController::didChangeAuthorizationStatus(services::LocationManager& m,
                                                         services::AuthorizationStatus status) {
  using services::AuthorizationStatus;
  if (status == AuthorizationStatus::NotDetermined) return;
  if (status == AuthorizationStatus::AuthorizedAlways || status == AuthorizationStatus::AuthorizedWhenInUse) {
    m.startUpdatingLocation();
    return;
  }
  auto alert = std::make_shared<ui::AlertView>("定位服务未开启", "请在系统设置中开启定位服务",
                                               std::weak_ptr<ui::AlertViewDelegate>(), "暂不",
                                               std::vector<std::string>{"去设置"});
  alert->setTag(102);
  alert->show();
}

void PublishViewController::didUpdateLocations(services::LocationManager& m,
                                               const std::vector<services::Location>& locations) {
  if (locations.empty()) return;
  // Stops after the first report, so each press makes one lookup.
  m.stopUpdatingLocation();
  // The geocoder is built once, over the bundled places.json.
  if (!geocoder) geocoder = std::make_shared<services::Geocoder>(appBundlePath() / "places.json");
  std::weak_ptr<PublishViewController> weak = self();
  geocoder->reverseGeocodeLocation(locations.back(), [weak](const std::vector<services::Placemark>& marks,
                                                            const std::optional<std::string>& error) {
    auto s = weak.lock();
    // An error from the lookup leaves the place title unchanged, with no alert.
    if (!s || error) return;
    if (marks.empty()) {
      std::make_shared<ui::AlertView>("", "城市定位失败", std::weak_ptr<ui::AlertViewDelegate>(), "",
                                      std::vector<std::string>{"确定"})
          ->show();
      return;
    }
    // Each placemark overwrites the title, so the last one is what shows. A missing key adds "".
    for (const auto& mark : marks) {
      auto field = [&](const char* key) {
        auto it = mark.addressDictionary.find(key);
        return it == mark.addressDictionary.end() ? std::string() : it->second;
      };
      s->map->setTitle(" " + field("City") + field("SubLocality") + field("Street") + "    ");
      s->map->setCornerRadius(15);
      s->map->setClipsToBounds(true);
      s->map->setBackgroundColor(gfx::Color::rgb(246, 246, 246));
    }
  });
}

void PublishViewController::enterAction() {
  closeKeyboard();
}

void PublishViewController::cancelAction() {
  label->setHidden(false);
  closeKeyboard();
}

void PublishViewController::closeKeyboard() {
  // Resets the offset that textViewDidBeginEditing raised.
  tableview->setContentOffset({0, 0}, true);
  textview->resignFirstResponder();
}

void PublishViewController::tapGesture() {
  // Ends editing anywhere in the view, which puts the keyboard away.
  ui::endEditing(*view());
}

std::string PublishViewController::coverAddress(const std::string& remoteId) {
  return VideoRegistration::coverAddress(remoteId);
}

api::AddVideoFields PublishViewController::registrationFields() const {
  api::AddVideoFields f;
  f.user_id = base::UserDefaults::standard().stringForKey("user_id");
  f.description = textview->text();
  // `size` is the megabyte text that upload sets before it prepares these fields.
  f.size = size;
  f.aitUserIds = friend_id;
  f.status = type_btn;
  return f;
}

void PublishViewController::upload() {
  // One publish at a time, and none once published: the screen is about to close.
  if (phase_ != PublishPhase::Idle || !ownTask) return;
  // Registered already (from its row): never sent again.
  if (VideoRegistration::state(*ownTask) == VideoRegistration::State::Registered) {
    didRegister();
    return;
  }
  char buf[32];
  // Bytes divided by 1 048 576, with two decimals; for example, 5 242 880 bytes give "5.00".
  std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(ownTask->videoLength()) / 1048576.0);
  size = buf;
  // The registration goes with the task: it is sent once the upload is done, screen or no screen.
  VideoRegistration::prepare(*ownTask, registrationFields(), recordedFiles_);
  // Uploaded earlier (for example, from its row): this goes straight to registration.
  if (ownTask->isFinished()) {
    video_url = videoAddress(ownTask->remoteId());
    cover_avatar = coverAddress(ownTask->remoteId());
    upload_video();
    return;
  }
  phase_ = PublishPhase::Uploading;
  std::weak_ptr<PublishViewController> weak = self();
  services::UploadCallbacks callbacks;
  callbacks.progress = [weak](double p) {
    auto s = weak.lock();
    // Reports after a failure or once registration began are ignored. Example: p = 0.4567 shows
    // "45.7％".
    if (!s || s->phase_ != PublishPhase::Uploading) return;
    s->uploadBox_->setHidden(false);
    s->activity->setHidden(false);
    s->corver_lb->setHidden(false);
    s->la_shangchuan->setHidden(false);
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", p * 100);
    s->la_shangchuan->setText(std::string(text) + "％");
    s->activity->startAnimating();
  };
  callbacks.success = [weak, task = ownTask](const std::string& remoteId) {
    auto s = weak.lock();
    // With the screen gone or no longer uploading, the prepared registration is still sent.
    if (!s || s->phase_ != PublishPhase::Uploading) {
      VideoRegistration::send(task);
      return;
    }
    s->video_url = videoAddress(remoteId);
    s->cover_avatar = coverAddress(remoteId);
    s->hideProgress();
    s->upload_video();
  };
  callbacks.failure = [weak](const std::string&) {
    auto s = weak.lock();
    // Back to Idle, so the publish button works again.
    if (!s || s->phase_ != PublishPhase::Uploading) return;
    s->uploadFailed();
    showErrorHint(*s, "失败");
  };
  services::RecordingKit::shared().uploads().start(ownTask, std::move(callbacks));
}

void PublishViewController::uploadFailed() {
  phase_ = PublishPhase::Idle;
  hideProgress();
}

void PublishViewController::hideProgress() {
  activity->stopAnimating();
  activity->setHidden(true);
  uploadBox_->setHidden(true);
  corver_lb->setHidden(true);
  la_shangchuan->setHidden(true);
}

void PublishViewController::upload_video() {
  // Until the reply, further presses of publish are ignored.
  phase_ = PublishPhase::Registering;
  std::weak_ptr<PublishViewController> weak = self();
  const bool sent = VideoRegistration::send(
      ownTask, [weak](const RequestError* error, const std::optional<std::string>& data) {
        auto s = weak.lock();
        if (!s) return;
        // Whatever the answer, the form keeps what was typed; only success leaves (the task's
        // registration has told the screen by now).
        if (s->phase_ == PublishPhase::Registering) s->phase_ = PublishPhase::Idle;
        handleReply(
            *s, error, data, [&](const base::Json&) { s->didRegister(); },
            ReplyOptions().fixedFailureNotice("上传失败"));
        if (s->tableView) s->tableView->reloadData();
      });
  // When nothing was sent, the reply never comes, so the phase is reset here.
  if (!sent) phase_ = PublishPhase::Idle;
}

void PublishViewController::registerFinishedUploads() {
  std::weak_ptr<PublishViewController> weak = self();
  // Sends every registration already prepared but not sent. Each reply refreshes the rows.
  VideoRegistration::sendPending([weak](const RequestError*, const std::optional<std::string>&) {
    if (auto s = weak.lock()) s->reloadSoon();
  });
}

void PublishViewController::setupData() {
  taskArray.clear();
  const fs::path folder = testFolder();
  for (const auto& task : services::RecordingKit::shared().uploads().tasks()) {
    // Copies live in "Test" of the current documents folder, whatever folder the path named when it
    // was stored; a path whose file is still there is kept.
    std::error_code ec;
    // Example: a stored "/old/Documents/Test/clip.mp4" that is missing becomes "clip.mp4" in the
    // current "Test" folder.
    if (!task->videoPath().empty() && !fs::exists(task->videoPath(), ec)) {
      task->setVideoPath((folder / fs::path(task->videoPath()).filename()).string());
    }
    taskArray.push_back(task);
  }
  // Uploads that finished while no screen was there to register them (left mid-upload, or a kill).
  registerFinishedUploads();
}

services::UploadTaskRef PublishViewController::saveVideo(const std::string& videoPath,
                                                         const std::string& thumbnailPath) {
  // Without a recorded video, there is no task; the thumbnail alone is not enough.
  if (videoPath.empty()) return nullptr;
  const fs::path folder = testFolder();
  std::error_code ec;
  if (!fs::exists(folder, ec)) fs::create_directory(folder, ec);
  const std::string video = copyInto(folder, videoPath);
  // No thumbnail path means no thumbnail copy, and the task is given "".
  const std::string thumbnail = thumbnailPath.empty() ? std::string() : copyInto(folder, thumbnailPath);
  auto task = services::RecordingKit::shared().uploads().createTask(video, thumbnail);
  taskArray.push_back(task);
  return task;
}

int PublishViewController::numberOfRowsInSection(ui::TableView&, int) {
  return static_cast<int>(taskArray.size());
}

std::shared_ptr<ui::TableViewCell> PublishViewController::cellForRowAtIndexPath(ui::TableView& t,
                                                                                const ui::IndexPath& ip) {
  auto cell = t.dequeueReusableCellAs<UploadTaskCell>(UploadTaskCell::kReuseIdentifier);
  // A path out of range gets the dequeued cell with no task set.
  if (!cell || ip.row < 0 || static_cast<size_t>(ip.row) >= taskArray.size()) return cell;
  cell->setUploadTask(taskArray[static_cast<size_t>(ip.row)]);
  cell->delegate = std::static_pointer_cast<UploadTaskCellDelegate>(self());
  return cell;
}

double PublishViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return UploadTaskCell::kHeight;
}

bool PublishViewController::canEditRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  if (ip.row < 0 || static_cast<size_t>(ip.row) >= taskArray.size()) return false;
  // This screen's own task can never be deleted from its row.
  return taskArray[static_cast<size_t>(ip.row)] != ownTask;
}

void PublishViewController::commitEditingStyle(ui::TableView& t, ui::TableViewCellEditingStyle style,
                                               const ui::IndexPath& ip) {
  if (style != ui::TableViewCellEditingStyle::Delete || !canEditRowAtIndexPath(t, ip)) return;
  const auto task = taskArray[static_cast<size_t>(ip.row)];
  // A task that is not busy is removed at once, without asking, and its files are kept.
  if (!VideoRegistration::isBusy(*task)) {
    removeTask(task, false);
    return;
  }
  // Deleting it would give up an upload or a video not yet published: only when the person says so.
  ui::Application::shared().tintColor = kAccent;
  auto alert = std::make_shared<ui::AlertView>(
      "温馨提示", "该视频正在上传或尚未发布，删除后不会发布，是否删除",
      std::weak_ptr<ui::AlertViewDelegate>{}, "取消", std::vector<std::string>{"确定"});
  std::weak_ptr<PublishViewController> weak = self();
  alert->onButton = [weak, task](int buttonIndex) {
    // Only button index 1 removes the task, together with its files.
    if (auto s = weak.lock(); s && buttonIndex == 1) s->removeTask(task, true);
  };
  alert->show();
}

void PublishViewController::removeTask(const services::UploadTaskRef& task, bool withFiles) {
  // Out of the kit's list, its upload and its owed registration go with it.
  services::RecordingKit::shared().uploads().remove(task);
  std::erase(taskArray, task);
  if (withFiles) {
    std::error_code ec;
    for (const auto& path : {task->videoPath(), task->thumbnailPath()}) {
      // Only files directly in "Test" are removed, so the recorder's originals elsewhere stay.
      if (!path.empty() && fs::path(path).parent_path() == testFolder()) fs::remove(path, ec);
    }
  }
  if (tableView) tableView->reloadData();
}

std::string PublishViewController::videoAddress(const std::string& remoteId) {
  return VideoRegistration::videoAddress(remoteId);
}

void PublishViewController::uploadButtonClicked(UploadTaskCell& cell) {
  auto task = cell.uploadTask;
  if (!task) return;
  std::weak_ptr<PublishViewController> weak = self();
  auto reload = [weak] {
    if (auto s = weak.lock()) s->reloadSoon();
  };
  // Uploaded but not yet accepted by the server: the row sends the registration.
  if (task->isFinished() && VideoRegistration::isPending(*task)) {
    VideoRegistration::send(task,
                            [reload](const RequestError*, const std::optional<std::string>&) { reload(); });
    return;
  }
  if (task->isFinished()) {
    const std::string address = videoAddress(task->remoteId());
    // Where nothing can open it, the address is shown so that a person can go there.
    if (!address.empty() && !ui::Application::shared().openURL(address)) showNotice(address);
    return;
  }
  services::UploadCallbacks callbacks;
  // Every progress tick only reloads the rows, which redraw from the task's own state.
  callbacks.progress = [reload](double) { reload(); };
  callbacks.success = [reload, task](const std::string&) {
    // A row's upload sends its registration as soon as it succeeds, whether or not this screen is
    // still shown.
    VideoRegistration::send(task,
                            [reload](const RequestError*, const std::optional<std::string>&) { reload(); });
    reload();
  };
  callbacks.failure = [reload](const std::string&) { reload(); };
  services::RecordingKit::shared().uploads().start(task, std::move(callbacks));
}

void PublishViewController::reloadSoon() {
  std::weak_ptr<PublishViewController> weak = self();
  // Posted to the main run loop, so the reload happens there and after the current call returns.
  base::RunLoop::main().post([weak] {
    if (auto s = weak.lock(); s && s->tableView) s->tableView->reloadData();
  });
}

void PublishViewController::deleteButtonClick() {
  ui::Application::shared().tintColor = kAccent;
  auto alert = std::make_shared<ui::AlertView>("温馨提示", "是否删除全部任务和视频",
                                               std::weak_ptr<ui::AlertViewDelegate>{}, "取消",
                                               std::vector<std::string>{"确定"});
  std::weak_ptr<PublishViewController> weak = self();
  alert->onButton = [weak](int buttonIndex) {
    if (auto s = weak.lock(); s && buttonIndex == 1) s->deleteAll();
  };
  alert->show();
}

void PublishViewController::deleteAll() {
  auto& uploads = services::RecordingKit::shared().uploads();
  // `all` is a copy, so removing tasks from the kit does not change the list the loop walks.
  const auto all = uploads.tasks();
  // This screen's task, and every task whose upload runs or whose video is not yet published, stay
  // with their copies: deleting one of those asks on its own row.
  std::vector<services::UploadTaskRef> kept;
  for (const auto& task : all) {
    if (task == ownTask || VideoRegistration::isBusy(*task)) {
      kept.push_back(task);
    } else {
      uploads.remove(task);
    }
  }
  // The table then shows only the kept tasks.
  taskArray = kept;
  if (tableView) tableView->reloadData();
  std::error_code ec;
  if (kept.empty()) {
    // With nothing kept, the whole "Test" folder goes.
    fs::remove_all(testFolder(), ec);
    return;
  }
  std::vector<std::string> keep;
  for (const auto& task : kept) {
    keep.push_back(task->videoPath());
    keep.push_back(task->thumbnailPath());
  }
  std::vector<fs::path> doomed;
  for (const auto& e : fs::directory_iterator(testFolder(), ec)) {
    // Paths are compared as text: an entry is kept only if its path string equals a kept task's
    // video or thumbnail path.
    if (std::find(keep.begin(), keep.end(), e.path().string()) == keep.end()) doomed.push_back(e.path());
  }
  for (const auto& p : doomed) fs::remove_all(p, ec);
}

void PublishViewController::testButtonClick() {
  auto& kit = services::RecordingKit::shared();
  kit.delegate = std::static_pointer_cast<services::RecorderDelegate>(self());
  kit.waterMaskEnabled = true;
  kit.waterMaskPosition = 0;
  kit.waterMaskImage = "watermask";
  // Text that does not read as an integer goes through integerValueOfText. The results of the
  // recorder come back through recorder and recorderCancel.
  auto recorder =
      kit.createRecorder(static_cast<double>(base::integerValueOfText(minDurationTextField->text())),
                         static_cast<double>(base::integerValueOfText(maxDurationTextField->text())),
                         base::integerValueOfText(bitRateTextField->text()));
  auto nav = std::make_shared<CustomNavigationController>(recorder);
  nav->setNavigationBarHidden(true);
  presentViewController(nav, true);
}

namespace {
// Closes the presented stack the recorder runs in (presentation goes to the outermost container).
void dismissRecorder(services::RecorderViewController& recorder) {
  // The recorder runs inside a navigation controller, which is what was presented, so that
  // controller's presenter does the dismissing.
  ui::ViewController* shown = recorder.navigationController();
  if (!shown) shown = &recorder;
  if (auto* presenter = shown->presentingViewController()) presenter->dismissViewController(true);
}
}  // namespace

void PublishViewController::recorderCancel(services::RecorderViewController& recorder) {
  dismissRecorder(recorder);
}

void PublishViewController::recorder(services::RecorderViewController& recorder,
                                     const std::optional<std::string>& videoPath,
                                     const std::optional<std::string>& thumbnailPath) {
  dismissRecorder(recorder);
  // No photo album on this platform: the copies in "Test" are the kept ones.
  if (videoPath && thumbnailPath) {
    saveVideo(*videoPath, *thumbnailPath);
    if (tableView) tableView->reloadData();
  }
}

}  // namespace velmor
