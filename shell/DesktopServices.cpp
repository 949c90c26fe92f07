/*
 * Wires platform service hooks to the desktop. Share confirmations become an action sheet, the
 * application's urlOpener goes to the desktop opener, and with SDL2 the pasteboard reads and
 * writes the SDL clipboard. Each install sets a hook, and its matching remove clears that hook or
 * bridge.
 */
#include "shell/DesktopServices.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/Pasteboard.h"
#include "platform/services/SocialKit.h"
#include "platform/services/UrlOpener.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#ifdef VELMOR_HAVE_SDL2
#include <SDL.h>
#endif

namespace shell {

namespace {

// Gives the display name placed after the sheet's prefix; a value outside the switch gives an
// empty string.
const char* platformTitle(services::SocialPlatform p) {
  switch (p) {
    case services::SocialPlatform::WechatTimeline:
      return "朋友圈";
    case services::SocialPlatform::WechatSession:
      return "微信好友";
    case services::SocialPlatform::Sina:
      return "微博";
    case services::SocialPlatform::Qzone:
      return "QQ空间";
    case services::SocialPlatform::QQ:
      return "QQ";
  }
  return "";
}

}  // namespace

void installKitSheet() {
  services::SocialKit::shared().confirmShare =
      [](const services::SocialShare& share, ui::ViewController* presenter, std::function<void(int)> answer) {
        std::string title = std::string("分享到") + platformTitle(share.platform);
        // The content is shown when present, otherwise the title; an empty text, an empty URL or
        // no image adds no line.
        const std::string& text = share.content.empty() ? share.title : share.content;
        if (!text.empty()) title += "\n" + text;
        if (!share.url.empty()) title += "\n" + share.url;
        if (share.hasImage) title += "\n（附封面图片）";
        auto sheet = std::make_shared<ui::ActionSheet>(title, std::weak_ptr<ui::ActionSheetDelegate>{},
                                                       "取消", "", std::vector<std::string>{"发送"});
        // The tapped index is compared with the cancel index: cancel answers the kit's cancel
        // code, and any other button answers 200.
        const int cancel = sheet->cancelButtonIndex();
        // answer is captured by value, so it lives on with the sheet after the outer lambda
        // returns.
        sheet->onButton = [answer, cancel](int index) {
          answer(index == cancel ? services::SocialKit::kCancelledCode : 200);
        };
        // The presenter's view is used only if already loaded, so choosing a host never loads it;
        // otherwise the key window is used.
        ui::View* host = presenter && presenter->isViewLoaded() ? presenter->view().get() : nullptr;
        if (!host) host = ui::Application::shared().keyWindow();
        // With nowhere to show the sheet, the share is answered as cancelled at once instead of
        // waiting on a sheet that never appears.
        if (!host) {
          answer(services::SocialKit::kCancelledCode);
          return;
        }
        sheet->showInView(*host);
      };
}

void removeKitSheet() {
  services::SocialKit::shared().confirmShare = nullptr;
}

void installUrlOpener() {
  // The application's openURL records each address and then returns this opener's answer.
  ui::Application::shared().urlOpener = services::UrlOpener::desktop(services::UrlOpener::find());
}

void removeUrlOpener() {
  ui::Application::shared().urlOpener = nullptr;
}

#ifdef VELMOR_HAVE_SDL2

void installClipboardBridge() {
  services::Pasteboard::Bridge bridge;
  bridge.write = [](const std::string& text) { SDL_SetClipboardText(text.c_str()); };
  bridge.read = []() -> std::optional<std::string> {
    // No text on the clipboard, or a failed read, gives nullopt rather than an empty string.
    if (!SDL_HasClipboardText()) return std::nullopt;
    char* text = SDL_GetClipboardText();
    if (!text) return std::nullopt;
    std::string out = text;
    // The SDL buffer is copied into a std::string first, then released with SDL_free as SDL
    // requires.
    SDL_free(text);
    return out;
  };
  services::Pasteboard::general().setBridge(std::move(bridge));
}

#else

// Without SDL2 no bridge is set, and the pasteboard stays as it was.
void installClipboardBridge() {}

#endif

// Removal is the same with or without SDL2.
void removeClipboardBridge() {
  services::Pasteboard::general().clearBridge();
}

}  // namespace shell
