/*
 * Finds the media module once per process and keeps the result, including a failure, for every
 * later call. A module linked into the program wins; otherwise the file is opened from beside the
 * executable, then from the build's path. The engine factory and the probe both go through
 * mediaModule(). Without a module, the factory returns an engine whose items fail on a later
 * main-loop turn, and the probe returns a result that is not ok.
 */
#include "platform/media/MediaModule.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>

#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"

// Where the build puts the module (the app looks beside its executable first).
#ifndef VELMOR_MEDIA_MODULE_PATH
#define VELMOR_MEDIA_MODULE_PATH ""
#endif

// Weak: null unless the program links the module's code in.
extern "C" __attribute__((weak)) const media::MediaModuleApi* velmor_media_module();

namespace media {

namespace {

constexpr const char* kModuleFile = "velmor-media.so";

// Plays nothing; the item hears why on the next turn, as items of an address that cannot be opened do.
class UnavailableSession : public PlaybackSession {
 public:
  void setRate(double) override {}
  double currentTime() const override { return 0; }
  // The answer is posted rather than called here, so the caller never hears back from inside its
  // own seek call.
  void seek(double, std::function<void(bool)> done) override {
    base::RunLoop::main().post([done = std::move(done)] {
      if (done) done(false);
    });
  }
  void cancelPendingSeeks() override {}
  void cancelLoading() override {}
};

class UnavailableEngine : public Engine {
 public:
  explicit UnavailableEngine(std::string why) : why_(std::move(why)) {}
  std::unique_ptr<PlaybackSession> open(const std::string&, ItemEvents events) override {
    // Posted so the item reports Failed only after open() has returned; the reason is copied into
    // the task.
    base::RunLoop::main().post([events, why = why_]() mutable { events.setStatus(ItemStatus::Failed, why); });
    return std::make_unique<UnavailableSession>();
  }

 private:
  std::string why_;
};

struct Loaded {
  const MediaModuleApi* api = nullptr;
  std::string error;
};

Loaded loadProcessModule() {
  // The weak reference is non-null only when the module's code is linked in, and then no file is
  // opened.
  if (velmor_media_module) return {velmor_media_module(), {}};
  std::error_code ec;
  // If the executable's link cannot be read, ec is set, the first candidate becomes empty and is
  // skipped.
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  Loaded r;
  for (const std::string& path : {ec ? std::string() : (exe.parent_path() / kModuleFile).string(),
                                  std::string(VELMOR_MEDIA_MODULE_PATH)}) {
    // An empty path, such as the default build path of "", and a missing file are both skipped
    // without recording an error.
    if (path.empty() || !std::filesystem::exists(path, ec)) continue;
    r.api = openMediaModule(path, &r.error);
    if (r.api) return r;
  }
  // This is reached only when no candidate existed. Otherwise r.error keeps the reason the last
  // existing file failed to open.
  if (r.error.empty())
    r.error = std::string("no ") + kModuleFile + " beside the program or at " + VELMOR_MEDIA_MODULE_PATH;
  base::logWarning("media module: " + r.error + "; videos cannot play");
  return r;
}

}  // namespace

const MediaModuleApi* openMediaModule(const std::string& path, std::string* error) {
  // Kept open for the process's life: engines and sessions made by it run its code.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    if (error) *error = why ? why : "cannot open " + path;
    return nullptr;
  }
  using Entry = const MediaModuleApi* (*)();
  auto entry = reinterpret_cast<Entry>(dlsym(handle, "velmor_media_module"));
  const MediaModuleApi* api = entry ? entry() : nullptr;
  // Both entry points must be present; a library lacking either is closed again and rejected.
  if (!api || !api->makeEngine || !api->probe) {
    if (error) *error = path + " is not the media module";
    dlclose(handle);
    return nullptr;
  }
  return api;
}

const MediaModuleApi* mediaModule(std::string* error) {
  // A function-local static, so initialisation runs once even with concurrent first calls; a
  // failure is cached too and never retried.
  static const Loaded loaded = loadProcessModule();
  if (!loaded.api && error) *error = loaded.error;
  return loaded.api;
}

Engine::Factory moduleEngineFactory(bool withSound) {
  // Nothing is loaded when the factory is made; the module is first opened when the factory is
  // called.
  return [withSound]() -> std::shared_ptr<Engine> {
    std::string why;
    if (const MediaModuleApi* api = mediaModule(&why)) {
      if (auto engine = api->makeEngine(withSound)) return engine;
      why = "the media module made no engine";
    }
    return makeUnavailableEngine("no media engine: " + why);
  };
}

std::shared_ptr<Engine> makeUnavailableEngine(std::string why) {
  return std::make_shared<UnavailableEngine>(std::move(why));
}

MediaProbe probeMediaFile(const std::string& path) {
  const MediaModuleApi* api = mediaModule();
  return api ? api->probe(path) : MediaProbe{};
}

}  // namespace media
