#include "src/richtext/CTTextEmojiUtil.h"

#include "platform/base/Folders.h"
#include "platform/base/Value.h"
#include "platform/graphics/ImageCodec.h"

namespace velmor {

namespace {
std::shared_ptr<const CTTextEmojiUtil::EmojiTable> readTable(const std::filesystem::path& file) {
  auto table = std::make_shared<CTTextEmojiUtil::EmojiTable>();
  auto bytes = base::readFile(file);
  if (!bytes) return table;
  base::Json doc = base::parseJson(*bytes);
  if (!doc.is_object()) return table;
  auto codes = doc.find("codes");
  if (codes == doc.end() || !codes->is_object()) return table;
  for (auto it = codes->begin(); it != codes->end(); ++it) {
    if (it.value().is_string()) (*table)[it.key()] = it.value().get<std::string>();
  }
  return table;
}
}  // namespace

CTTextEmojiUtil::CTTextEmojiUtil(const std::filesystem::path& file)
    : folder_(file.parent_path()), emojis_(readTable(file)) {}

std::filesystem::path CTTextEmojiUtil::resourceFolder() {
  return std::filesystem::path(VELMOR_RESOURCES_DIR) / "emoji";
}

CTTextEmojiUtil& CTTextEmojiUtil::shareInstance() {
  static CTTextEmojiUtil instance(resourceFolder() / "emoji.json");
  return instance;
}

gfx::ImageRef CTTextEmojiUtil::imageNamed(const std::string& name) const {
  std::string plain = name.rfind("F:", 0) == 0 ? name.substr(2) : name;
  // Names come from our own table, but a name must never leave the folder.
  if (plain.empty() || plain.find('/') != std::string::npos || plain.find("..") != std::string::npos) {
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(imagesMutex_);
  auto it = images_.find(plain);
  if (it != images_.end()) return it->second;
  // Drawn at 22 points from 44 pixels.
  auto decoded = gfx::loadImageFile((folder_ / (plain + ".png")).string(), 2.0);
  gfx::ImageRef img;
  if (decoded) {
    auto named = std::make_shared<gfx::Image>(*decoded);
    named->setName("F:" + plain);
    img = named;
  }
  images_[plain] = img;  // a missing picture is not looked for again
  return img;
}

}  // namespace velmor
