#include "shell/DesktopWindow.h"

#include <algorithm>
#include <cstdlib>

#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/services/RecordingKit.h"
#include "platform/ui/Responder.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "shell/DesktopServices.h"
#include "shell/Renderer.h"
#include "shell/TouchRouter.h"

#ifdef VELMOR_HAVE_SDL2
#include <SDL.h>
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

#ifndef VELMOR_HAVE_SDL2

int runDesktopWindow(double, std::string* error) {
  if (error) *error = "built without SDL2";
  return 1;
}

#else

namespace {

// Longest sleep while idle: work posted from other threads (replies, decoded frames) does not wake
// SDL's event wait, so the loop looks again this often.
constexpr Uint32 kIdleWaitMs = 15;
constexpr double kWheelStep = 40;
constexpr Uint32 kFrameMs = 16;

ui::TextInput* currentInput() {
  return dynamic_cast<ui::TextInput*>(ui::Responder::current());
}

}  // namespace

int runDesktopWindow(double scale, std::string* error) {
  if (!(scale >= 1)) scale = 1;
  SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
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
  SDL_Renderer* renderer =
      SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  SDL_Texture* texture =
      renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h)
               : nullptr;
  if (!texture) {
    if (error) *error = SDL_GetError();
    if (renderer) SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return 1;
  }
  app.screenScale = scale;
  installSnapshotRenderer();
  // Shares ask in a sheet; a copied address reaches the desktop's clipboard.
  installKitSheet();
  installClipboardBridge();
  SDL_StopTextInput();

  auto& loop = base::RunLoop::main();
  TouchRouter router(app.keyWindowRef());
  bool running = true, dirty = true, mouseDown = false, textInput = false;
  auto toPoints = [&](int x, int y) { return gfx::Point{x / scale, y / scale}; };

  auto handle = [&](const SDL_Event& e) {
    router.setRoot(app.keyWindowRef());
    switch (e.type) {
      case SDL_QUIT:
        running = false;
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) {
          mouseDown = true;
          router.touchBegan(toPoints(e.button.x, e.button.y));
        }
        break;
      case SDL_MOUSEMOTION:
        if (mouseDown) router.touchMoved(toPoints(e.motion.x, e.motion.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && mouseDown) {
          mouseDown = false;
          router.touchEnded(toPoints(e.button.x, e.button.y));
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
        router.scroll(toPoints(mx, my), dx, dy);
        break;
      }
      case SDL_TEXTINPUT:
        if (auto* input = currentInput()) input->insertText(e.text.text);
        break;
      case SDL_KEYDOWN: {
        const auto key = e.key.keysym.sym;
        if (key == SDLK_ESCAPE) {
          if (auto root = app.keyWindowRef()) TouchRouter::swipeBack(*root);
        } else if (auto* input = currentInput()) {
          if (key == SDLK_BACKSPACE) {
            input->deleteBackward();
          } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
            if (auto* f = dynamic_cast<ui::TextField*>(input)) f->pressReturn();
            if (auto* t = dynamic_cast<ui::TextView*>(input)) t->pressReturn();
          }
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

  Uint32 lastFrame = 0;
  bool wasMoving = false;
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
    if (loop.runUntilIdle() > 0) dirty = true;
    if (!running) break;
    if (moving && SDL_GetTicks() - lastFrame >= kFrameMs) dirty = true;

    // The keyboard follows the first responder; the input method's window goes to its place.
    auto* input = currentInput();
    if (input && !textInput) {
      ui::View& v = input->responderView();
      gfx::Point o = v.convertPointToView({v.bounds().x(), v.bounds().y()}, nullptr);
      SDL_Rect r{static_cast<int>(o.x * scale), static_cast<int>(o.y * scale),
                 static_cast<int>(v.bounds().width() * scale), static_cast<int>(v.bounds().height() * scale)};
      SDL_SetTextInputRect(&r);
      SDL_StartTextInput();
      textInput = true;
    } else if (!input && textInput) {
      SDL_StopTextInput();
      textInput = false;
    }

    if (!dirty) continue;
    dirty = false;
    lastFrame = SDL_GetTicks();
    auto root = app.keyWindowRef();
    if (!root) continue;
    auto canvas = renderView(*root, scale);
    cairo_surface_t* s = canvas->surface();
    cairo_surface_flush(s);
    SDL_UpdateTexture(texture, nullptr, cairo_image_surface_get_data(s), cairo_image_surface_get_stride(s));
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
  }
  if (textInput) SDL_StopTextInput();
  removeClipboardBridge();
  removeKitSheet();
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return 0;
}

#endif

}  // namespace shell
