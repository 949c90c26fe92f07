/*
 * Plays an address with FFmpeg, using one decoding thread per session. On the main thread,
 * FfmpegSession writes the wanted rate and seeks into a Shared block under its mutex and wakes the
 * thread through the condition variable. The Decoder thread reads packets, decodes pictures into a
 * short queue and sound into the audio output, and keeps a clock from the audio, or from the wall
 * clock without it. It publishes the position and the current picture. Every report to the item is
 * posted to the main loop's inbox, and destroying the session cancels the thread and joins it.
 */
#include "platform/media/FfmpegEngine.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"

namespace media {

namespace {

// Pictures wider than this are scaled down: the phone-sized window never shows more.
constexpr int kMaxFrameWidth = 720;
// How far ahead decoding runs.
constexpr size_t kWantFrames = 4, kMaxFrames = 32;
// Audio is measured in seconds of sound queued in the output. The Want levels start reading and
// count as keeping up; the Max levels stop reading.
constexpr double kWantAudio = 0.5, kMaxAudio = 2.0;
// Output is always stereo 16-bit, which the byte arithmetic in queuedAudio assumes.
constexpr int kOutChannels = 2;

// Monotonic seconds, used only for differences.
double wallNow() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string avError(int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, buf, sizeof buf);
  return buf;
}

struct Frame {
  double pts = 0;
  gfx::ImageRef image;
};

// What the main thread and the decoding thread share.
struct Shared {
  std::string url;
  ItemEvents events;
  std::shared_ptr<base::RunLoop::Inbox> loop;  // never the loop itself: this thread must not end it
  AudioOutputFactory audioFactory;

  // Set by cancelLoading; the read loop, fail and the interrupt callback all check it.
  std::atomic<bool> cancel{false};
  std::atomic<bool> finished{false};  // the decoding thread has returned
  std::mutex m;
  std::condition_variable cv;
  double rate = 0;  // guarded by m
  struct Seek {
    uint64_t seq;
    double target;
  };
  // At most one seek waits at a time. A newer one replaces it, and the decoder takes and clears it
  // at the top of each loop turn.
  std::optional<Seek> seek;  // guarded by m
  // Numbers each seek, so that a completion belonging to a replaced seek can be recognized and
  // ignored.
  uint64_t seekSeq = 0;      // guarded by m
  // The newest seek's completion; main thread only.
  uint64_t pendingSeq = 0;
  std::function<void(bool)> pendingDone;
  // Runs the stored completion only for the newest seek. It moves the completion out first, so a
  // seek started inside `done` is not wiped. After cancellation it always reports false.
  void finishSeek(uint64_t seq, bool finished) {
    if (seq != pendingSeq || !pendingDone) return;
    auto done = std::move(pendingDone);
    pendingDone = nullptr;
    done(finished && !cancel);
  }
  std::atomic<double> position{0};
  // True from seek() until the decoder performs that same seek; meanwhile currentTime reports the
  // target.
  std::atomic<bool> seekPending{false};
  std::atomic<double> seekTarget{0};

  mutable std::mutex frameMutex;
  gfx::ImageRef frame;
  // Set while a frame notice is posted but not yet delivered, so a burst of pictures costs one
  // main-loop task.
  std::atomic<bool> frameNotice{false};

  void post(std::function<void()> fn) {
    if (loop) loop->post(std::move(fn));
  }
};

// The decoding thread's state for one item.
class Decoder {
 public:
  explicit Decoder(std::shared_ptr<Shared> s) : s_(std::move(s)) {}
  // Frees whatever open() managed to create. Every pointer starts null, so a failure at any step
  // is covered.
  ~Decoder() {
    if (sws_) sws_freeContext(sws_);
    if (swr_) swr_free(&swr_);
    if (video_) avcodec_free_context(&video_);
    if (audio_) avcodec_free_context(&audio_);
    if (ic_) avformat_close_input(&ic_);
    if (pkt_) av_packet_free(&pkt_);
    if (frame_) av_frame_free(&frame_);
    if (skipped_) av_frame_free(&skipped_);
  }

  void run() {
    // A failed open has already reported the failure, so the loop runs only for a ready item.
    if (!open()) return;
    loop();
  }

 private:
  // Posts Failed with the reason to the item and returns false, for use as `return fail(...)`.
  // After cancellation nothing is logged or reported.
  bool fail(const std::string& why) {
    if (s_->cancel) return false;
    base::logWarning("media: " + why);
    auto ev = s_->events;
    s_->post([ev, why]() mutable { ev.setStatus(ItemStatus::Failed, why); });
    return false;
  }

  // Returns a decoder for one stream, or nullptr for a missing stream (index -1) or any setup
  // failure. The comma expression sets two decoding threads just before avcodec_open2.
  AVCodecContext* openCodec(int index) {
    if (index < 0) return nullptr;
    AVStream* st = ic_->streams[index];
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    if (!codec) return nullptr;
    AVCodecContext* c = avcodec_alloc_context3(codec);
    if (!c) return nullptr;
    if (avcodec_parameters_to_context(c, st->codecpar) < 0 ||
        (c->thread_count = 2, avcodec_open2(c, codec, nullptr)) < 0) {
      avcodec_free_context(&c);
      return nullptr;
    }
    return c;
  }

  bool open() {
    ic_ = avformat_alloc_context();
    if (!ic_) return fail("out of memory");
    // Installed before opening, so a blocking open or read can be cancelled, and so a read can
    // keep pictures moving.
    ic_->interrupt_callback.callback = &Decoder::interrupted;
    ic_->interrupt_callback.opaque = this;
    AVDictionary* opts = nullptr;
    av_dict_set(&opts, "rw_timeout", "20000000", 0);  // 20 s without data: give up
    // A range request on a kept-alive connection goes out at once, not after the server's delayed ACK.
    av_dict_set(&opts, "tcp_nodelay", "1", 0);
    int rc = avformat_open_input(&ic_, s_->url.c_str(), nullptr, &opts);
    av_dict_free(&opts);
    if (rc < 0) {
      ic_ = nullptr;  // freed by the failed open
      return fail("cannot open " + s_->url + ": " + avError(rc));
    }
    if ((rc = avformat_find_stream_info(ic_, nullptr)) < 0) return fail("no stream info: " + avError(rc));
    videoIndex_ = av_find_best_stream(ic_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // The audio stream is chosen as related to the video stream when there is one.
    audioIndex_ = av_find_best_stream(ic_, AVMEDIA_TYPE_AUDIO, -1, videoIndex_, nullptr, 0);
    video_ = openCodec(videoIndex_);
    audio_ = openCodec(audioIndex_);
    // A stream whose decoder did not open gets index -1, so readOne drops its packets.
    if (!video_) videoIndex_ = -1;
    if (!audio_) audioIndex_ = -1;
    if (!video_ && !audio_) return fail("no playable stream in " + s_->url);
    // Sound plays only with an output from the factory that opens at the decoded rate in stereo,
    // plus a working resampler. Otherwise pushAudio drops the decoded audio, and the wall clock
    // keeps time.
    if (audio_ && s_->audioFactory) {
      out_ = s_->audioFactory();
      outRate_ = audio_->sample_rate > 0 ? audio_->sample_rate : 44100;
      if (out_ && !out_->open(outRate_, kOutChannels)) out_.reset();
      if (out_) {
        AVChannelLayout outLayout;
        av_channel_layout_default(&outLayout, kOutChannels);
        AVChannelLayout inLayout;
        // An input without a known layout is treated as stereo.
        if (audio_->ch_layout.nb_channels > 0)
          av_channel_layout_copy(&inLayout, &audio_->ch_layout);
        else
          av_channel_layout_default(&inLayout, 2);
        if (swr_alloc_set_opts2(&swr_, &outLayout, AV_SAMPLE_FMT_S16, outRate_, &inLayout, audio_->sample_fmt,
                                audio_->sample_rate, 0, nullptr) < 0 ||
            swr_init(swr_) < 0) {
          out_.reset();
        }
        av_channel_layout_uninit(&inLayout);
        av_channel_layout_uninit(&outLayout);
      }
    }
    // Times are shifted by the container's start time so that positions begin at 0. A duration of
    // 0, or none at all, counts as unknown.
    startTime_ = ic_->start_time != AV_NOPTS_VALUE ? ic_->start_time / double(AV_TIME_BASE) : 0;
    duration_ = ic_->duration != AV_NOPTS_VALUE && ic_->duration > 0 ? ic_->duration / double(AV_TIME_BASE)
                                                                     : kUnknownDuration;
    pkt_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    if (!pkt_ || !frame_) return fail("out of memory");
    auto ev = s_->events;
    const double d = duration_;
    // Duration and ReadyToPlay go in one task, so status observers already see the duration.
    s_->post([ev, d]() mutable {
      ev.setDuration(d);
      ev.setStatus(ItemStatus::ReadyToPlay);
    });
    return true;
  }

  // Bytes queued divided by bytes per second: at 44100 Hz, stereo, 2 bytes a sample, 88200 bytes
  // make 0.5 s.
  double queuedAudio() const { return out_ ? out_->queuedBytes() / double(outRate_ * kOutChannels * 2) : 0; }
  // The audio keeps time while there is an output, until end of input has been reached and
  // everything queued has played. The wall clock takes over after that.
  bool audioClock() const { return out_ && !(eof_ && queuedAudio() <= 0); }

  // In audio mode, the time is the end of what was queued minus what still waits, so an audioEnd_
  // of 10 s with 0.5 s queued gives 9.5 s. The wall clock is rebased there on each call, so a
  // switch to wall time continues without a jump.
  double clock() {
    if (paused_) return pausedAt_;
    if (audioClock()) {
      double t = audioEnd_ - queuedAudio();
      wallBase_ = t;
      wallStart_ = wallNow();
      return t;
    }
    return wallBase_ + (wallNow() - wallStart_);
  }

  // Pausing freezes the clock at its current value, and resuming restarts wall time from that
  // value. The output pauses and resumes with it.
  void setPaused(bool paused) {
    if (paused == paused_) return;
    if (paused) {
      pausedAt_ = clock();
      paused_ = true;
    } else {
      paused_ = false;
      wallBase_ = pausedAt_;
      wallStart_ = wallNow();
    }
    if (out_) out_->setPaused(paused);
  }

  // Seeks backward to the keyframe at or before the target, in AV_TIME_BASE units with the start
  // time added back. It then empties the decoders, the picture queue and the output, and sets
  // skipUntil_ so that pictures and sound before the target are dropped. Every clock reads the
  // target until playback moves on.
  void doSeek(const Shared::Seek& seek) {
    const double target = std::max(0.0, seek.target);
    const auto ts = static_cast<int64_t>((target + startTime_) * AV_TIME_BASE);
    av_seek_frame(ic_, -1, ts, AVSEEK_FLAG_BACKWARD);
    if (video_) avcodec_flush_buffers(video_);
    if (audio_) avcodec_flush_buffers(audio_);
    frames_.clear();
    if (out_) out_->clear();
    eof_ = ended_ = false;
    skipUntil_ = target;
    if (skipped_) av_frame_unref(skipped_);
    audioEnd_ = wallBase_ = pausedAt_ = target;
    wallStart_ = wallNow();
    showNext_ = true;
    s_->position = target;
    {
      std::lock_guard lock(s_->m);
      // A newer seek may already be waiting. Only when this was the last one does currentTime
      // return to the decoded position.
      if (s_->seekSeq == seek.seq) s_->seekPending = false;
    }
    auto shared = s_;
    const uint64_t seq = seek.seq;
    // finishSeek ignores this if the main thread has started another seek since.
    s_->post([shared, seq] { shared->finishSeek(seq, true); });
  }

  void pushVideo(AVFrame* f) {
    const AVStream* st = ic_->streams[videoIndex_];
    int64_t ts = f->best_effort_timestamp;
    // A picture without a timestamp is placed 1/30 s after the previous one.
    double pts = ts != AV_NOPTS_VALUE ? ts * av_q2d(st->time_base) - startTime_ : lastVideoPts_ + 1.0 / 30;
    lastVideoPts_ = pts;
    // Pictures more than 20 ms before the seek target are not shown.
    if (pts < skipUntil_ - 0.02) {
      // Kept (not converted) in case the seek went past the last picture, which then shows.
      if (!skipped_) skipped_ = av_frame_alloc();
      if (skipped_) {
        av_frame_unref(skipped_);
        if (av_frame_ref(skipped_, f) == 0) skippedPts_ = pts;
      }
      return;
    }
    int w = f->width, h = f->height;
    if (w <= 0 || h <= 0) return;
    int dw = w, dh = h;
    // The width is capped and the height kept in proportion: 1920 x 1080 becomes 720 x 405, and
    // the height never drops below 1.
    if (dw > kMaxFrameWidth) {
      dh = std::max(1, static_cast<int>(std::lround(double(h) * kMaxFrameWidth / w)));
      dw = kMaxFrameWidth;
    }
    sws_ = sws_getCachedContext(sws_, w, h, static_cast<AVPixelFormat>(f->format), dw, dh, AV_PIX_FMT_RGBA,
                                SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws_) return;
    std::vector<uint8_t> rgba(static_cast<size_t>(dw) * dh * 4);
    uint8_t* dst[4] = {rgba.data(), nullptr, nullptr, nullptr};
    int stride[4] = {dw * 4, 0, 0, 0};
    sws_scale(sws_, f->data, f->linesize, 0, h, dst, stride);
    // Each picture is converted to tightly packed RGBA and queued with its time.
    frames_.push_back({pts, std::make_shared<gfx::Image>(dw, dh, std::move(rgba), 1.0)});
  }

  void pushAudio(AVFrame* f) {
    if (!out_ || !swr_) return;
    const AVStream* st = ic_->streams[audioIndex_];
    int64_t ts = f->best_effort_timestamp;
    // Sound without a timestamp follows on from what was queued.
    double pts = ts != AV_NOPTS_VALUE ? ts * av_q2d(st->time_base) - startTime_ : audioEnd_;
    const double len = f->nb_samples / double(f->sample_rate > 0 ? f->sample_rate : outRate_);
    // Sound that ends before the seek target is dropped. A frame that overlaps the target is
    // queued whole.
    if (pts + len < skipUntil_) return;
    const int maxOut = swr_get_out_samples(swr_, f->nb_samples);
    if (maxOut <= 0) return;
    std::vector<int16_t> buf(static_cast<size_t>(maxOut) * kOutChannels);
    uint8_t* outPtr = reinterpret_cast<uint8_t*>(buf.data());
    int n = swr_convert(swr_, &outPtr, maxOut, const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
    if (n <= 0) return;
    out_->queue(buf.data(), static_cast<size_t>(n) * kOutChannels * 2);
    // The end moves forward from the frame's time or the previous end, whichever is later. A
    // timestamp gap therefore advances it, and an overlap never moves it back.
    audioEnd_ = std::max(audioEnd_, pts) + n / double(outRate_);
  }

  // Takes every frame the decoder has ready; frame_ is reused and unreferenced after each one.
  void drain(AVCodecContext* c, bool isVideo) {
    while (avcodec_receive_frame(c, frame_) == 0) {
      if (isVideo)
        pushVideo(frame_);
      else
        pushAudio(frame_);
      av_frame_unref(frame_);
    }
  }

  void readOne() {
    int rc = av_read_frame(ic_, pkt_);
    // No data yet: sleep briefly and let the loop turn again.
    if (rc == AVERROR(EAGAIN)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      return;
    }
    if (rc < 0) {
      // The end, or a broken stream: what was read is what plays.
      if (rc != AVERROR_EOF && !s_->cancel) base::logWarning("media: read: " + avError(rc));
      eof_ = true;
      if (video_) {
        // A null packet flushes the decoder so that its last buffered frames come out.
        avcodec_send_packet(video_, nullptr);
        drain(video_, true);
        // A seek at or past the last picture shows that picture, not the one from before the seek.
        if (showNext_ && frames_.empty() && skipped_ && skipped_->buf[0]) {
          // Moving skipUntil_ to the kept picture's time stops pushVideo from skipping it again.
          skipUntil_ = skippedPts_;
          pushVideo(skipped_);
          av_frame_unref(skipped_);
        }
      }
      if (audio_) {
        avcodec_send_packet(audio_, nullptr);
        drain(audio_, false);
      }
      return;
    }
    if (pkt_->stream_index == videoIndex_ && video_) {
      if (avcodec_send_packet(video_, pkt_) == 0) drain(video_, true);
    } else if (pkt_->stream_index == audioIndex_ && audio_) {
      if (avcodec_send_packet(audio_, pkt_) == 0) drain(audio_, false);
    }
    av_packet_unref(pkt_);
  }

  void setFrame(gfx::ImageRef img) {
    {
      std::lock_guard lock(s_->frameMutex);
      s_->frame = std::move(img);
    }
    // Only the first picture since the last delivered notice posts a task. The task clears the
    // flag before reporting, and the session always reads the newest picture.
    if (!s_->frameNotice.exchange(true)) {
      auto shared = s_;
      s_->post([shared] {
        shared->frameNotice = false;
        shared->events.frameChanged();
      });
    }
  }

  // Estimates the loaded range from the read position in the file: 25 MB read of a 100 MB, 200 s
  // file gives 50 s. It reports at most every 0.5 s unless forced, only with a known duration, and
  // only after a move of 0.05 s or more. The first report always goes, since lastLoaded_ starts at
  // -1.
  void reportLoaded(bool force) {
    const double now = wallNow();
    if (!force && now - lastLoadedReport_ < 0.5) return;
    lastLoadedReport_ = now;
    if (!std::isfinite(duration_)) return;
    double loaded = duration_;
    if (!eof_ && ic_->pb) {
      const int64_t size = avio_size(ic_->pb), pos = avio_tell(ic_->pb);
      loaded = size > 0 && pos >= 0 ? duration_ * std::min(1.0, double(pos) / size) : 0;
    }
    if (std::fabs(loaded - lastLoaded_) < 0.05) return;
    lastLoaded_ = loaded;
    auto ev = s_->events;
    s_->post([ev, loaded]() mutable { ev.setLoadedTimeRanges({TimeRange{0, loaded}}); });
  }

  // Reports keeping up and stalls, shows the picture that is due and notices the end; returns the
  // clock. Also called while a read waits for the network, so that what is decoded keeps playing.
  double tick() {
    // Keeping up: enough decoded ahead, or all of it.
    const bool full =
        eof_ || (!video_ || frames_.size() >= kWantFrames) || (out_ && queuedAudio() >= kWantAudio);
    // A stall is reported only while playing, before end of input, when nothing is decoded ahead
    // for any playing stream and keeping up had been reported.
    const bool empty = (!video_ || frames_.empty()) && (!out_ || queuedAudio() <= 0);
    if (!keepingUp_ && full) {
      keepingUp_ = true;
      auto ev = s_->events;
      s_->post([ev]() mutable { ev.setPlaybackLikelyToKeepUp(true); });
    } else if (keepingUp_ && !paused_ && !eof_ && empty && !ended_) {
      keepingUp_ = false;
      auto ev = s_->events;
      s_->post([ev]() mutable { ev.stalled(); });
    }

    // Show the newest picture that is due (the first one at once, so a paused item shows it).
    const double t = clock();
    // After a seek, the position stays at the target until the first picture arrives.
    if (!showNext_ || !frames_.empty()) s_->position = std::max(0.0, t);
    gfx::ImageRef due;
    if (showNext_ && !frames_.empty()) {
      due = frames_.front().image;
      frames_.pop_front();
      showNext_ = false;
    }
    // Every picture whose time has come is popped and only the newest is shown, so a late decoder
    // skips pictures rather than lagging.
    while (!frames_.empty() && frames_.front().pts <= t) {
      due = frames_.front().image;
      frames_.pop_front();
    }
    if (due) setFrame(std::move(due));

    // The end comes once input is exhausted and every picture and sound has played. It is reported
    // once, since a seek clears ended_, and not while paused.
    if (eof_ && frames_.empty() && queuedAudio() <= 0 && !ended_ && !paused_) {
      ended_ = true;
      if (std::isfinite(duration_)) s_->position = duration_;
      auto ev = s_->events;
      s_->post([ev]() mutable { ev.playedToEnd(); });
    }
    return t;
  }

  // FFmpeg calls this while it waits for input: the cancel flag, and the pictures meanwhile.
  static int interrupted(void* opaque) {
    auto* d = static_cast<Decoder*>(opaque);
    // A nonzero return makes FFmpeg abort the blocking call.
    if (d->s_->cancel) return 1;
    // Only inside av_read_frame does the pause follow the wanted rate and pictures keep being
    // shown; during opening nothing ticks.
    if (d->reading_) {
      double rate;
      {
        std::lock_guard lock(d->s_->m);
        rate = d->s_->rate;
      }
      d->setPaused(rate == 0);
      d->tick();
    }
    return 0;
  }

  void loop() {
    paused_ = true;
    wallStart_ = wallNow();
    while (!s_->cancel) {
      double rate;
      std::optional<Shared::Seek> seek;
      {
        std::lock_guard lock(s_->m);
        rate = s_->rate;
        seek = s_->seek;
        // The seek is taken and cleared under the lock, so a seek set while this turn runs waits
        // for the next turn.
        s_->seek.reset();
      }
      if (seek) doSeek(*seek);
      setPaused(rate == 0);

      // Reads while some playing stream is below its Want level and input remains, as long as no
      // stream has reached its Max.
      const bool need =
          ((video_ && frames_.size() < kWantFrames) || (out_ && queuedAudio() < kWantAudio)) && !eof_;
      const bool allowed = frames_.size() < kMaxFrames && queuedAudio() < kMaxAudio;
      bool worked = false;
      if (need && allowed) {
        reading_ = true;
        readOne();
        reading_ = false;
        worked = true;
      }
      // Forced at end of input, so the full duration is reported.
      reportLoaded(eof_);

      const double t = tick();

      // With nothing read, the loop sleeps until the next picture is due (1 to 20 ms), for 5 ms by
      // default, or 50 ms when paused or ended. A cancel, a new seek or a rate change wakes it at
      // once.
      if (!worked) {
        std::unique_lock lock(s_->m);
        double wait = 0.005;
        if (!frames_.empty() && !paused_) wait = std::clamp(frames_.front().pts - t, 0.001, 0.02);
        if (paused_ || ended_) wait = 0.05;
        s_->cv.wait_for(lock, std::chrono::duration<double>(wait),
                        [&] { return s_->cancel.load() || s_->seek.has_value() || s_->rate != rate; });
      }
    }
  }

  std::shared_ptr<Shared> s_;
  AVFormatContext* ic_ = nullptr;
  AVCodecContext* video_ = nullptr;
  AVCodecContext* audio_ = nullptr;
  int videoIndex_ = -1, audioIndex_ = -1;
  SwsContext* sws_ = nullptr;
  SwrContext* swr_ = nullptr;
  AVPacket* pkt_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVFrame* skipped_ = nullptr;  // the newest picture a seek skipped, with its time
  double skippedPts_ = 0;
  std::unique_ptr<AudioOutput> out_;
  int outRate_ = 44100;
  double startTime_ = 0, duration_ = kUnknownDuration;
  std::deque<Frame> frames_;
  bool eof_ = false, ended_ = false, paused_ = true, showNext_ = true, keepingUp_ = false;
  bool reading_ = false;  // inside av_read_frame (the interrupt callback may tick)
  double skipUntil_ = 0, lastVideoPts_ = 0, audioEnd_ = 0;
  double wallBase_ = 0, wallStart_ = 0, pausedAt_ = 0;
  double lastLoadedReport_ = 0, lastLoaded_ = -1;
};

class FfmpegSession : public PlaybackSession {
 public:
  explicit FfmpegSession(std::shared_ptr<Shared> s) : s_(std::move(s)) {
    // The thread holds its own reference to Shared, which posted tasks also capture. After the
    // decoder returns, any seek still waiting is answered false.
    thread_ = std::thread([s = s_] {
      Decoder(s).run();
      s->finished = true;
      // A seek the decoder never took (it failed or was cancelled) ends unfinished.
      s->post([s] { s->finishSeek(s->pendingSeq, false); });
    });
  }
  // Stops and joins the decoding thread; a blocking read ends when the interrupt callback sees the
  // cancel.
  ~FfmpegSession() override { cancelLoading(); }

  void setRate(double rate) override {
    {
      std::lock_guard lock(s_->m);
      s_->rate = rate;
    }
    s_->cv.notify_all();
  }
  double currentTime() const override {
    // While a seek waits, the position is already its target.
    return s_->seekPending ? s_->seekTarget.load() : s_->position.load();
  }

  void seek(double seconds, std::function<void(bool)> done) override {
    // An earlier completion, if any, is answered false on a later turn.
    cancelPendingSeeks();
    uint64_t seq;
    {
      std::lock_guard lock(s_->m);
      seq = ++s_->seekSeq;
      s_->seek = Shared::Seek{seq, seconds};
      s_->seekPending = true;
      s_->seekTarget = std::max(0.0, seconds);
    }
    // The position moves at once; the completion comes on a later turn of the main loop, once the
    // decoder has taken the seek.
    s_->pendingSeq = seq;
    s_->pendingDone = std::move(done);
    s_->cv.notify_all();
    // The decoder has returned and will never take this seek, so it ends unfinished.
    if (s_->finished) {
      auto s = s_;
      s_->post([s, seq] { s->finishSeek(seq, false); });
    }
  }

  void cancelPendingSeeks() override {
    auto done = std::move(s_->pendingDone);
    s_->pendingDone = nullptr;
    // Completions always run on a later turn of the main loop, never inside the call.
    if (done) s_->post([done] { done(false); });
  }

  void cancelLoading() override {
    // Does its work once; later calls find the thread already joined.
    if (!thread_.joinable()) return;
    s_->cancel = true;
    s_->cv.notify_all();
    thread_.join();
  }

  gfx::ImageRef currentFrame() const override {
    std::lock_guard lock(s_->frameMutex);
    return s_->frame;
  }

 private:
  std::shared_ptr<Shared> s_;
  std::thread thread_;
};

}  // namespace

std::unique_ptr<PlaybackSession> FfmpegEngine::open(const std::string& url, ItemEvents events) {
  // The library's own chatter about broken input: the item's failure says it once.
  static std::once_flag quiet;
  // Only fatal messages from the library are logged; this is set once for the process.
  std::call_once(quiet, [] { av_log_set_level(AV_LOG_FATAL); });
  auto s = std::make_shared<Shared>();
  s->url = url;
  s->events = std::move(events);
  s->loop = base::RunLoop::main().inbox();
  s->audioFactory = audio_;
  return std::make_unique<FfmpegSession>(std::move(s));
}

}  // namespace media
