/*
 * Draws emoji glyph pictures off the main thread and hands them to cells. setEmoji sizes the view
 * and calls askForPicture, which queues a job on the shared GlyphPainter. The painter's thread
 * draws the picture, or finds it in its cache, and posts it to the main run loop inbox recorded
 * when it was asked for. There the cell sets the picture only if it still shows that text.
 * didMoveToWindow asks again when that inbox is no longer the main one.
 */
#include "src/richtext/STEmojiView.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "platform/base/RunLoop.h"
#include "platform/graphics/CairoContext.h"
#include "platform/text/Fonts.h"
#include "platform/text/TextLayout.h"
#include "platform/ui/Window.h"

namespace velmor {

namespace {

// One background thread that draws glyph pictures in order. Pictures are kept by text and scale:
// every keyboard shows the same few hundred emoji.
class GlyphPainter {
 public:
  static GlyphPainter& shared() {
    // Never destroyed: the thread may still be drawing while the process exits.
    static GlyphPainter* p = new GlyphPainter();
    return *p;
  }

  void paint(std::string text, gfx::Size size, double scale, std::function<void(gfx::ImageRef)> done) {
    {
      std::lock_guard lock(mutex_);
      // pending_ counts up under the lock before the job is queued, so pending() never misses a
      // queued job.
      ++pending_;
      jobs_.push_back({std::move(text), size, scale, std::move(done)});
      // The thread starts with the first job and then runs for the life of the process.
      if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    // The notify comes after the lock is released, so the woken thread can take the lock at once.
    cv_.notify_one();
  }

  size_t pending() const { return pending_.load(); }

 private:
  struct Job {
    std::string text;
    gfx::Size size;
    double scale;
    std::function<void(gfx::ImageRef)> done;
  };

  void run() {
    for (;;) {
      Job job;
      {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [this] { return !jobs_.empty(); });
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      // done runs on the painter thread; askForPicture's callback only posts to a run loop from
      // there.
      job.done(draw(job.text, job.size, job.scale));
      --pending_;  // after its result is posted: none pending means every picture is on the main queue
    }
  }

  gfx::ImageRef draw(const std::string& text, gfx::Size size, double scale) {
    // The key leaves out size, which askForPicture always derives from the text.
    const auto key = std::make_pair(text, scale);
    {
      std::lock_guard lock(mutex_);
      if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    }
    const text::Font font = text::Font::systemFont(STEmojiView::kFontSize);
    gfx::ImageRef img;
    // A request with a zero width or height yields an empty picture, and that empty picture is
    // cached too.
    if (size.width > 0 && size.height > 0) {
      gfx::CairoContext c(size.width, size.height, scale);
      // The text is drawn at y equal to the ascender, so the glyph's top meets the picture's top.
      c.drawText(text, font, gfx::Color::black(), {0, text::fontMetrics(font).ascender});
      img = c.toImage();
    }
    std::lock_guard lock(mutex_);
    cache_[key] = img;
    return img;
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<Job> jobs_;
  std::thread thread_;
  std::atomic<size_t> pending_{0};
  std::map<std::pair<std::string, double>, gfx::ImageRef> cache_;
};

}  // namespace

STEmojiView::STEmojiView() : STEmojiView(ui::Rect()) {}

STEmojiView::STEmojiView(const ui::Rect& frame) : ui::ImageView(frame) {
  setUserInteractionEnabled(false);
  setBackgroundColor(gfx::Color::clear());
  setContentMode(ui::ContentMode::Center);
}

gfx::Size STEmojiView::emojiSize(const std::string& text) {
  const text::Font font = text::Font::systemFont(kFontSize);
  return {text::measureWidth(text, font), text::lineHeight(font)};
}

size_t STEmojiView::pendingImages() {
  return GlyphPainter::shared().pending();
}

void STEmojiView::setEmoji(std::string emoji) {
  emoji_ = std::move(emoji);
  setFrame(ui::Rect(frame().origin, emojiSize(emoji_)));
  askForPicture();
}

void STEmojiView::didMoveToWindow() {
  if (!window() || image() || emoji_.empty()) return;
  // A request whose inbox is still the main one is not repeated, since its answer is still on its
  // way.
  if (askedOn_.lock() != base::RunLoop::main().inbox()) askForPicture();
}

void STEmojiView::askForPicture() {
  const gfx::Size size = emojiSize(emoji_);
  std::weak_ptr<ui::View> weak = weak_from_this();
  // askedOn_ keeps the inbox only weakly; the callback holds it strongly, so the post still has a
  // target when the picture arrives.
  auto loop = base::RunLoop::main().inbox();
  askedOn_ = loop;
  const std::string text = emoji_;
  GlyphPainter::shared().paint(text, size, ui::Application::shared().screenScale,
                               [weak, loop, text](gfx::ImageRef img) {
                                 loop->post([weak, text, img] {
                                   auto v = std::static_pointer_cast<STEmojiView>(weak.lock());
                                   // A view given another emoji meanwhile keeps its own picture.
                                   if (v && v->emoji() == text) v->setImage(img);
                                 });
                               });
}

}  // namespace velmor
