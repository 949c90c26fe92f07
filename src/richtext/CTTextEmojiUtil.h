#pragma once
// The emoji code table, read once per process from resources/emoji/emoji.json: its "codes" object
// maps a code in square brackets ("[微笑]", and the link markers "[linkp]", "[linkv]", "[linka]") to the
// name of an image in the same folder. The keyboard's sections live in the same file.

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/graphics/Image.h"

namespace velmor {

class CTTextEmojiUtil {
 public:
  using EmojiTable = std::map<std::string, std::string>;

  // Reads the table from `file`; a missing or unreadable file, or one without a "codes" object, gives
  // an empty table. Entries whose value is not text are left out.
  explicit CTTextEmojiUtil(const std::filesystem::path& file);

  // The process's table, made on first use.
  static CTTextEmojiUtil& shareInstance();
  static std::filesystem::path resourceFolder();

  // Never changed after loading.
  const std::shared_ptr<const EmojiTable>& emojis() const { return emojis_; }

  // The picture of an image name from the table ("smile"), or of the same name written in the
  // view's "F:" form ("F:smile"); nullptr when the folder has none. Decoded once, then kept.
  gfx::ImageRef imageNamed(const std::string& name) const;

 private:
  std::filesystem::path folder_;
  std::shared_ptr<const EmojiTable> emojis_;
  mutable std::mutex imagesMutex_;
  mutable std::map<std::string, gfx::ImageRef> images_;
};

}  // namespace velmor
