#pragma once
// The recording kit. This machine has no phone camera, so the kit is a stand-in that does what can be
// done here for real: its recorder screen records from a V4L2 camera through FFmpeg when one is
// attached, else takes a video file (the first of the videos folder, or one dropped on the window), or
// generates a short test clip. It mixes the chosen music track in, refuses an imported file shorter
// than the recorder's minimum duration and cuts one at the maximum, writes an MP4 with the watermark
// and a JPEG of the first frame, and hands both paths to its delegate on the main loop. A recorder
// left with "取消" hands nothing over and keeps no file. The upload tasks live in an UploadQueue.
//
// The work runs with the ffmpeg program on a thread of the kit's own; the screen stays usable.

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/services/UploadQueue.h"
#include "platform/ui/ViewController.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

namespace services {

// A music track the delegate offers.
struct KitMusic {
  std::string name;
  long long id = 0;
  std::string audioPath;
  std::string iconPath;
};

class RecorderViewController;

class RecorderDelegate {
 public:
  virtual ~RecorderDelegate() = default;
  // The recorder ended: with a video (and a thumbnail, when one could be made), or without one when
  // the user left it.
  virtual void recorder(RecorderViewController& recorder, const std::optional<std::string>& videoPath,
                        const std::optional<std::string>& thumbnailPath) = 0;
  // The tracks the recorder offers.
  virtual std::vector<KitMusic> recorderMusics(RecorderViewController&) { return {}; }
  // The more-music entry was tapped; `top` is the kit's screen on top.
  virtual void recorderShowMoreMusicView(RecorderViewController&, ui::ViewController& /*top*/) {}
  // A delegate that answers the cancel call gets it instead of a completion without a video.
  virtual bool answersRecorderCancel() const { return false; }
  virtual void recorderCancel(RecorderViewController&) {}
};

struct RecorderParams {
  double minDuration = 5;    // seconds
  double maxDuration = 300;  // seconds
  long long bitRate = 1000000;
};

class RecordingKit {
 public:
  static RecordingKit& shared();
  // Drops the shared kit; the next shared() makes a new one that reads the task list again.
  static void reset();

  // ---- settings ----
  std::weak_ptr<RecorderDelegate> delegate;
  bool waterMaskEnabled = false;
  std::string waterMaskImage;  // an image name
  int waterMaskPosition = 0;   // 0 top left, 1 top right, 2 bottom left, 3 bottom right
  bool importEnabled = true;
  bool moreMusicEnabled = true;
  bool beautyEnabled = false;
  bool videoEffectsEnabled = false;
  gfx::Color tintColor = gfx::Color::rgb(244, 186, 11);
  double thumbnailQuality = 0.5;  // JPEG quality, 0 to 1
  int cameraPosition = 0;         // 0 back, 1 front

  // Defaults for a recorder made without parameters; bad values are brought into range.
  static RecorderParams defaultParams();
  static RecorderParams clampParams(RecorderParams p);

  std::shared_ptr<RecorderViewController> createRecorder(double minDuration, double maxDuration,
                                                         long long bitRate);
  std::shared_ptr<RecorderViewController> createRecorder();
  // Asks the delegate of every open recorder for its music again.
  void reloadMoreMusic();

  // ---- upload tasks ----
  UploadQueue& uploads();
  // The storage's "host:port" and its token (settings; the token is secret).
  static std::string storageHost();
  static std::string storageToken();

  // ---- sources ----
  // The camera device, or "" when none is attached (VELMOR_CAMERA names another device; "none" none).
  std::string cameraDevice() const;
  // The folder the import takes files from (VELMOR_VIDEOS, else documents/videos).
  std::filesystem::path videosFolder() const;
  // A file dropped on the window: the open recorder takes it as its source.
  void dropFile(const std::string& path);
  // The ffmpeg program (VELMOR_FFMPEG, else "ffmpeg").
  std::string ffmpeg() const;

  // Recorders alive now (weakly held).
  std::vector<std::shared_ptr<RecorderViewController>> recorders();

  // The folder the recorder writes its clips to (under the temporary folder).
  static std::filesystem::path recordingsFolder();
  // Removes the files of that folder that no upload task names and no recording under way is
  // writing. Runs whenever a recorder is made.
  void removeFinishedRecordings();

 private:
  std::vector<std::weak_ptr<RecorderViewController>> recorders_;
  std::shared_ptr<UploadQueue> uploads_;
};

// What a recording is made from.
enum class RecorderSource { TestClip, File, Camera };

// The kit's recorder screen: sources, music, more music, and leave.
class RecorderViewController : public ui::ViewController {
 public:
  explicit RecorderViewController(RecorderParams params);
  ~RecorderViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  const RecorderParams& params() const { return params_; }
  // Re-reads the delegate's music list.
  void reloadMusic();
  const std::vector<KitMusic>& musics() const { return musics_; }
  // The chosen track (index into musics()), none by default.
  std::optional<size_t> selectedMusic() const { return selected_; }
  void selectMusic(std::optional<size_t> index);
  void showMoreMusic();

  // Makes a recording from the source; the delegate hears of it on the main loop when it is written.
  // False when the source is not there (no camera, no file) or a recording is under way.
  bool record(RecorderSource source, const std::string& file = "");
  // Camera recordings run until stopped (or the maximum duration).
  bool isCapturing() const { return capturePid_ > 0; }
  void stopCapture();
  bool isBusy() const { return busy_; }
  // Leaves without a video.
  void cancel();
  // Ends as a finished recording would, with the given files (tests and callers that already hold a
  // video use it; the delegate is called on the main loop).
  void finish(const std::optional<std::string>& videoPath, const std::optional<std::string>& thumbnailPath);

  // What went wrong with the last recording ("" when nothing did); shown on the screen too.
  const std::string& lastError() const { return lastError_; }
  // The screen's parts, for tests and the window.
  std::shared_ptr<ui::Label> statusLabel;
  std::shared_ptr<ui::Button> testClipButton, importButton, cameraButton, moreMusicButton, cancelButton;
  std::vector<std::shared_ptr<ui::Button>> musicButtons;  // "无音乐" first, then one per track

 private:
  friend class RecordingKit;
  void layoutMusic();
  void process(std::string input, bool isCapture, bool imported);
  void deliver(const std::optional<std::string>& videoPath, const std::optional<std::string>& thumbnailPath);
  void setStatus(const std::string& text);

  RecorderParams params_;
  // The delegate when the recorder was made; a later change of the kit's delegate is for later recorders.
  std::weak_ptr<RecorderDelegate> delegate_;
  std::vector<KitMusic> musics_;
  std::optional<size_t> selected_;
  std::shared_ptr<ui::View> musicStrip_;
  bool busy_ = false;
  bool ended_ = false;
  // Seen by the worker: a left recorder makes nothing more.
  std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);
  // Path and name start of the files of the recording under way.
  std::string stem_;
  int capturePid_ = -1;
  std::string captureFile_;
  std::string lastError_;
};

}  // namespace services
