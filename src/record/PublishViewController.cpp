#include "src/record/PublishViewController.h"

#include <system_error>

#include "platform/base/Folders.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "src/model/DefaultsKeys.h"
#include "src/record/CustomNavigationController.h"

namespace velmor {

namespace fs = std::filesystem;

namespace {

const gfx::Color kTheme = gfx::Color::rgb(244, 186, 11);

// Copies `from` into `folder` under its own name, or under a new one when that name is taken. The
// source path itself when the copy fails, so the task never names another recording's file.
std::string copyInto(const fs::path& folder, const std::string& from) {
  const fs::path source(from);
  fs::path target = folder / source.filename();
  std::error_code ec;
  for (int n = 1; fs::exists(target, ec) && n < 1000; ++n) {
    target = folder / (source.stem().string() + "-" + std::to_string(n) + source.extension().string());
  }
  if (fs::exists(target, ec) || !fs::copy_file(source, target, ec) || ec) return from;
  return target.string();
}

std::shared_ptr<ui::TextField> sampleField(const gfx::Rect& frame, const std::string& placeholder,
                                           const std::string& value) {
  auto f = std::make_shared<ui::TextField>(frame);
  f->setPlaceholder(placeholder);
  f->setText(value);
  f->borderStyle = ui::TextBorderStyle::RoundedRect;
  f->setAccessibilityIdentifier(placeholder);
  return f;
}

}  // namespace

std::shared_ptr<PublishViewController> PublishViewController::self() {
  return std::static_pointer_cast<PublishViewController>(shared_from_this());
}

fs::path PublishViewController::testFolder() {
  return base::Folders::documents() / "Test";
}

void PublishViewController::viewDidLoad() {
  setTitle("发布");
  setupData();
  auto& defaults = base::UserDefaults::standard();
  const std::string thumbnail = defaults.stringForKey(defaults::thumbnailPath);
  ownTask = saveVideo(defaults.stringForKey(defaults::videoPath), thumbnail);
  if (auto* nav = navigationController(); nav && nav->navigationBar())
    nav->navigationBar()->setBackgroundColor(kTheme);

  const auto screen = ui::Application::shared().screenSize();
  const double W = screen.width, H = screen.height;
  view()->setBackgroundColor(gfx::Color::rgb(246, 246, 246));
  // The recorder's own thumbnail file, not the copy.
  img = std::make_shared<ui::ImageView>(gfx::Rect(15, 74, 90, 90));
  img->setImage(thumbnail.empty() ? nullptr : gfx::loadImageFile(thumbnail));
  img->setContentMode(ui::ContentMode::ScaleAspectFill);
  img->setClipsToBounds(true);
  img->setBackgroundColor(gfx::Color::rgb(200, 200, 200));
  img->setAccessibilityIdentifier("img");
  view()->addSubview(img);

  auto me = self();
  tableView = std::make_shared<ui::TableView>(gfx::Rect(0, 174, W, H - 174 - 56));
  tableView->registerCell<UploadTaskCell>(UploadTaskCell::kReuseIdentifier);
  tableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
  tableView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
  tableView->rowHeight = UploadTaskCell::kHeight;
  tableView->setBackgroundColor(gfx::Color::whiteColor());
  tableView->setAccessibilityIdentifier("tableView");
  view()->addSubview(tableView);

  // The kit sample: a recorder with typed parameters, and deleting the other tasks.
  const double fw = (W - 40) / 5;
  minDurationTextField = sampleField(gfx::Rect(10, H - 48, fw * 0.7, 36), "最短", "5");
  maxDurationTextField = sampleField(gfx::Rect(15 + fw * 0.7, H - 48, fw * 0.7, 36), "最长", "30");
  bitRateTextField = sampleField(gfx::Rect(20 + fw * 1.4, H - 48, fw * 1.6, 36), "码率", "1000000");
  widthTextField = sampleField(gfx::Rect(120, 80, 0, 0), "宽", "");
  heightTextField = sampleField(gfx::Rect(120, 80, 0, 0), "高", "");
  widthTextField->setHidden(true);
  heightTextField->setHidden(true);
  for (auto& f : {minDurationTextField, maxDurationTextField, bitRateTextField}) view()->addSubview(f);
  std::weak_ptr<PublishViewController> weak = me;
  auto button = [&](const std::string& title, gfx::Rect frame, void (PublishViewController::*action)()) {
    auto b = std::make_shared<ui::Button>(frame);
    b->setTitle(title);
    b->setTitleColor(gfx::Color::whiteColor());
    b->setBackgroundColor(kTheme);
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

  auto caption = std::make_shared<ui::Label>(gfx::Rect(115, 80, W - 130, 80));
  caption->setNumberOfLines(0);
  caption->setFont(text::Font::systemFont(14));
  caption->setTextColor(gfx::Color::rgb(98, 98, 98));
  caption->setText(ownTask ? "视频已保存，可在下方上传" : "没有可发布的视频");
  view()->addSubview(caption);
}

void PublishViewController::viewWillAppear(bool) {
  ui::Application::shared().statusBarHidden = false;
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, true);
  if (tableView) tableView->reloadData();
}

void PublishViewController::viewWillDisappear(bool) {
  // The recorder screen runs without the bars.
  ui::Application::shared().statusBarHidden = true;
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(true, true);
}

void PublishViewController::setupData() {
  taskArray.clear();
  const fs::path folder = testFolder();
  for (const auto& task : services::RecordingKit::shared().uploads().tasks()) {
    // Copies live in "Test" of the current documents folder, whatever folder the path named when it
    // was stored; a path whose file is still there is kept.
    std::error_code ec;
    if (!task->videoPath().empty() && !fs::exists(task->videoPath(), ec)) {
      task->setVideoPath((folder / fs::path(task->videoPath()).filename()).string());
    }
    taskArray.push_back(task);
  }
}

services::UploadTaskRef PublishViewController::saveVideo(const std::string& videoPath,
                                                         const std::string& thumbnailPath) {
  if (videoPath.empty()) return nullptr;
  const fs::path folder = testFolder();
  std::error_code ec;
  if (!fs::exists(folder, ec)) fs::create_directory(folder, ec);
  const std::string video = copyInto(folder, videoPath);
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
  return taskArray[static_cast<size_t>(ip.row)] != ownTask;
}

void PublishViewController::commitEditingStyle(ui::TableView& t, ui::TableViewCellEditingStyle style,
                                               const ui::IndexPath& ip) {
  if (style != ui::TableViewCellEditingStyle::Delete || !canEditRowAtIndexPath(t, ip)) return;
  const auto task = taskArray[static_cast<size_t>(ip.row)];
  services::RecordingKit::shared().uploads().remove(task);
  taskArray.erase(taskArray.begin() + ip.row);
  t.reloadData();
}

std::string PublishViewController::videoAddress(const std::string& remoteId) {
  if (remoteId.empty()) return "";
  std::string token = base::UserDefaults::standard().stringForKey(defaults::accessToken);
  // Without a token of the user's, the storage's own token from the settings.
  if (token.empty()) token = services::RecordingKit::storageToken();
  return "http://" + services::RecordingKit::storageHost() + "/v/" + net::percentEncode(remoteId) +
         ".mp4?token=" + net::percentEncode(token);
}

void PublishViewController::uploadButtonClicked(UploadTaskCell& cell) {
  auto task = cell.uploadTask;
  if (!task) return;
  if (task->isFinished()) {
    const std::string address = videoAddress(task->remoteId());
    if (!address.empty()) ui::Application::shared().openURL(address);
    return;
  }
  std::weak_ptr<PublishViewController> weak = self();
  auto reload = [weak] {
    if (auto s = weak.lock()) s->reloadSoon();
  };
  services::UploadCallbacks callbacks;
  callbacks.progress = [reload](double) { reload(); };
  callbacks.success = [reload](const std::string&) { reload(); };
  callbacks.failure = [reload](const std::string&) { reload(); };
  services::RecordingKit::shared().uploads().start(task, std::move(callbacks));
}

void PublishViewController::reloadSoon() {
  std::weak_ptr<PublishViewController> weak = self();
  base::RunLoop::main().post([weak] {
    if (auto s = weak.lock(); s && s->tableView) s->tableView->reloadData();
  });
}

void PublishViewController::deleteButtonClick() {
  auto& uploads = services::RecordingKit::shared().uploads();
  const auto all = uploads.tasks();
  for (const auto& task : all) {
    if (task != ownTask) uploads.remove(task);
  }
  taskArray.clear();
  if (ownTask) taskArray.push_back(ownTask);
  if (tableView) tableView->reloadData();
  // The copies go with their tasks; this screen's own pair stays for its upload.
  std::error_code ec;
  if (!ownTask) {
    fs::remove_all(testFolder(), ec);
    return;
  }
  std::vector<fs::path> doomed;
  for (const auto& e : fs::directory_iterator(testFolder(), ec)) {
    const std::string p = e.path().string();
    if (p != ownTask->videoPath() && p != ownTask->thumbnailPath()) doomed.push_back(e.path());
  }
  for (const auto& p : doomed) fs::remove_all(p, ec);
}

void PublishViewController::testButtonClick() {
  auto& kit = services::RecordingKit::shared();
  kit.delegate = std::static_pointer_cast<services::RecorderDelegate>(self());
  kit.waterMaskEnabled = true;
  kit.waterMaskPosition = 0;
  kit.waterMaskImage = "watermask";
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
