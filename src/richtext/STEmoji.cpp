/*
 * Builds the emoji keyboard's five sections from a JSON object that holds one array of emoji texts
 * per section key. emojis() picks that object: with no path set it hands back the shared table's
 * document, otherwise it reads and caches the file at the set path under the slot's mutex.
 * section() then copies each non-empty string entry of one key into a titled, numbered STEmoji.
 */
#include "src/richtext/STEmoji.h"

#include <mutex>

#include "platform/base/Folders.h"
#include "src/richtext/CTTextEmojiUtil.h"

namespace velmor {

namespace {

// Shared by setResourcePath, resourcePath and emojis(); json is reset whenever path changes, so a
// cached object always belongs to the current path.
struct Slot {
  std::mutex mutex;
  std::filesystem::path path;
  std::shared_ptr<const base::Json> json;
};

Slot& slot() {
  static Slot s;
  return s;
}

// One section from its key: the array's text entries in order; anything else in it is left out.
STEmoji section(unsigned type, const char* title, const char* key) {
  STEmoji e;
  e.type = type;
  e.title = title;
  auto doc = STEmoji::Generate::emojis();
  auto it = doc->find(key);
  if (it == doc->end() || !it->is_array()) return e;
  for (const auto& entry : *it) {
    if (entry.is_string() && !entry.get_ref<const std::string&>().empty()) {
      e.emojis.push_back(entry.get<std::string>());
    }
  }
  return e;
}

}  // namespace

std::shared_ptr<const base::Json> STEmoji::Generate::emojis() {
  // Returned when no object is available, so callers can dereference the result without a null
  // check; every key lookup on it misses.
  static const auto empty = std::make_shared<const base::Json>(base::Json::object());
  auto& s = slot();
  std::unique_lock lock(s.mutex);
  if (s.path.empty()) {
    // The shipped file: read once with the code table, off the main thread.
    lock.unlock();
    const auto& doc = CTTextEmojiUtil::shareInstance().document();
    return doc ? doc : empty;
  }
  // Once cached, later calls return the same object without touching the disk; a failed read or a
  // non-object result caches nothing, so the next call reads the file again.
  if (s.json) return s.json;
  if (auto bytes = base::readFile(s.path)) {
    base::Json doc = base::parseJson(*bytes);
    if (doc.is_object()) {
      s.json = std::make_shared<const base::Json>(std::move(doc));
      return s.json;
    }
  }
  return empty;
}

void STEmoji::Generate::setResourcePath(std::filesystem::path path) {
  auto& s = slot();
  std::lock_guard lock(s.mutex);
  s.path = std::move(path);
  s.json.reset();
}

std::filesystem::path STEmoji::Generate::resourcePath() {
  auto& s = slot();
  std::lock_guard lock(s.mutex);
  return s.path.empty() ? CTTextEmojiUtil::resourceFolder() / "emoji.json" : s.path;
}

STEmoji STEmoji::Generate::peopleEmoji() {
  return section(0, "人物", "people");
}
STEmoji STEmoji::Generate::flowerEmoji() {
  return section(1, "自然", "flower");
}
STEmoji STEmoji::Generate::bellEmoji() {
  return section(2, "日常", "bell");
}
STEmoji STEmoji::Generate::vehicleEmoji() {
  return section(3, "建筑", "vehicle");
}
STEmoji STEmoji::Generate::numberEmoji() {
  return section(4, "符号", "number");
}

std::vector<STEmoji> STEmoji::allEmojis() {
  return {Generate::peopleEmoji(), Generate::flowerEmoji(), Generate::bellEmoji(), Generate::vehicleEmoji(),
          Generate::numberEmoji()};
}

}  // namespace velmor
