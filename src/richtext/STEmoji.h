#pragma once
// The emoji keyboard's sections: five numbered, titled lists of emoji texts read from the "emoji" JSON
// resource (resources/emoji/emoji.json, keys "people", "flower", "bell", "vehicle", "number").

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Value.h"

namespace velmor {

class STEmoji {
 public:
  unsigned type = 0;
  std::string title;
  std::vector<std::string> emojis;

  // The class operations that build the sections from the resource.
  struct Generate {
    // The resource's JSON object. The shipped one comes with the shared emoji table (read once, off the
    // main thread); one set by setResourcePath is kept after its first good read and read again on every
    // call until then. A missing or unreadable file gives an empty object (every section empty).
    static std::shared_ptr<const base::Json> emojis();
    static STEmoji peopleEmoji();
    static STEmoji flowerEmoji();
    static STEmoji bellEmoji();
    static STEmoji vehicleEmoji();
    static STEmoji numberEmoji();

    // Where the resource is read from; tests point it elsewhere. Setting it empties the kept object.
    static void setResourcePath(std::filesystem::path path);
    static std::filesystem::path resourcePath();
  };

  // The five sections in their order (type 0 to 4).
  static std::vector<STEmoji> allEmojis();
};

}  // namespace velmor
