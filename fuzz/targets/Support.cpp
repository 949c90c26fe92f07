/*
 * Sets up each fuzzing process. home() creates a temporary folder named after the process id and
 * removes it at exit. ensurePlatform points the base folders there, silences logs and installs a
 * main run loop on a manual clock. freshScratch hands each target an emptied subfolder of home,
 * and check aborts when a property fails.
 */
#include "fuzz/targets/Support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "platform/base/Folders.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"

namespace fuzzing {

namespace fs = std::filesystem;

namespace {

const fs::path& home() {
  static const fs::path h = [] {
    fs::path p = fs::temp_directory_path() / ("velmor-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(p);
    // The folder goes with the process; fuzzing runs millions of inputs in one.
    std::atexit([] {
      std::error_code ec;
      // atexit takes a plain function pointer, so the lambda cannot capture p and instead rebuilds
      // the same path from the process id.
      fs::remove_all(fs::temp_directory_path() / ("velmor-fuzz-" + std::to_string(::getpid())), ec);
    });
    return p;
  }();
  return h;
}

}  // namespace

void ensurePlatform() {
  // The static initialiser runs the setup only on the first call; later calls just read the flag.
  static bool done = [] {
    base::setLogLevel(base::LogLevel::Silent);
    base::Folders::setRoot(home() / "root");
    base::UserDefaults::resetStandard();
    base::RunLoop::setMain(std::make_shared<base::RunLoop>(std::make_shared<base::ManualClock>()));
    return true;
  }();
  (void)done;
}

fs::path freshScratch(std::string_view name) {
  fs::path dir = home() / name;
  std::error_code ec;
  // A failed removal is ignored through ec, but create_directories throws if it cannot create the
  // folder.
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  return dir;
}

void writeBytes(const fs::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  check(static_cast<bool>(out), "scratch file written");
}

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  // Aborting makes libFuzzer record the input as a crash and stops the test build as well.
  std::abort();
}

}  // namespace fuzzing
