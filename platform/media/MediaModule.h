#pragma once
// The media module: the FFmpeg engine (with the sound device) and the probe of video files live in a
// shared module of their own, opened at the first playback or probe, so that starting the app does
// not load the codec and sound libraries. A program that links the module's code in (the tests) uses
// it directly; the app opens the module beside its executable, else at the build's path.

#include <memory>
#include <string>

#include "platform/media/Engine.h"

namespace media {

// What a media file holds.
struct MediaProbe {
  bool ok = false;  // a video stream with a known, positive duration
  bool hasAudio = false;
  double duration = 0;
};

// The module's entry points.
struct MediaModuleApi {
  std::shared_ptr<Engine> (*makeEngine)(bool withSound);
  MediaProbe (*probe)(const std::string& path);
};

// Opens the module at `path`; nullptr, with why in `error`, when it cannot be opened or is not one.
const MediaModuleApi* openMediaModule(const std::string& path, std::string* error = nullptr);

// The process's module, opened on the first call; nullptr (why in `error`) when it cannot be.
const MediaModuleApi* mediaModule(std::string* error = nullptr);

// For Engine::setFactory: the module's engine, with the sound device when asked. Without the module,
// an engine whose items fail, saying why.
Engine::Factory moduleEngineFactory(bool withSound);

// An engine that opens nothing: each item fails on the next turn with `why` as its error.
std::shared_ptr<Engine> makeUnavailableEngine(std::string why);

// What the file at `path` holds, read by the module; not ok without the module.
MediaProbe probeMediaFile(const std::string& path);

}  // namespace media

// The module's entry, defined by the module's code (extern "C" so that it can be looked up by name).
extern "C" const media::MediaModuleApi* velmor_media_module();
