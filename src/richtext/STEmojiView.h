#pragma once
// One cell of the emoji grid: an image view showing its emoji's glyph. The glyph is drawn into a
// picture on a background thread, so that building a keyboard of a few hundred cells does not hold up
// the main thread; the picture is set on the main thread when it is ready.

#include <cstddef>
#include <memory>
#include <string>

#include "platform/base/RunLoop.h"
#include "platform/ui/Control.h"

namespace velmor {

class STEmojiView : public ui::ImageView {
 public:
  static constexpr double kFontSize = 33;

  STEmojiView();
  explicit STEmojiView(const ui::Rect& frame);

  const std::string& emoji() const { return emoji_; }
  // Stores the text, sizes the view to it in the system font of size 33 and starts drawing its picture.
  void setEmoji(std::string emoji);

  // The size of `text` in the system font of size 33.
  static gfx::Size emojiSize(const std::string& text);
  // Pictures still being drawn; at 0 every finished picture waits on the main run loop.
  static size_t pendingImages();

  // A cell shown again without its picture, whose picture was asked for on a main run loop that is
  // no longer the main one (the process's one keyboard outlives a test's loop), asks again.
  void didMoveToWindow() override;

 private:
  void askForPicture();
  std::string emoji_;
  std::weak_ptr<base::RunLoop::Inbox> askedOn_;
};

}  // namespace velmor
