#pragma once
// The general pasteboard: one text, as the screens copy an address to it. In memory by default; the
// desktop window bridges it to the desktop clipboard, so a copied address can be pasted elsewhere.
// Main thread only.

#include <functional>
#include <optional>
#include <string>

namespace services {

class Pasteboard {
 public:
  // Where the text lives beyond the process. `write` gets every text set; `read` answers string()
  // (nullopt: the text last set here is answered). Either may be empty.
  struct Bridge {
    std::function<void(const std::string&)> write;
    std::function<std::optional<std::string>()> read;
  };

  // The process's pasteboard; reset() gives a fresh, empty one without a bridge (tests).
  static Pasteboard& general();
  static void reset();

  void setString(const std::string& text);
  std::string string() const;
  // Counts the texts set, so a caller can tell that something was copied.
  int changeCount() const { return changeCount_; }

  void setBridge(Bridge bridge) { bridge_ = std::move(bridge); }
  void clearBridge() { bridge_ = {}; }

 private:
  std::string text_;
  int changeCount_ = 0;
  Bridge bridge_;
};

}  // namespace services
