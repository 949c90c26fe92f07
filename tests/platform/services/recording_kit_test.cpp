// The recording kit stand-in: a generated clip and an imported file come out as an MP4 within the
// recorder's durations with a JPEG of the first frame, with the chosen music mixed in; an import
// shorter than the minimum is refused; leaving hands over no video, even one being made, and keeps no
// file; a new recorder clears finished clips; bad parameters are brought into range. Clips are a second or
// two, made with ffmpeg.
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include "platform/base/Folders.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/services/RecordingKit.h"
#include "platform/ui/Control.h"
#include "platform/ui/Window.h"
#include "support/Fixture.h"

namespace services {
namespace {

namespace fs = std::filesystem;

struct Media {
  double duration = 0;
  bool audio = false, video = false;
};

Media inspect(const std::string& path) {
  Media m;
  AVFormatContext* ctx = nullptr;
  if (avformat_open_input(&ctx, path.c_str(), nullptr, nullptr) != 0) return m;
  if (avformat_find_stream_info(ctx, nullptr) >= 0) {
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
      m.audio = m.audio || ctx->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
      m.video = m.video || ctx->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
    }
    m.duration = static_cast<double>(ctx->duration) / AV_TIME_BASE;
  }
  avformat_close_input(&ctx);
  return m;
}

bool ffmpeg(const std::string& args) {
  const std::string cmd = "ffmpeg -nostdin -hide_banner -loglevel error -y " + args + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

class Delegate : public RecorderDelegate {
 public:
  void recorder(RecorderViewController&, const std::optional<std::string>& v,
                const std::optional<std::string>& t) override {
    ++completions;
    video = v;
    thumb = t;
  }
  std::vector<KitMusic> recorderMusics(RecorderViewController&) override {
    ++musicAsks;
    return music;
  }
  void recorderShowMoreMusicView(RecorderViewController&, ui::ViewController&) override { ++moreMusic; }
  bool answersRecorderCancel() const override { return answersCancel; }
  void recorderCancel(RecorderViewController&) override { ++cancels; }

  int completions = 0, musicAsks = 0, moreMusic = 0, cancels = 0;
  bool answersCancel = false;
  std::vector<KitMusic> music;
  std::optional<std::string> video, thumb;
};

class RecordingKitTest : public testsupport::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    ui::Application::shared().setScreenSize({375, 667});
    delegate = std::make_shared<Delegate>();
    RecordingKit::shared().delegate = delegate;
  }
  void TearDown() override {
    window.reset();
    PlatformTest::TearDown();
  }
  // A recorder shown alone in a key window, as the kit presents it.
  std::shared_ptr<RecorderViewController> make(double min, double max) {
    auto r = RecordingKit::shared().createRecorder(min, max, 400000);
    window = std::make_shared<ui::Window>(ui::Application::shared().screenBounds());
    window->setRootViewController(r);
    window->makeKeyAndVisible();
    return r;
  }
  bool waitForCompletion(RecorderViewController& r) {
    return loop().runUntil(
        [&] { return delegate->completions > 0 || (!r.isBusy() && !r.lastError().empty()); }, 30);
  }
  std::shared_ptr<Delegate> delegate;
  std::shared_ptr<ui::Window> window;
};

TEST_F(RecordingKitTest, ATestClipBecomesAnMp4WithAudioAndAJpegThumbnail) {
  const fs::path tone = home() / "tone.mp3";
  ASSERT_TRUE(ffmpeg("-f lavfi -i sine=frequency=300:duration=1 -c:a libmp3lame '" + tone.string() + "'"));
  delegate->music = {{"晨光", 1, tone.string(), ""}};
  RecordingKit::shared().waterMaskEnabled = true;
  RecordingKit::shared().waterMaskImage = "水印";
  auto r = make(1, 10);
  ASSERT_EQ(r->musicButtons.size(), 2u);  // none, then the track
  ASSERT_TRUE(touch().tap(r->musicButtons[1]));
  ASSERT_EQ(r->selectedMusic(), std::optional<size_t>(0));

  ASSERT_TRUE(touch().tap(r->testClipButton));
  EXPECT_TRUE(r->isBusy());
  EXPECT_EQ(delegate->completions, 0);  // never inside the tap
  ASSERT_TRUE(waitForCompletion(*r)) << r->lastError();
  ASSERT_EQ(delegate->completions, 1) << r->lastError();
  ASSERT_TRUE(delegate->video && delegate->thumb);
  const Media m = inspect(*delegate->video);
  EXPECT_TRUE(m.video);
  EXPECT_TRUE(m.audio);
  EXPECT_NEAR(m.duration, 1.0, 0.25);
  auto bytes = base::readFile(*delegate->thumb);
  ASSERT_TRUE(bytes);
  EXPECT_TRUE(gfx::looksLikeJpeg(*bytes));
  auto picture = gfx::decodeImage(*bytes);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->pixelWidth(), 320);
}

TEST_F(RecordingKitTest, AnImportShorterThanTheMinimumIsRefusedAndALongerOneIsCutAtTheMaximum) {
  const fs::path videos = home() / "videos";
  fs::create_directories(videos);
  const fs::path clip = videos / "a.mp4";
  ASSERT_TRUE(ffmpeg("-f lavfi -i testsrc2=size=96x64:rate=10:duration=1 -c:v libx264 -preset ultrafast '" +
                     clip.string() + "'"));
  setenv("VELMOR_VIDEOS", videos.c_str(), 1);
  // One second against a two-second minimum: nothing is handed over, the screen says why.
  auto r = make(2, 10);
  ASSERT_TRUE(r->record(RecorderSource::File));
  loop().runUntil([&] { return !r->isBusy(); }, 20);
  EXPECT_EQ(delegate->completions, 0);
  EXPECT_NE(r->lastError().find("2"), std::string::npos) << r->lastError();
  EXPECT_EQ(r->statusLabel->text(), r->lastError());
  unsetenv("VELMOR_VIDEOS");

  // Three seconds against a two-second maximum: cut to two.
  const fs::path longer = home() / "long.mp4";
  ASSERT_TRUE(ffmpeg("-f lavfi -i testsrc2=size=96x64:rate=10:duration=3 -c:v libx264 -preset ultrafast '" +
                     longer.string() + "'"));
  auto cut = make(1, 2);
  ASSERT_TRUE(cut->record(RecorderSource::File, longer.string()));
  ASSERT_TRUE(waitForCompletion(*cut)) << cut->lastError();
  ASSERT_TRUE(delegate->video) << cut->lastError();
  const Media m = inspect(*delegate->video);
  EXPECT_FALSE(m.audio);  // the file had none and no music was chosen
  EXPECT_NEAR(m.duration, 2.0, 0.3);
  EXPECT_TRUE(delegate->thumb);
}

TEST_F(RecordingKitTest, AFileThatIsNoVideoEndsNothing) {
  const fs::path bad = home() / "bad.mp4";
  std::ofstream(bad) << "not a video";
  auto r = make(1, 5);
  ASSERT_TRUE(r->record(RecorderSource::File, bad.string()));
  loop().runUntil([&] { return !r->isBusy(); }, 20);
  EXPECT_EQ(delegate->completions, 0);
  EXPECT_FALSE(r->lastError().empty());
  EXPECT_EQ(r->statusLabel->text(), r->lastError());
  // An empty videos folder: nothing starts.
  setenv("VELMOR_VIDEOS", (home() / "none").c_str(), 1);
  EXPECT_FALSE(r->record(RecorderSource::File));
  unsetenv("VELMOR_VIDEOS");
}

TEST_F(RecordingKitTest, LeavingHandsOverNoVideoOrTheCancelCall) {
  auto r = make(1, 5);
  ASSERT_TRUE(touch().tap(r->cancelButton));
  EXPECT_EQ(delegate->completions, 0);  // on the main loop, not inside the tap
  runUntilIdle();
  EXPECT_EQ(delegate->completions, 1);
  EXPECT_FALSE(delegate->video);
  EXPECT_FALSE(delegate->thumb);
  // A left recorder records no more.
  EXPECT_FALSE(r->record(RecorderSource::TestClip));

  delegate->answersCancel = true;
  auto second = make(1, 5);
  second->cancel();
  runUntilIdle();
  EXPECT_EQ(delegate->cancels, 1);
  EXPECT_EQ(delegate->completions, 1);
}

// Files the recorder's folder holds.
std::vector<std::string> recordings() {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(RecordingKit::recordingsFolder()))
    out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(RecordingKitTest, LeftWhileTheClipIsMadeOrTheCameraRunsHandsNothingOverAndKeepsNoFile) {
  // A camera that stands in for /dev/video0: "ffmpeg" copies a clip as the capture and waits for the
  // stop; anything else goes to the real ffmpeg.
  const fs::path clip = home() / "capture-source.mkv";
  ASSERT_TRUE(ffmpeg("-f lavfi -i testsrc2=size=64x64:rate=10:duration=1 -c:v libx264 -preset ultrafast '" +
                     clip.string() + "'"));
  const fs::path camera = home() / "video0", fake = home() / "ffmpeg";
  std::ofstream(camera) << "";
  std::ofstream(fake) << "#!/bin/sh\nfor a; do last=$a; done\ncase \"$*\" in *v4l2*) cp '" << clip.string()
                      << "' \"$last\"; trap 'exit 0' INT; while :; do sleep 0.05; done;; esac\n"
                         "exec ffmpeg \"$@\"\n";
  fs::permissions(fake, fs::perms::owner_all);
  setenv("VELMOR_CAMERA", camera.c_str(), 1);
  setenv("VELMOR_FFMPEG", fake.c_str(), 1);

  for (const RecorderSource source : {RecorderSource::TestClip, RecorderSource::Camera}) {
    SCOPED_TRACE(source == RecorderSource::Camera ? "camera" : "test clip");
    delegate->completions = 0;
    auto r = make(1, 5);
    ASSERT_TRUE(r->record(source));
    if (source == RecorderSource::Camera) {
      ASSERT_TRUE(r->isCapturing());
      // The capture has begun writing before the stop.
      ASSERT_TRUE(loop().runUntil([&] { return recordings().size() == 1; }, 5));
    }
    ASSERT_TRUE(touch().tap(r->cancelButton));
    ASSERT_TRUE(loop().runUntil([&] { return !r->isBusy(); }, 20));
    runUntilIdle();
    EXPECT_EQ(delegate->completions, 1);  // the cancel's, without a video
    EXPECT_FALSE(delegate->video);
    EXPECT_EQ(recordings(), std::vector<std::string>{});
  }
  unsetenv("VELMOR_CAMERA");
  unsetenv("VELMOR_FFMPEG");
}

TEST_F(RecordingKitTest, ANewRecorderRemovesFinishedClipsButThoseATaskNamesAndTheOneBeingMade) {
  const fs::path folder = RecordingKit::recordingsFolder();
  for (const char* name : {"old.mp4", "old.jpg", "kept.mp4"}) std::ofstream(folder / name) << "x";
  RecordingKit::shared().uploads().createTask((folder / "kept.mp4").string(), "");
  // A recording under way, watermark and all, keeps its files.
  RecordingKit::shared().waterMaskEnabled = true;
  RecordingKit::shared().waterMaskImage = "水印";
  auto busy = make(1, 5);
  ASSERT_TRUE(busy->record(RecorderSource::TestClip));

  auto next = make(1, 5);
  const auto left = recordings();
  EXPECT_EQ(std::count(left.begin(), left.end(), "kept.mp4"), 1);
  EXPECT_EQ(std::count(left.begin(), left.end(), "old.mp4"), 0);
  EXPECT_EQ(std::count(left.begin(), left.end(), "old.jpg"), 0);
  ASSERT_TRUE(waitForCompletion(*busy)) << busy->lastError();
  ASSERT_TRUE(delegate->video) << busy->lastError();
  EXPECT_TRUE(fs::exists(*delegate->video));
}

TEST_F(RecordingKitTest, MusicIsAskedAtLoadAndAgainOnReloadAndMoreMusicGoesToTheDelegate) {
  delegate->music = {{"a", 1, "/x/audio.mp3", "/x/icon.png"}};
  auto r = make(1, 5);
  EXPECT_EQ(delegate->musicAsks, 1);
  ASSERT_EQ(r->musicButtons.size(), 2u);
  EXPECT_EQ(r->musicButtons[1]->currentTitle(), "a");
  ASSERT_TRUE(touch().tap(r->moreMusicButton));
  EXPECT_EQ(delegate->moreMusic, 1);
  delegate->music.push_back({"b", 2, "/y/audio.mp3", "/y/icon.png"});
  RecordingKit::shared().reloadMoreMusic();
  EXPECT_EQ(delegate->musicAsks, 2);
  EXPECT_EQ(r->musicButtons.size(), 3u);
  // The recorder keeps the delegate it was made with.
  auto other = std::make_shared<Delegate>();
  RecordingKit::shared().delegate = other;
  r->cancel();
  runUntilIdle();
  EXPECT_EQ(delegate->completions, 1);
  EXPECT_EQ(other->completions, 0);
}

TEST_F(RecordingKitTest, BadDurationsAndBitRatesAreBroughtIntoRange) {
  struct Case {
    RecorderParams in, out;
  } cases[] = {
      {{5, 300, 1000000}, {5, 300, 1000000}},
      {{0, 0, 0}, {5, 300, 1000000}},
      {{-3, -1, -5}, {5, 300, 1000000}},
      {{0.2, 0.1, 50}, {1, 1, 100000}},
      {{30, 10, 999999999}, {30, 30, 20000000}},
      {{std::nan(""), 1e9, 2000000}, {5, 600, 2000000}},
      {{5000, 6000, 1000000}, {600, 600, 1000000}},
  };
  for (const auto& c : cases) {
    const auto p = RecordingKit::clampParams(c.in);
    EXPECT_EQ(p.minDuration, c.out.minDuration) << c.in.minDuration;
    EXPECT_EQ(p.maxDuration, c.out.maxDuration) << c.in.maxDuration;
    EXPECT_EQ(p.bitRate, c.out.bitRate) << c.in.bitRate;
  }
}

}  // namespace
}  // namespace services
