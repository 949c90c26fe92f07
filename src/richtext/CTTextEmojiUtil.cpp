#include "src/richtext/CTTextEmojiUtil.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/base/Folders.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Workers.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/View.h"

namespace velmor {

namespace {

// The one thread that reads emoji files, in the order they were asked for: the table first, then
// the pictures as views first draw them. Never destroyed: a read may still be under way while the
// process exits.
base::Workers& emojiThread() {
  static base::Workers* t = new base::Workers(1);
  return *t;
}

struct SharedSlot {
  std::mutex mutex;
  std::atomic<CTTextEmojiUtil*> current{nullptr};
  std::vector<std::unique_ptr<CTTextEmojiUtil>> made;  // every one ever made (see resetShared)
};

SharedSlot& sharedSlot() {
  static SharedSlot* s = new SharedSlot();  // never destroyed, as the instances it holds
  return *s;
}

}  // namespace

struct CTTextEmojiUtil::Pictures {
  struct Waiter {
    std::weak_ptr<ui::View> view;
    std::shared_ptr<base::RunLoop::Inbox> inbox;
  };
  struct Entry {
    bool done = false;
    gfx::ImageRef image;  // nullptr when done: the folder has no readable picture of the name
    std::vector<Waiter> waiters;
  };
  std::mutex mutex;
  std::map<std::string, Entry> entries;
  size_t pending = 0;
};

namespace {

CTTextEmojiUtil::EmojiTable tableOf(const base::Json& doc) {
  CTTextEmojiUtil::EmojiTable table;
  auto codes = doc.find("codes");
  if (codes == doc.end() || !codes->is_object()) return table;
  for (auto it = codes->begin(); it != codes->end(); ++it) {
    if (it.value().is_string()) table[it.key()] = it.value().get<std::string>();
  }
  return table;
}

// A picture of the folder, decoded: drawn at 22 points from 44 pixels.
gfx::ImageRef readPicture(const std::filesystem::path& folder, const std::string& plain) {
  auto bytes = base::readFile(folder / (plain + ".png"));
  auto decoded = bytes ? gfx::decodeImage(*bytes, 2.0) : nullptr;
  if (!decoded) {
    base::logWarning("emoji picture " + plain + ".png is missing or unreadable: it is left blank");
    return nullptr;
  }
  auto named = std::make_shared<gfx::Image>(*decoded);
  named->setName("F:" + plain);
  return named;
}

}  // namespace

CTTextEmojiUtil::CTTextEmojiUtil(const std::filesystem::path& file)
    : folder_(file.parent_path()), pictures_(std::make_shared<Pictures>()) {
  auto promise = std::make_shared<std::promise<Loaded>>();
  loaded_ = promise->get_future().share();
  emojiThread().post([promise, file] {
    Loaded loaded;
    EmojiTable table;
    if (auto bytes = base::readFile(file)) {
      base::Json doc = base::parseJson(*bytes);
      if (doc.is_object()) {
        table = tableOf(doc);
        loaded.document = std::make_shared<const base::Json>(std::move(doc));
      }
    }
    loaded.table = std::make_shared<const EmojiTable>(std::move(table));
    promise->set_value(std::move(loaded));
  });
}

std::filesystem::path CTTextEmojiUtil::resourceFolder() {
  return std::filesystem::path(VELMOR_RESOURCES_DIR) / "emoji";
}

CTTextEmojiUtil& CTTextEmojiUtil::shareInstance() {
  auto& slot = sharedSlot();
  if (auto* util = slot.current.load(std::memory_order_acquire)) return *util;
  std::lock_guard lock(slot.mutex);
  if (auto* util = slot.current.load(std::memory_order_relaxed)) return *util;
  slot.made.push_back(std::make_unique<CTTextEmojiUtil>(resourceFolder() / "emoji.json"));
  slot.current.store(slot.made.back().get(), std::memory_order_release);
  return *slot.made.back();
}

void CTTextEmojiUtil::resetShared() {
  auto& slot = sharedSlot();
  std::lock_guard lock(slot.mutex);
  slot.current.store(nullptr, std::memory_order_release);
}

gfx::ImageRef CTTextEmojiUtil::imageNamed(const std::string& name,
                                          const std::weak_ptr<ui::View>& redraw) const {
  std::string plain = name.rfind("F:", 0) == 0 ? name.substr(2) : name;
  // Names come from our own table, but a name must never leave the folder.
  if (plain.empty() || plain.find('/') != std::string::npos || plain.find("..") != std::string::npos) {
    return nullptr;
  }
  {
    std::lock_guard lock(pictures_->mutex);
    auto [it, first] = pictures_->entries.try_emplace(plain);
    Pictures::Entry& entry = it->second;
    if (entry.done) return entry.image;
    if (!redraw.expired()) {
      auto same = [&](const Pictures::Waiter& w) {
        return !w.view.owner_before(redraw) && !redraw.owner_before(w.view);
      };
      if (std::find_if(entry.waiters.begin(), entry.waiters.end(), same) == entry.waiters.end())
        entry.waiters.push_back({redraw, base::RunLoop::main().inbox()});
    }
    if (!first) return nullptr;  // already on its way
    ++pictures_->pending;
  }
  emojiThread().post([pictures = pictures_, folder = folder_, plain] {
    gfx::ImageRef image = readPicture(folder, plain);
    std::vector<Pictures::Waiter> waiters;
    {
      std::lock_guard lock(pictures->mutex);
      auto& e = pictures->entries[plain];
      e.done = true;
      e.image = image;
      waiters.swap(e.waiters);
    }
    // One task per loop that asked (there is one but in tests), redrawing each view once.
    while (!waiters.empty()) {
      auto inbox = waiters.front().inbox;
      std::vector<std::weak_ptr<ui::View>> views;
      std::erase_if(waiters, [&](Pictures::Waiter& w) {
        if (w.inbox != inbox) return false;
        views.push_back(std::move(w.view));
        return true;
      });
      inbox->post([views = std::move(views)] {
        for (const auto& weak : views) {
          if (auto view = weak.lock()) view->setNeedsDisplay();
        }
      });
    }
    // Only now: none pending means every redraw is on its loop's queue.
    std::lock_guard lock(pictures->mutex);
    --pictures->pending;
  });
  return nullptr;
}

size_t CTTextEmojiUtil::pendingImages() const {
  std::lock_guard lock(pictures_->mutex);
  return pictures_->pending;
}

}  // namespace velmor
