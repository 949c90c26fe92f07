#pragma once
// The desktop window: a phone-sized SDL2 window (375 x 667 points at `scale` pixels per point) that
// shows the key window and turns the mouse, the wheel and the keyboard into touches, scrolling and
// typing. It drives the main run loop and redraws only after something happened (an event, a task or
// a timer on the loop).

#include <functional>
#include <string>

namespace shell {

// True when a window system seems reachable ($DISPLAY or $WAYLAND_DISPLAY) and SDL2 is built in.
bool haveDisplay();

// Runs until the window is closed. Returns the process exit status; 1 when no window could be opened
// (`error` then says why).
int runDesktopWindow(double scale, std::string* error = nullptr);

// runDesktopWindow from the window module (velmor-window.so, beside the program or at the build's
// path), opened only now: a headless run loads no display or sound library. 1 with `error` saying why
// when the module cannot be opened.
int runDesktopWindowModule(double scale, std::string* error = nullptr);

// Called after each frame the window puts on the screen, when set (start-up measurements).
std::function<void()>& framePresented();

}  // namespace shell
