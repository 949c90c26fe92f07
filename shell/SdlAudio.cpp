#include "shell/SdlAudio.h"

#ifdef VELMOR_HAVE_SDL2
#include <SDL.h>
#endif

namespace shell {

#ifndef VELMOR_HAVE_SDL2

std::unique_ptr<media::AudioOutput> makeSdlAudioOutput() {
  return nullptr;
}

#else

namespace {

class SdlAudioOutput : public media::AudioOutput {
 public:
  ~SdlAudioOutput() override {
    if (device_) SDL_CloseAudioDevice(device_);
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool open(int sampleRate, int channels) override {
    if (!initialised_) {
      if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
      initialised_ = true;
    }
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
  bool initialised_ = false;
};

}  // namespace

std::unique_ptr<media::AudioOutput> makeSdlAudioOutput() {
  return std::make_unique<SdlAudioOutput>();
}

#endif

}  // namespace shell
