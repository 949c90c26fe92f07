#pragma once
// The window's side of the stand-ins that need a person or the desktop: the social kit's share asks
// "发送" or "取消" in a sheet of its own (sent answers 200, cancelled the kit's cancel code), and the
// pasteboard writes to and reads from the desktop clipboard, outside addresses open on the desktop.

namespace shell {

// The kit's share sheet; works headless too (tests tap it).
void installKitSheet();
void removeKitSheet();

// Outside addresses go to the desktop's opener (xdg-open) when there is one; without one the
// application's opener answers false and the screens show the address.
void installUrlOpener();
void removeUrlOpener();

// Needs the SDL video subsystem up; without SDL2 it does nothing.
void installClipboardBridge();
void removeClipboardBridge();

}  // namespace shell
