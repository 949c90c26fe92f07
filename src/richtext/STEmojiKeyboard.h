#pragma once
// The emoji keyboard: an input view that stands in for the system keyboard of one text view or text
// field at a time. A pick inserts the emoji's text and the delete key deletes one whole character,
// both as keyboard edits of the input (its delegate is asked and told, and its text-changed
// notification posts once). One keyboard serves the whole process (keyboard()); it holds its input
// weakly, so once the input is gone picks and deletes do nothing.

#include <memory>
#include <string>
#include <vector>

#include "platform/base/NotificationCenter.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/View.h"
#include "src/richtext/STEmoji.h"
#include "src/richtext/STEmojiCollectionView.h"
#include "src/richtext/STEmojiToolBar.h"

namespace velmor {

class STEmojiKeyboard : public ui::View, public STEmojiCollectionViewDelegate {
 public:
  static constexpr double kHeight = 262;
  static constexpr double kToolBarY = 232;

  // The process's keyboard, made on first use.
  static std::shared_ptr<STEmojiKeyboard> keyboard();
  // A keyboard of its own (tests, benchmarks); `emojiSize` as for the grid.
  static std::shared_ptr<STEmojiKeyboard> make(std::optional<gfx::Size> emojiSize = std::nullopt);
  STEmojiKeyboard();

  // Makes the keyboard the input view of a text view or text field; any other view is only stored.
  // The delete key of the previous input lets go.
  void setTextView(const std::shared_ptr<ui::View>& input);
  std::shared_ptr<ui::View> textView() const { return textView_.lock(); }

  void insertEmoji(const std::string& emoji);
  void deletePressed();
  // Posts the input's text-changed notification (text view or text field; nothing for others).
  void textChanged();
  // Gives the input back to the system keyboard.
  void changeKeyboard();
  // Key clicks sound while the keyboard shows.
  bool enableInputClicksWhenVisible() const { return true; }

  const std::vector<STEmoji>& emojiData() const { return emojiData_; }
  const std::shared_ptr<STEmojiCollectionView>& emojiPageView() const { return emojiPageView_; }
  const std::shared_ptr<STEmojiToolBar>& toolBar() const { return toolBar_; }

  // STEmojiCollectionViewDelegate
  size_t countOfEmojiPageSection() override { return emojiData_.size(); }
  std::vector<std::string> emojisForSection(size_t section) override;
  std::string titleForSection(size_t section) override;
  void emojiDidClicked(const std::string& emoji) override { insertEmoji(emoji); }
  void didScrollToSection(size_t section) override;

  void didMoveToWindow() override;

 private:
  void build(std::optional<gfx::Size> emojiSize);
  ui::TextInput* input() const;

  std::weak_ptr<ui::View> textView_;
  std::vector<STEmoji> emojiData_;
  std::shared_ptr<STEmojiCollectionView> emojiPageView_;
  std::shared_ptr<STEmojiToolBar> toolBar_;
  base::ObserverToken willShow_, willHide_;
};

}  // namespace velmor
