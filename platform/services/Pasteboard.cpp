/*
 * The process pasteboard lives in a lazily created static slot; setString() keeps the text, counts
 * the change and forwards it to the bridge, and string() prefers whatever the bridge's reader
 * answers.
 */
#include "platform/services/Pasteboard.h"

#include <memory>

namespace services {

namespace {
std::unique_ptr<Pasteboard>& pasteboardSlot() {
  static std::unique_ptr<Pasteboard> p;
  return p;
}
}  // namespace

Pasteboard& Pasteboard::general() {
  if (!pasteboardSlot()) pasteboardSlot() = std::make_unique<Pasteboard>();
  return *pasteboardSlot();
}

void Pasteboard::reset() {
  pasteboardSlot() = std::make_unique<Pasteboard>();
}

void Pasteboard::setString(const std::string& text) {
  text_ = text;
  ++changeCount_;
  if (bridge_.write) bridge_.write(text);
}

std::string Pasteboard::string() const {
  if (bridge_.read) {
    // A reader answering nullopt falls back to the text last set here.
    if (auto outside = bridge_.read()) return *outside;
  }
  return text_;
}

}  // namespace services
