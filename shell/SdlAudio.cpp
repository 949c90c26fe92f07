#include "shell/SdlAudio.h"

#ifdef VELMOR_HAVE_SDL2
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#endif

namespace shell {

#ifndef VELMOR_HAVE_SDL2

std::unique_ptr<media::AudioOutput> makeSdlAudioOutput() {
  return nullptr;
}

#else

namespace {

// The audio subsystem is started once for the process. Without a device every video plays silently
// on the system clock; the one line below says so, instead of the sound library's complaints for
// every video opened.
bool audioAvailable() {
  static const bool available = [] {
    // The sound library writes its own diagnostics to stderr while it looks for a device.
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    bool ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (ok) {
      SDL_AudioSpec want{}, have{};
      want.freq = 44100;
      want.format = AUDIO_S16SYS;
      want.channels = 2;
      want.samples = 1024;
      const SDL_AudioDeviceID probe = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
      ok = probe != 0;
      if (probe) SDL_CloseAudioDevice(probe);
    }
    const std::string why = ok ? std::string() : SDL_GetError();
    std::fflush(stderr);
    if (saved >= 0 && null >= 0) dup2(saved, STDERR_FILENO);
    if (null >= 0) close(null);
    if (saved >= 0) close(saved);
    if (!ok) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      std::fprintf(stderr, "velmor: no sound device (%s); videos play without sound\n",
                   why.empty() ? "none found" : why.c_str());
    }
    return ok;
  }();
  return available;
}

class SdlAudioOutput : public media::AudioOutput {
 public:
  ~SdlAudioOutput() override {
    if (device_) SDL_CloseAudioDevice(device_);
  }

  bool open(int sampleRate, int channels) override {
    SDL_AudioSpec want{}, have{};
    want.freq = sampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(channels);
    want.samples = 1024;
    want.callback = nullptr;  // queued
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    return device_ != 0;
  }
  void queue(const void* data, size_t bytes) override {
    if (device_) SDL_QueueAudio(device_, data, static_cast<Uint32>(bytes));
  }
  size_t queuedBytes() const override { return device_ ? SDL_GetQueuedAudioSize(device_) : 0; }
  void setPaused(bool paused) override {
    if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
  }
  void clear() override {
    if (device_) SDL_ClearQueuedAudio(device_);
  }

 private:
  SDL_AudioDeviceID device_ = 0;
};

}  // namespace

std::unique_ptr<media::AudioOutput> makeSdlAudioOutput() {
  if (!audioAvailable()) return nullptr;
  return std::make_unique<SdlAudioOutput>();
}

#endif

}  // namespace shell
