/*
 * Turns a test clip, a chosen file or a camera capture into an MP4 and a JPEG thumbnail by running
 * ffmpeg, then hands the paths to the recorder's delegate. RecordingKit is the process's single
 * kit: it tracks recorders by weak pointer, opens the upload queue on demand and sweeps the
 * recordings folder before each new recorder. A recorder copies everything it needs into a Job on
 * the main thread, makes the files on a detached thread, and posts the outcome back to the main
 * loop. The busy and ended flags, together with the shared cancel flag, decide whether a finished
 * clip is delivered or deleted.
 */
#include "platform/services/RecordingKit.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>

#include "platform/base/Folders.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/media/MediaModule.h"
#include "platform/ui/Control.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

// Passed to posix_spawnp so each child inherits this process's environment.
extern char** environ;

namespace services {

namespace fs = std::filesystem;

namespace {

// Upper bound for both durations in clampParams().
constexpr double kLongestClip = 600;  // seconds
// Bit rate bounds in bits per second, also applied in clampParams().
constexpr long long kLowestBitRate = 100'000, kHighestBitRate = 20'000'000;
// Width and height in pixels of the generated test clip.
constexpr double kTestClipSide = 320;

// An unset or empty variable both give the fallback.
std::string envOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : fallback;
}

// call_once lets either storage accessor be called first without declaring the settings twice.
void declareSettings() {
  static std::once_flag once;
  std::call_once(once, [] {
    base::Settings::shared().declare({
        {"kit_storage_host", "VELMOR_KIT_STORAGE", "127.0.0.1:8080", false},
        {"kit_storage_token", "VELMOR_KIT_TOKEN", "3f8a61c07d2e4b95", true},
    });
  });
}

std::unique_ptr<RecordingKit>& recordingKitSlot() {
  static std::unique_ptr<RecordingKit> kit;
  return kit;
}

// Starts a program without a shell, its output going nowhere. Returns its id, or -1.
pid_t spawn(const std::vector<std::string>& args) {
  // The copied strings give argv the writable char buffers it needs; they live until posix_spawnp
  // has returned.
  std::vector<char*> argv;
  std::vector<std::string> copy = args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard input, output and error go to /dev/null, so the child never waits on a terminal and
  // its output is discarded.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  // The p variant searches PATH, so a bare program name works; any nonzero result becomes -1.
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

bool waitOk(pid_t pid) {
  int status = 0;
  // Retries a wait cut short by a signal; any other failure counts as an unsuccessful run.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  // Only a normal exit with status 0 counts as success; a child killed by a signal fails.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool run(const std::vector<std::string>& args) {
  const pid_t pid = spawn(args);
  return pid > 0 && waitOk(pid);
}

// Three decimals as ffmpeg takes them, e.g. 2.5 gives "2.500".
std::string fmt(double seconds) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", seconds);
  return buf;
}

// Everything the worker needs, copied off the screen before it starts.
struct Job {
  std::string ffmpeg;
  RecorderSource source = RecorderSource::TestClip;
  std::string input;  // file or capture
  bool imported = false;  // a file the user chose, held to the recorder's durations
  std::string music;  // audio file or ""
  std::string watermark;
  // Index into the corner table in make(); anything outside 0–3 falls back to 0.
  int watermarkPosition = 0;
  RecorderParams params;
  // From 0 to 1; make() maps it to the JPEG quality scale.
  double thumbnailQuality = 0.5;
  std::string outVideo, outThumb;
};

// video is set only when the encode succeeded; thumb may be missing even then; error explains a
// missing video.
struct Outcome {
  std::optional<std::string> video, thumb;
  std::string error;
};

// Inputs are numbered in the order they are added: a test clip is 0 (video) and 1 (audio), a file
// is 0; music and watermark take the next numbers. A file with music and watermark gives music 1
// and watermark 2, which the filter graph then refers to as "1:a" and "2:v".
Outcome make(const Job& job) {
  Outcome out;
  std::vector<std::string> a{job.ffmpeg, "-nostdin", "-hide_banner", "-loglevel", "error", "-y"};
  // A test clip lasts exactly the minimum duration.
  double length = job.params.minDuration;
  bool sourceAudio = false;
  int next = 0;
  std::string video, audio;
  if (job.source == RecorderSource::TestClip) {
    const std::string side = std::to_string(static_cast<int>(kTestClipSide));
    a.insert(a.end(),
             {"-f", "lavfi", "-i", "testsrc2=size=" + side + "x" + side + ":rate=15:duration=" + fmt(length),
              "-f", "lavfi", "-i", "sine=frequency=523:duration=" + fmt(length)});
    video = "0:v";
    audio = "1:a";
    sourceAudio = true;
    next = 2;
  } else {
    // Read by the media module, opened on first use.
    const media::MediaProbe p = media::probeMediaFile(job.input);
    if (!p.ok) {
      out.error = "无法读取视频";
      return out;
    }
    // An imported clip shorter than the recorder's minimum is refused, as the recorder refuses to stop
    // before it; a longer one is cut at the maximum.
    if (job.imported && p.duration < job.params.minDuration) {
      char text[96];
      std::snprintf(text, sizeof text, "视频太短，至少 %.0f 秒", job.params.minDuration);
      out.error = text;
      return out;
    }
    // With a 3–15 s range, a 20 s file is cut to 15 s; a 2 s capture becomes 3 s by the loop
    // below.
    length = std::clamp(p.duration, job.params.minDuration, job.params.maxDuration);
    // A capture stopped before the minimum is played again until it is long enough.
    if (p.duration < job.params.minDuration) a.insert(a.end(), {"-stream_loop", "-1"});
    a.insert(a.end(), {"-i", job.input});
    video = "0:v";
    sourceAudio = p.hasAudio;
    audio = "0:a";
    next = 1;
  }
  int musicInput = -1, markInput = -1;
  if (!job.music.empty()) {
    // Music repeats without end; the -t below is what stops it.
    a.insert(a.end(), {"-stream_loop", "-1", "-i", job.music});
    musicInput = next++;
  }
  if (!job.watermark.empty()) {
    a.insert(a.end(), {"-i", job.watermark});
    markInput = next++;
  }
  // Even sides for the encoder, and no larger than a phone's recording.
  std::string graph = "[" + video + "]scale='2*trunc(min(720,iw)/2)':-2,setsar=1[base]";
  if (markInput >= 0) {
    // Top-left, top-right, bottom-left, bottom-right, each 10 px from the edges; W and w are the
    // main and overlay widths.
    static const char* kPlaces[] = {"10:10", "W-w-10:10", "10:H-h-10", "W-w-10:H-h-10"};
    const int place = job.watermarkPosition >= 0 && job.watermarkPosition < 4 ? job.watermarkPosition : 0;
    // The watermark is scaled to 64 px wide before it is laid over the base.
    graph += ";[" + std::to_string(markInput) + ":v]scale=64:-2[mark];[base][mark]overlay=" + kPlaces[place] +
             "[v]";
  } else {
    // A pass-through keeps the label [v] present for the -map below.
    graph += ";[base]null[v]";
  }
  bool haveAudio = false;
  // Source and music are mixed; music alone or source alone pass through; with neither, no audio
  // stream is mapped at all.
  if (musicInput >= 0 && sourceAudio) {
    graph += ";[" + audio + "][" + std::to_string(musicInput) + ":a]amix=inputs=2:duration=longest[a]";
    haveAudio = true;
  } else if (musicInput >= 0) {
    graph += ";[" + std::to_string(musicInput) + ":a]anull[a]";
    haveAudio = true;
  } else if (sourceAudio) {
    graph += ";[" + audio + "]anull[a]";
    haveAudio = true;
  }
  a.insert(a.end(), {"-filter_complex", graph, "-map", "[v]"});
  if (haveAudio) a.insert(a.end(), {"-map", "[a]", "-c:a", "aac", "-b:a", "64k"});
  a.insert(a.end(),
           {"-t", fmt(length), "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-b:v",
            std::to_string(job.params.bitRate), "-movflags", "+faststart", "-f", "mp4", job.outVideo});
  if (!run(a)) {
    std::error_code ec;
    // A partial output is removed, so no half-written video stays in the folder.
    fs::remove(job.outVideo, ec);
    out.error = "视频合成失败";
    return out;
  }
  out.video = job.outVideo;
  // Maps quality 1 to 2 and 0 to 31 on ffmpeg's scale, where lower is better; 0.5 gives 2 +
  // lround(14.5) = 17.
  const int q = 2 + static_cast<int>(std::lround((1 - std::clamp(job.thumbnailQuality, 0.0, 1.0)) * 29));
  // A failed thumbnail leaves thumb empty but does not fail the recording.
  if (run({job.ffmpeg, "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-i", job.outVideo,
           "-frames:v", "1", "-q:v", std::to_string(q), "-f", "mjpeg", job.outThumb})) {
    out.thumb = job.outThumb;
  }
  return out;
}

// Milliseconds, a process-wide counter and a random number make stems from two calls in the same
// millisecond differ.
std::string freshStem() {
  static std::atomic<unsigned> counter{0};
  static thread_local std::mt19937 rng{std::random_device{}()};
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return "rec-" + std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()) + "-" +
         std::to_string(counter++) + "-" + std::to_string(rng() % 100000);
}

// Only paths that are set are removed; errors are ignored.
void removeFiles(std::initializer_list<const std::optional<std::string>*> paths) {
  std::error_code ec;
  for (const auto* p : paths) {
    if (*p) fs::remove(**p, ec);
  }
}

// Background of the selected music button.
const gfx::Color kAccent = gfx::Color::rgb(244, 186, 11);

}  // namespace

// ---------------------------------------------------------------------------------------------------
// RecordingKit

RecordingKit& RecordingKit::shared() {
  auto& kit = recordingKitSlot();
  if (!kit) kit = std::make_unique<RecordingKit>();
  return *kit;
}

void RecordingKit::reset() {
  recordingKitSlot().reset();
}

// Creates the folder on each call; a failure is ignored and the path is returned anyway.
fs::path RecordingKit::recordingsFolder() {
  fs::path dir = base::Folders::temp() / "recorder";
  std::error_code ec;
  fs::create_directories(dir, ec);
  return dir;
}

// Keeps files that an upload task names and files whose names begin with a busy recorder's stem;
// everything else in the folder, subfolders included, is deleted.
void RecordingKit::removeFinishedRecordings() {
  std::vector<std::string> keep;
  for (const auto& t : uploads().tasks()) {
    keep.push_back(t->videoPath());
    keep.push_back(t->thumbnailPath());
  }
  std::vector<std::string> working;
  for (const auto& r : recorders()) {
    // A stem's file name is the prefix of all its files: .mp4, .jpg, -mark.png and -camera.mkv.
    if (r->busy_ && !r->stem_.empty()) working.push_back(fs::path(r->stem_).filename().string());
  }
  std::vector<fs::path> doomed;
  std::error_code ec;
  for (auto it = fs::directory_iterator(recordingsFolder(), ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    const fs::path p = it->path();
    // Matched as exact path strings, so a task path must be spelled as the folder iteration spells
    // it.
    if (std::find(keep.begin(), keep.end(), p.string()) != keep.end()) continue;
    const std::string name = p.filename().string();
    const bool inUse = std::any_of(working.begin(), working.end(),
                                   [&](const std::string& stem) { return name.rfind(stem, 0) == 0; });
    if (!inUse) doomed.push_back(p);
  }
  // Removal waits until the iteration is done, so the directory is not changed while it is being
  // walked.
  for (const auto& p : doomed) fs::remove_all(p, ec);
}

std::string RecordingKit::storageHost() {
  declareSettings();
  return base::Settings::shared().get("kit_storage_host");
}

std::string RecordingKit::storageToken() {
  declareSettings();
  return base::Settings::shared().get("kit_storage_token");
}

RecorderParams RecordingKit::defaultParams() {
  return {};
}

// A NaN or negative minimum takes the default, a positive one below 1 becomes 1, and the minimum
// is capped at 600 s. A missing maximum takes the larger of the default and the minimum; the
// maximum then lies between the minimum and 600. E.g. min 700 and max 10 give 600 and 600. Bit
// rate defaults when not positive, then stays within 100 kb/s–20 Mb/s.
RecorderParams RecordingKit::clampParams(RecorderParams p) {
  const RecorderParams d;
  if (!std::isfinite(p.minDuration) || p.minDuration < 1)
    p.minDuration = std::isfinite(p.minDuration) && p.minDuration > 0 ? 1 : d.minDuration;
  p.minDuration = std::min(p.minDuration, kLongestClip);
  if (!std::isfinite(p.maxDuration) || p.maxDuration <= 0)
    p.maxDuration = std::max(d.maxDuration, p.minDuration);
  p.maxDuration = std::clamp(p.maxDuration, p.minDuration, kLongestClip);
  if (p.bitRate <= 0) p.bitRate = d.bitRate;
  p.bitRate = std::clamp(p.bitRate, kLowestBitRate, kHighestBitRate);
  return p;
}

std::shared_ptr<RecorderViewController> RecordingKit::createRecorder(double minDuration, double maxDuration,
                                                                     long long bitRate) {
  // What earlier recordings left here is handed over by now: copied into a task, or dropped.
  removeFinishedRecordings();
  // The braces fill minDuration, maxDuration and bitRate in that order.
  auto r = std::make_shared<RecorderViewController>(clampParams({minDuration, maxDuration, bitRate}));
  // Expired entries are dropped first, so the list holds only recorders still alive.
  recorders_.erase(std::remove_if(recorders_.begin(), recorders_.end(), [](auto& w) { return w.expired(); }),
                   recorders_.end());
  // The recorder takes the kit's delegate as it is at creation time.
  r->delegate_ = delegate;
  recorders_.push_back(r);
  return r;
}

std::shared_ptr<RecorderViewController> RecordingKit::createRecorder() {
  const auto d = defaultParams();
  return createRecorder(d.minDuration, d.maxDuration, d.bitRate);
}

// Live recorders only, oldest first.
std::vector<std::shared_ptr<RecorderViewController>> RecordingKit::recorders() {
  std::vector<std::shared_ptr<RecorderViewController>> out;
  for (auto& w : recorders_) {
    if (auto r = w.lock()) out.push_back(r);
  }
  return out;
}

void RecordingKit::reloadMoreMusic() {
  for (auto& r : recorders()) r->reloadMusic();
}

UploadQueue& RecordingKit::uploads() {
  if (!uploads_) {
    // The queue is opened on the first call; host and token are passed as functions, not as
    // values.
    uploads_ = UploadQueue::open(base::Folders::config() / "upload_tasks.json", &RecordingKit::storageHost,
                                 &RecordingKit::storageToken);
  }
  return *uploads_;
}

std::string RecordingKit::cameraDevice() const {
  const std::string named = envOr("VELMOR_CAMERA", "");
  // "none" turns the camera off; otherwise the named device or /dev/video0, and only if it exists.
  if (named == "none") return "";
  const std::string dev = named.empty() ? "/dev/video0" : named;
  std::error_code ec;
  return fs::exists(dev, ec) ? dev : "";
}

fs::path RecordingKit::videosFolder() const {
  const std::string named = envOr("VELMOR_VIDEOS", "");
  // The named folder, or "videos" in the documents folder.
  return named.empty() ? base::Folders::documents() / "videos" : fs::path(named);
}

std::string RecordingKit::ffmpeg() const {
  return envOr("VELMOR_FFMPEG", "ffmpeg");
}

void RecordingKit::dropFile(const std::string& path) {
  auto all = recorders();
  // The newest recorder on screen takes it.
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if ((*it)->isViewLoaded() && (*it)->view()->window()) {
      (*it)->record(RecorderSource::File, path);
      return;
    }
  }
}

// ---------------------------------------------------------------------------------------------------
// RecorderViewController

RecorderViewController::RecorderViewController(RecorderParams params) : params_(params) {}

// Setting the flag makes a worker still waiting on a capture skip the encode; SIGINT lets the
// capture end.
RecorderViewController::~RecorderViewController() {
  *cancelled_ = true;
  if (capturePid_ > 0) kill(capturePid_, SIGINT);
}

void RecorderViewController::viewDidLoad() {
  const auto screen = ui::Application::shared().screenSize();
  const double W = screen.width, H = screen.height;
  auto& root = *view();
  root.setBackgroundColor(gfx::Color::rgb(20, 20, 20));
  // Buttons capture a weak pointer, so the screen's controls never keep the controller alive.
  auto self = std::static_pointer_cast<RecorderViewController>(shared_from_this());
  std::weak_ptr<RecorderViewController> weak = self;

  auto button = [&](const std::string& title, gfx::Rect frame,
                    std::function<void(RecorderViewController&)> fn) {
    auto b = std::make_shared<ui::Button>(frame);
    b->setTitle(title);
    b->setTitleColor(gfx::Color::whiteColor());
    b->setFont(text::Font::systemFont(15));
    b->setBackgroundColor(gfx::Color::rgb(60, 60, 60));
    b->setCornerRadius(6);
    // The title doubles as the accessibility identifier.
    b->setAccessibilityIdentifier(title);
    b->addTarget(ui::ControlEvent::TouchUpInside, [weak, fn](ui::Control&) {
      if (auto s = weak.lock()) fn(*s);
    });
    root.addSubview(b);
    return b;
  };

  cancelButton = button("取消", gfx::Rect(10, 26, 60, 30), [](RecorderViewController& r) { r.cancel(); });
  auto title = std::make_shared<ui::Label>(gfx::Rect(80, 26, W - 160, 30));
  title->setText("录制");
  title->setTextColor(gfx::Color::whiteColor());
  title->setFont(text::Font::systemFont(18));
  title->setTextAlignment(ui::TextAlignment::Center);
  root.addSubview(title);

  statusLabel = std::make_shared<ui::Label>(gfx::Rect(20, 80, W - 40, 60));
  statusLabel->setTextColor(gfx::Color::rgb(220, 220, 220));
  statusLabel->setNumberOfLines(0);
  statusLabel->setTextAlignment(ui::TextAlignment::Center);
  statusLabel->setAccessibilityIdentifier("recorderStatus");
  root.addSubview(statusLabel);
  char limits[96];
  std::snprintf(limits, sizeof limits, "时长 %.0f–%.0f 秒", params_.minDuration, params_.maxDuration);
  setStatus(limits);

  auto musicTitle = std::make_shared<ui::Label>(gfx::Rect(20, H - 250, W - 40, 20));
  musicTitle->setText("背景音乐");
  musicTitle->setTextColor(gfx::Color::rgb(200, 200, 200));
  musicTitle->setFont(text::Font::systemFont(13));
  root.addSubview(musicTitle);
  auto strip = std::make_shared<ui::ScrollView>(gfx::Rect(0, H - 225, W, 44));
  strip->setShowsIndicators(false);
  strip->setAccessibilityIdentifier("musicStrip");
  musicStrip_ = strip;
  root.addSubview(strip);

  // Three buttons with 10 px gaps share the width: at 375 pt each is (375 − 40) / 3 ≈ 111.7.
  const double bw = (W - 40) / 3;
  testClipButton = button("测试视频", gfx::Rect(10, H - 150, bw, 44),
                          [](RecorderViewController& r) { r.record(RecorderSource::TestClip); });
  importButton = button("导入视频", gfx::Rect(20 + bw, H - 150, bw, 44),
                        [](RecorderViewController& r) { r.record(RecorderSource::File); });
  cameraButton = button("拍摄", gfx::Rect(30 + 2 * bw, H - 150, bw, 44), [](RecorderViewController& r) {
    if (r.isCapturing()) {
      r.stopCapture();
    } else {
      r.record(RecorderSource::Camera);
    }
  });
  cameraButton->setHidden(RecordingKit::shared().cameraDevice().empty());
  importButton->setHidden(!RecordingKit::shared().importEnabled);
  auto hint = std::make_shared<ui::Label>(gfx::Rect(20, H - 96, W - 40, 40));
  hint->setText("也可把视频文件拖到窗口上");
  hint->setTextColor(gfx::Color::rgb(150, 150, 150));
  hint->setFont(text::Font::systemFont(12));
  hint->setTextAlignment(ui::TextAlignment::Center);
  root.addSubview(hint);

  // Comes last because laying out music needs musicStrip_, which is set above.
  reloadMusic();
}

void RecorderViewController::viewWillAppear(bool) {
  // The recorder runs full screen.
  ui::Application::shared().statusBarHidden = true;
}

void RecorderViewController::setStatus(const std::string& text) {
  if (statusLabel) statusLabel->setText(text);
}

void RecorderViewController::reloadMusic() {
  auto d = delegate_.lock();
  // Without a delegate the list is empty; a selection beyond the new list is cleared.
  musics_ = d ? d->recorderMusics(*this) : std::vector<KitMusic>{};
  if (selected_ && *selected_ >= musics_.size()) selected_.reset();
  // Before the view loads there is no strip to lay out; viewDidLoad does it later.
  if (isViewLoaded()) layoutMusic();
}

// Each button takes 84 px plus an 8 px gap, from x = 10: with two pieces of music the buttons
// start at 10, 102, 194 and 286, and the content width is 378, the hidden more button included.
void RecorderViewController::layoutMusic() {
  for (auto& b : musicButtons) b->removeFromSuperview();
  musicButtons.clear();
  if (moreMusicButton) moreMusicButton->removeFromSuperview();
  std::weak_ptr<RecorderViewController> weak =
      std::static_pointer_cast<RecorderViewController>(shared_from_this());
  double x = 10;
  auto add = [&](const std::string& title, std::function<void(RecorderViewController&)> fn) {
    auto b = std::make_shared<ui::Button>(gfx::Rect(x, 4, 84, 36));
    x += 92;
    b->setTitle(title);
    b->setFont(text::Font::systemFont(13));
    b->setTitleColor(gfx::Color::whiteColor());
    b->setCornerRadius(18);
    b->setBorder(1, gfx::Color::rgb(120, 120, 120));
    b->setAccessibilityIdentifier(title);
    b->addTarget(ui::ControlEvent::TouchUpInside, [weak, fn](ui::Control&) {
      if (auto s = weak.lock()) fn(*s);
    });
    musicStrip_->addSubview(b);
    return b;
  };
  musicButtons.push_back(add("无音乐", [](RecorderViewController& r) { r.selectMusic(std::nullopt); }));
  for (size_t i = 0; i < musics_.size(); ++i) {
    musicButtons.push_back(add(musics_[i].name, [i](RecorderViewController& r) { r.selectMusic(i); }));
  }
  moreMusicButton = add("更多音乐", [](RecorderViewController& r) { r.showMoreMusic(); });
  moreMusicButton->setHidden(!RecordingKit::shared().moreMusicEnabled);
  std::static_pointer_cast<ui::ScrollView>(musicStrip_)->setContentSize({x, 44});
  // Reapplies the highlight to the new buttons.
  selectMusic(selected_);
}

void RecorderViewController::selectMusic(std::optional<size_t> index) {
  if (index && *index >= musics_.size()) index.reset();
  selected_ = index;
  for (size_t i = 0; i < musicButtons.size(); ++i) {
    // Button 0 is "no music", so piece i is button i + 1.
    const bool on = index ? i == *index + 1 : i == 0;
    musicButtons[i]->setBackgroundColor(on ? kAccent : gfx::Color::clear());
  }
}

void RecorderViewController::showMoreMusic() {
  auto d = delegate_.lock();
  if (!d) return;
  // Walks to the topmost presented controller so the music screen appears above it.
  ui::ViewController* top = this;
  while (top->presentedViewController()) top = top->presentedViewController();
  d->recorderShowMoreMusicView(*this, *top);
}

bool RecorderViewController::record(RecorderSource source, const std::string& file) {
  // Returns whether work started; a busy or left recorder refuses.
  if (busy_ || ended_) return false;
  auto& kit = RecordingKit::shared();
  std::string input = file;
  if (source == RecorderSource::File && input.empty()) {
    // The first video of the videos folder, by name.
    std::vector<fs::path> found;
    std::error_code ec;
    // Not recursive, and extensions are compared case-sensitively; the first path in sorted order
    // is taken.
    for (const auto& e : fs::directory_iterator(kit.videosFolder(), ec)) {
      const auto ext = e.path().extension().string();
      if (e.is_regular_file(ec) && (ext == ".mp4" || ext == ".mov" || ext == ".mkv" || ext == ".webm"))
        found.push_back(e.path());
    }
    if (found.empty()) {
      lastError_ = "视频文件夹里没有视频";
      setStatus(lastError_ + "：" + kit.videosFolder().string());
      return false;
    }
    std::sort(found.begin(), found.end());
    input = found.front().string();
  }
  if (source == RecorderSource::Camera) {
    const std::string dev = kit.cameraDevice();
    if (dev.empty()) {
      lastError_ = "没有摄像头";
      setStatus(lastError_);
      return false;
    }
    stem_ = (RecordingKit::recordingsFolder() / freshStem()).string();
    captureFile_ = stem_ + "-camera.mkv";
    // The capture writes its own file for at most the maximum duration; process() waits for it.
    capturePid_ =
        spawn({kit.ffmpeg(), "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "v4l2", "-i", dev,
               "-t", fmt(params_.maxDuration), "-c:v", "libx264", "-preset", "ultrafast", captureFile_});
    if (capturePid_ <= 0) {
      capturePid_ = -1;
      lastError_ = "无法打开摄像头";
      setStatus(lastError_);
      return false;
    }
    busy_ = true;
    if (cameraButton) cameraButton->setTitle("停止");
    setStatus("正在拍摄…");
    // The worker starts at once and waits on the capture's process before encoding.
    process(captureFile_, true, false);
    return true;
  }
  busy_ = true;
  stem_ = (RecordingKit::recordingsFolder() / freshStem()).string();
  setStatus(source == RecorderSource::TestClip ? "正在生成测试视频…"
                                               : "正在处理 " + fs::path(input).filename().string() + "…");
  // An empty input is how process() recognises the test clip.
  if (source == RecorderSource::TestClip) input.clear();
  process(input, false, source == RecorderSource::File);
  return true;
}

void RecorderViewController::stopCapture() {
  if (capturePid_ > 0) kill(capturePid_, SIGINT);
}

// Runs on the main thread: settings, music and watermark are copied into the Job here, so the
// worker never reads the controller.
void RecorderViewController::process(std::string input, bool isCapture, bool imported) {
  auto& kit = RecordingKit::shared();
  Job job;
  job.ffmpeg = kit.ffmpeg();
  // A camera capture counts as a file source, since its input is the captured file.
  job.source = input.empty() ? RecorderSource::TestClip : RecorderSource::File;
  job.input = std::move(input);
  job.imported = imported;
  // Music is used only if its file exists now.
  if (selected_ && *selected_ < musics_.size()) {
    std::error_code ec;
    if (fs::exists(musics_[*selected_].audioPath, ec)) job.music = musics_[*selected_].audioPath;
  }
  if (kit.waterMaskEnabled && !kit.waterMaskImage.empty()) {
    if (auto img = gfx::Image::named(kit.waterMaskImage)) {
      const std::string mark = stem_ + "-mark.png";
      // The watermark is written beside the stem and removed by the worker once the encode is
      // done.
      if (gfx::writePngFile(*img, mark)) job.watermark = mark;
    }
  }
  job.watermarkPosition = kit.waterMaskPosition;
  job.params = params_;
  job.thumbnailQuality = kit.thumbnailQuality;
  job.outVideo = stem_ + ".mp4";
  job.outThumb = stem_ + ".jpg";

  std::weak_ptr<RecorderViewController> weak =
      std::static_pointer_cast<RecorderViewController>(shared_from_this());
  // Results go through the main loop's inbox; a post that fails means no loop remains.
  auto loop = base::RunLoop::main().inbox();
  const pid_t capture = isCapture ? capturePid_ : -1;
  std::thread([job = std::move(job), weak, loop, capture, cancelled = cancelled_] {
    Outcome out;
    if (capture > 0) {
      // Returns when the capture is stopped (SIGINT) or reaches the maximum duration.
      waitpid(capture, nullptr, 0);  // ends on stop (SIGINT) or at the maximum duration
      loop->post([weak] {
        if (auto s = weak.lock()) {
          s->capturePid_ = -1;
          if (s->cameraButton) s->cameraButton->setTitle("拍摄");
          s->setStatus("正在处理…");
        }
      });
    }
    // A recording left with "取消" is not made at all (a stopped capture included).
    if (!*cancelled) out = make(job);
    if (!job.watermark.empty()) {
      std::error_code ec;
      fs::remove(job.watermark, ec);
    }
    if (capture > 0) {
      std::error_code ec;
      // The captured file is removed after the encode, whether it succeeded or not.
      fs::remove(job.input, ec);
    }
    const bool posted = loop->post([weak, out] {
      auto s = weak.lock();
      // Nobody takes a clip finished after its recorder was left: it is removed, not handed over.
      if (!s || s->ended_) {
        removeFiles({&out.video, &out.thumb});
        if (s) s->busy_ = false;
        return;
      }
      // busy_ is cleared only here, on the main thread, so record() can start again.
      s->busy_ = false;
      if (!out.video) {
        s->lastError_ = out.error;
        s->setStatus(out.error);
        return;
      }
      s->lastError_.clear();
      s->setStatus("录制完成");
      s->deliver(out.video, out.thumb);
    });
    // No loop left to hand it to: nobody takes the clip.
    if (!posted) removeFiles({&out.video, &out.thumb});
  }).detach();
}

void RecorderViewController::cancel() {
  *cancelled_ = true;
  // Sets ended_ at once, so no result arriving later is delivered; the delegate hears of the
  // cancel on the next turn of the main loop.
  if (capturePid_ > 0) kill(capturePid_, SIGINT);
  ended_ = true;
  std::weak_ptr<RecorderViewController> weak =
      std::static_pointer_cast<RecorderViewController>(shared_from_this());
  base::RunLoop::main().post([weak] {
    auto s = weak.lock();
    if (!s) return;
    auto d = s->delegate_.lock();
    // Without a delegate the recorder dismisses itself.
    if (!d) {
      s->dismissViewController(true);
      return;
    }
    if (d->answersRecorderCancel()) {
      d->recorderCancel(*s);
    } else {
      // A delegate that does not answer the cancel call gets a completion with no video and no
      // thumbnail.
      d->recorder(*s, std::nullopt, std::nullopt);
    }
  });
}

void RecorderViewController::finish(const std::optional<std::string>& videoPath,
                                    const std::optional<std::string>& thumbnailPath) {
  std::weak_ptr<RecorderViewController> weak =
      std::static_pointer_cast<RecorderViewController>(shared_from_this());
  // Delivery happens later on the main loop, not inside this call.
  base::RunLoop::main().post([weak, videoPath, thumbnailPath] {
    if (auto s = weak.lock()) s->deliver(videoPath, thumbnailPath);
  });
}

void RecorderViewController::deliver(const std::optional<std::string>& videoPath,
                                     const std::optional<std::string>& thumbnailPath) {
  // A left recorder has said its last word (the cancel call or a completion without a video).
  if (ended_) return;
  auto d = delegate_.lock();
  // Without a delegate the paths go nowhere.
  if (d) d->recorder(*this, videoPath, thumbnailPath);
}

}  // namespace services
