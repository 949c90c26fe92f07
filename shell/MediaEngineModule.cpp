// The entry of the media module (velmor-media.so): the FFmpeg engine, with its sound through SDL2, and
// the probe of video files.
#include "platform/media/FfmpegEngine.h"
#include "platform/media/MediaModule.h"
#include "shell/SdlAudio.h"

namespace {

std::shared_ptr<media::Engine> makeEngine(bool withSound) {
  media::AudioOutputFactory audio;
  if (withSound) audio = shell::makeSdlAudioOutput;
  return std::make_shared<media::FfmpegEngine>(std::move(audio));
}

const media::MediaModuleApi kApi{makeEngine, media::probeWithFfmpeg};

}  // namespace

extern "C" __attribute__((visibility("default"))) const media::MediaModuleApi* velmor_media_module() {
  return &kApi;
}
