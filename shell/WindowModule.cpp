// The program's side of the window module: the module holds the SDL2 window (DesktopWindow.cpp and the
// pieces it drives) and is opened when a window is asked for.
#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>

#include "shell/DesktopWindow.h"

#ifndef VELMOR_WINDOW_MODULE_PATH
#define VELMOR_WINDOW_MODULE_PATH ""
#endif

namespace shell {

bool haveDisplay() {
#ifdef VELMOR_HAVE_SDL2
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
#else
  return false;
#endif
}

std::function<void()>& framePresented() {
  static std::function<void()> hook;
  return hook;
}

int runDesktopWindowModule(double scale, std::string* error) {
  constexpr const char* kFile = "velmor-window.so";
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  std::string why = std::string("no ") + kFile + " beside the program or at " + VELMOR_WINDOW_MODULE_PATH;
  for (const std::string& path :
       {ec ? std::string() : (exe.parent_path() / kFile).string(), std::string(VELMOR_WINDOW_MODULE_PATH)}) {
    if (path.empty() || !std::filesystem::exists(path, ec)) continue;
    // Kept open: the window's code runs until the program ends.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* e = dlerror();
      why = e ? e : "cannot open " + path;
      continue;
    }
    using Entry = int (*)(double, std::string*);
    if (auto entry = reinterpret_cast<Entry>(dlsym(handle, "velmor_window_main"))) return entry(scale, error);
    why = path + " is not the window module";
    dlclose(handle);
  }
  if (error) *error = why;
  return 1;
}

}  // namespace shell
