#pragma once
// The strip along the bottom of the emoji keyboard: one button per section (the current one selected)
// and a delete key that deletes at once, again after 0.3 seconds and then every 0.1 seconds while it
// is held. The repeat stops however the touch ends: up inside or outside, cancelled, or dragged off
// the key; the keyboard also stops it when it leaves the screen or moves to another input.

#include <functional>
#include <memory>
#include <vector>

#include "platform/base/RunLoop.h"
#include "platform/ui/Control.h"
#include "src/richtext/STEmoji.h"

namespace velmor {

class STEmojiToolBar : public ui::View {
 public:
  static constexpr double kHeight = 30;
  static constexpr int kDeleteTag = 100;
  static constexpr double kFirstRepeat = 0.3;
  static constexpr double kRepeat = 0.1;

  explicit STEmojiToolBar(std::vector<STEmoji> sections);
  // A bar for `emojis` with section 0 selected, as wide as the screen.
  static std::shared_ptr<STEmojiToolBar> toolBarWithEmojis(const std::vector<STEmoji>& emojis);

  unsigned showType() const { return showType_; }
  void setShowType(unsigned type);

  std::function<void(unsigned)> actionHandler;
  std::function<void()> deleteHandler;

  ui::Button* sectionButton(unsigned type) const;
  ui::Button* deleteButton() const { return delete_.get(); }
  bool isDeleteHeld() const { return held_; }
  // Lets go of the delete key (no further steps).
  void stopDelete();

 private:
  void build();
  void deleteDown();
  void scheduleStep();

  std::vector<STEmoji> sections_;
  std::vector<std::shared_ptr<ui::Button>> buttons_;
  std::shared_ptr<ui::Button> delete_;
  unsigned showType_ = 0;
  bool held_ = false;
  double interval_ = kFirstRepeat;
  base::TimerRef step_;
};

}  // namespace velmor
