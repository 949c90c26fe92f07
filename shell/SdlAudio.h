#pragma once
// The media engine's sound through an SDL2 audio device (queued samples; the queue's length gives the
// playing position). nullptr without SDL2 or an audio device.

#include <memory>

#include "platform/media/FfmpegEngine.h"

namespace shell {

std::unique_ptr<media::AudioOutput> makeSdlAudioOutput();

}  // namespace shell
