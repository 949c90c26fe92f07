// The entry of the window module (velmor-window.so).
#include <string>

#include "shell/DesktopWindow.h"

extern "C" __attribute__((visibility("default"))) int velmor_window_main(double scale, std::string* error) {
  return shell::runDesktopWindow(scale, error);
}
