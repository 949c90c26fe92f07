#pragma once
// The desktop's media engine: FFmpeg opens a network address or a local file on a thread of its own
// per item, decodes the picture into frames the video layer shows and the sound into an AudioOutput,
// whose playing position is the clock (without sound: the system clock). It reports what happens to
// the item on the main loop: duration, ready or failed, loaded ranges from the download's progress,
// stalls when the data runs out, likely-to-keep-up when it is back, the end; it seeks, pauses and
// resumes. Built into the media module (MediaModule.h), not into the platform library.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/media/Engine.h"
#include "platform/media/MediaModule.h"

namespace media {

// Where decoded sound goes (the desktop shell plays it through SDL2). Interleaved signed 16-bit
// samples. Called from the decoding thread; the implementation must be thread-safe.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // False when no device can play this format.
  virtual bool open(int sampleRate, int channels) = 0;
  virtual void queue(const void* data, size_t bytes) = 0;
  // Bytes queued and not played yet.
  virtual size_t queuedBytes() const = 0;
  virtual void setPaused(bool paused) = 0;
  virtual void clear() = 0;
};
using AudioOutputFactory = std::function<std::unique_ptr<AudioOutput>()>;

class FfmpegEngine : public Engine {
 public:
  // Without an audio factory, items play silently on the system clock.
  explicit FfmpegEngine(AudioOutputFactory audio = nullptr) : audio_(std::move(audio)) {}
  std::unique_ptr<PlaybackSession> open(const std::string& url, ItemEvents events) override;

 private:
  AudioOutputFactory audio_;
};

// What the file holds, read with libavformat: ok needs a video stream and a known duration.
MediaProbe probeWithFfmpeg(const std::string& path);

}  // namespace media
