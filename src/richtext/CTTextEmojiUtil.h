#pragma once
// The emoji code table, read once per process from resources/emoji/emoji.json: its "codes" object
// maps a code in square brackets ("[微笑]", and the link markers "[linkp]", "[linkv]", "[linka]") to the
// name of an image in the same folder. The keyboard's sections live in the same file.
//
// No file is read on the main thread: the table is read on the emoji thread from the moment the
// instance is made (the app makes the shared one at launch, before any list needs it), and each
// picture is read and decoded there the first time it is drawn, the view drawing again once it is in.

#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <string>

#include "platform/base/Value.h"
#include "platform/graphics/Image.h"

namespace ui {
class View;
}

namespace velmor {

class CTTextEmojiUtil {
 public:
  using EmojiTable = std::map<std::string, std::string>;

  // Starts reading the table from `file` on the emoji thread. A missing or unreadable file, or one
  // without a "codes" object, gives an empty table. Entries whose value is not text are left out.
  explicit CTTextEmojiUtil(const std::filesystem::path& file);
  CTTextEmojiUtil(const CTTextEmojiUtil&) = delete;
  CTTextEmojiUtil& operator=(const CTTextEmojiUtil&) = delete;

  // The process's table, made on first use. Thread-safe.
  static CTTextEmojiUtil& shareInstance();
  // Makes the shared instance, whose table is then read on the emoji thread, without waiting for the
  // read. The app calls it as early in its launch as it can.
  static void startLoading() { shareInstance(); }
  // Tests: the shared instance is made anew on its next use (its table read again, no picture in
  // memory). The one it replaces is kept for the process: callers may still hold what it gave them.
  static void resetShared();
  static std::filesystem::path resourceFolder();

  // Never changed after loading. The first caller before the read is done waits for it.
  const std::shared_ptr<const EmojiTable>& emojis() const { return loaded_.get().table; }
  // The file's whole JSON object (the keyboard reads its sections from it); nullptr when the file is
  // missing or not a JSON object. Waits as emojis().
  const std::shared_ptr<const base::Json>& document() const { return loaded_.get().document; }

  // The picture of an image name from the table ("smile"), or of the same name written in the view's
  // "F:" form ("F:smile"), when it is in memory; nullptr otherwise. The first ask for a name has it
  // read and decoded on the emoji thread, after which `redraw`, if it is still there, is told to draw
  // again (on the main loop it asked from). A name without a readable picture stays nullptr and is not
  // looked for again; a name that would leave the folder is never looked for. Main thread.
  gfx::ImageRef imageNamed(const std::string& name, const std::weak_ptr<ui::View>& redraw = {}) const;
  // Pictures asked for that are not in memory yet (tests wait for them).
  size_t pendingImages() const;

 private:
  struct Loaded {
    std::shared_ptr<const EmojiTable> table;
    std::shared_ptr<const base::Json> document;
  };
  struct Pictures;

  std::filesystem::path folder_;
  std::shared_future<Loaded> loaded_;
  std::shared_ptr<Pictures> pictures_;  // shared with the reads under way
};

}  // namespace velmor
