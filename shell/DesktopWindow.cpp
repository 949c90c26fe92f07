#include "shell/DesktopWindow.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <optional>

#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/services/RecordingKit.h"
#include "platform/ui/Responder.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TouchDispatcher.h"
#include "platform/ui/Window.h"
#include "shell/DesktopServices.h"
#include "shell/KeyboardHost.h"
#include "shell/Renderer.h"
#include "shell/StartupTrace.h"
#include "shell/TextInputEvents.h"

#ifdef VELMOR_HAVE_SDL2
#include <SDL.h>
#endif

namespace shell {

#ifndef VELMOR_HAVE_SDL2

int runDesktopWindow(double, std::string* error) {
  if (error) *error = "built without SDL2";
  return 1;
}

#else

namespace {

// Longest sleep while idle. Work posted from other threads wakes the wait (wakeWindow); the loop also
// looks again this often in case anything else changed without an event.
constexpr Uint32 kIdleWaitMs = 15;
constexpr double kWheelStep = 40;
constexpr Uint32 kFrameMs = 16;

// Work posted to the main loop from other threads (replies, decoded frames) wakes SDL's event wait at
// once; one wake-up event at a time is enough, as the loop runs every task after waking.
std::atomic<bool> gWakePending{false};

void wakeWindow() {
  if (gWakePending.exchange(true)) return;
  SDL_Event e{};
  e.type = SDL_USEREVENT;
  SDL_PushEvent(&e);
}

ui::TextInput* currentInput() {
  return dynamic_cast<ui::TextInput*>(ui::Responder::current());
}

// Copies the canvas to the window and shows it; false when the window has no surface.
bool present(SDL_Window* window, gfx::CairoContext& canvas) {
  SDL_Surface* screen = SDL_GetWindowSurface(window);  // a new one after the window's size changed
  if (!screen) return false;
  cairo_surface_t* s = canvas.surface();
  cairo_surface_flush(s);
  const int w = std::min(canvas.pixelWidth(), screen->w), h = std::min(canvas.pixelHeight(), screen->h);
  // The canvas is opaque (drawn over black): where the window has no alpha its bytes are the same
  // layout, and a straight row copy does.
  const Uint32 from =
      screen->format->format == SDL_PIXELFORMAT_RGB888 ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888;
  if (SDL_MUSTLOCK(screen) && SDL_LockSurface(screen) != 0) return false;
  const int copied = SDL_ConvertPixels(w, h, from, cairo_image_surface_get_data(s),
                                       cairo_image_surface_get_stride(s), screen->format->format,
                                       screen->pixels, screen->pitch);
  if (SDL_MUSTLOCK(screen)) SDL_UnlockSurface(screen);
  return copied == 0 && SDL_UpdateWindowSurface(window) == 0;
}

}  // namespace

int runDesktopWindow(double scale, std::string* error) {
  traceStep("window-module");
  if (!(scale >= 1)) scale = 1;
  SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // Else SDL backs the window's surface with a GL texture, which costs as much to create as a renderer.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (error) *error = SDL_GetError();
    return 1;
  }
  auto& app = ui::Application::shared();
  const gfx::Size points = app.screenSize();
  const int w = static_cast<int>(points.width * scale), h = static_cast<int>(points.height * scale);
  SDL_Window* window = SDL_CreateWindow("velmor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, 0);
  if (!window) {
    if (error) *error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return 1;
  }
  // The canvas is blitted to the window's own surface: the finished picture needs no GPU, and a GL
  // renderer takes seconds to create on a virtual display.
  if (!SDL_GetWindowSurface(window)) {
    if (error) *error = SDL_GetError();
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return 1;
  }
  traceStep("window-open");
  app.screenScale = scale;
  installSnapshotRenderer();
  // Shares ask in a sheet; a copied address reaches the desktop's clipboard.
  installKitSheet();
  installClipboardBridge();
  installUrlOpener();
  SDL_StopTextInput();

  auto& loop = base::RunLoop::main();
  loop.setPostHook(wakeWindow);
  ui::TouchDispatcher dispatcher(app.keyWindowRef());
  // The keyboard lies over the key window and takes the touches that land on it.
  KeyboardHost keyboard;
  ui::TouchDispatcher keyboardDispatcher(std::weak_ptr<ui::View>{});
  ui::TouchDispatcher* touching = &dispatcher;
  gfx::Point touchOrigin;  // the touched window's origin on the screen
  TextInputEvents typing;
  bool running = true, dirty = true, mouseDown = false, textInput = false;
  std::optional<gfx::Rect> imeRect;
  auto toPoints = [&](int x, int y) { return gfx::Point{x / scale, y / scale}; };
  auto inWindow = [&](gfx::Point p) { return gfx::Point{p.x - touchOrigin.x, p.y - touchOrigin.y}; };

  auto handle = [&](const SDL_Event& e) {
    dispatcher.setRoot(app.keyWindowRef());
    switch (e.type) {
      case SDL_QUIT:
        traceStep("quit");
        running = false;
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) {
          mouseDown = true;
          const gfx::Point p = toPoints(e.button.x, e.button.y);
          auto host = keyboard.window();
          if (host && keyboard.contains(p)) {
            keyboardDispatcher.setRoot(host);
            touching = &keyboardDispatcher;
            touchOrigin = host->frame().origin;
          } else {
            touching = &dispatcher;
            touchOrigin = {0, 0};
          }
          touching->touchBegan(inWindow(p));
        }
        break;
      case SDL_MOUSEMOTION:
        if (mouseDown) touching->touchMoved(inWindow(toPoints(e.motion.x, e.motion.y)));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && mouseDown) {
          mouseDown = false;
          touching->touchEnded(inWindow(toPoints(e.button.x, e.button.y)));
        }
        break;
      case SDL_MOUSEWHEEL: {
        int mx = 0, my = 0;
        SDL_GetMouseState(&mx, &my);
        double dx = e.wheel.x * kWheelStep, dy = -e.wheel.y * kWheelStep;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
          dx = -dx;
          dy = -dy;
        }
        if (SDL_GetModState() & KMOD_SHIFT) std::swap(dx, dy);
        dispatcher.scroll(toPoints(mx, my), dx, dy);
        break;
      }
      case SDL_TEXTEDITING:
      case SDL_TEXTINPUT:
        typing.handle(e);
        break;
      case SDL_KEYDOWN: {
        if (typing.handle(e)) break;
        if (e.key.keysym.sym == SDLK_ESCAPE) {
          if (auto root = app.keyWindowRef()) ui::TouchDispatcher::swipeBack(*root);
        }
        break;
      }
      case SDL_DROPFILE:
        // A video dropped on the window is the open recorder's source.
        if (e.drop.file) {
          services::RecordingKit::shared().dropFile(e.drop.file);
          SDL_free(e.drop.file);
        }
        break;
      case SDL_WINDOWEVENT:
        break;
      default:
        return;
    }
    dirty = true;
  };

  std::unique_ptr<gfx::CairoContext> canvas;  // one for every frame
  Uint32 lastFrame = 0;
  bool wasMoving = false, presented = false;
  while (running) {
    // Something moves: the next frame is due a sixtieth of a second after the last; the frame after
    // the last movement shows the end values.
    const bool moving = ui::View::anyPresentationAnimation(loop.now());
    if (wasMoving && !moving) dirty = true;
    wasMoving = moving;
    Uint32 wait = dirty ? 0 : kIdleWaitMs;
    if (moving && !dirty) {
      const Uint32 since = SDL_GetTicks() - lastFrame;
      wait = since >= kFrameMs ? 0 : std::min(wait, kFrameMs - since);
    }
    const double next = loop.nextTimerDelay();
    if (next >= 0 && next * 1000 < wait) wait = static_cast<Uint32>(next * 1000);
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, static_cast<int>(wait))) {
      handle(e);
      while (running && SDL_PollEvent(&e)) handle(e);
    }
    gWakePending = false;  // what is posted from now on wakes the next wait
    if (loop.runUntilIdle() > 0) dirty = true;
    if (!running) break;
    if (moving && SDL_GetTicks() - lastFrame >= kFrameMs) dirty = true;

    // The keyboard follows the first responder; the input method's candidate window follows the caret.
    typing.sync();
    if (keyboard.update()) dirty = true;
    auto* input = currentInput();
    if (input && !textInput) {
      SDL_StartTextInput();
      textInput = true;
      imeRect.reset();
    } else if (!input && textInput) {
      SDL_StopTextInput();
      textInput = false;
    }
    if (input) {
      auto root = app.keyWindowRef();
      auto caret = root ? caretRect(*root) : std::nullopt;
      if (caret && caret != imeRect) {
        imeRect = caret;
        SDL_Rect r{static_cast<int>(caret->x() * scale), static_cast<int>(caret->y() * scale),
                   static_cast<int>(caret->width() * scale), static_cast<int>(caret->height() * scale)};
        SDL_SetTextInputRect(&r);
      }
    }

    if (!dirty) continue;
    dirty = false;
    lastFrame = SDL_GetTicks();
    auto root = app.keyWindowRef();
    if (!root) continue;
    renderView(*root, scale, canvas);
    keyboard.draw(*canvas);
    if (!present(window, *canvas)) continue;
    if (!presented) traceStep("first-frame");
    presented = true;
    if (auto& hook = framePresented()) hook();
  }
  if (textInput) SDL_StopTextInput();
  removeClipboardBridge();
  removeUrlOpener();
  removeKitSheet();
  SDL_DestroyWindow(window);
  loop.setPostHook(nullptr);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  traceStep("window-closed");
  return 0;
}

#endif

}  // namespace shell
