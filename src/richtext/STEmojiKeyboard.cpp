/*
 * Joins the emoji grid and the tool bar into one input view for a text view or text field. build
 * loads the five sections, serves them to the grid as its delegate, and wires the tool bar's
 * section buttons to showSection and its delete key to deletePressed; grid scrolling flows back
 * through didScrollToSection to the tool bar's shown type. insertEmoji, deletePressed and
 * changeKeyboard act only on the input last given to setTextView, held weakly. Keyboard
 * notifications and leaving the window stop a held delete.
 */
#include "src/richtext/STEmojiKeyboard.h"

#include "platform/ui/Responder.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "src/ui/SharedSelf.h"

namespace velmor {

std::shared_ptr<STEmojiKeyboard> STEmojiKeyboard::keyboard() {
  // One keyboard shared by every caller, built on first use with the default emoji size.
  static const std::shared_ptr<STEmojiKeyboard> shared = make();
  return shared;
}

std::shared_ptr<STEmojiKeyboard> STEmojiKeyboard::make(std::optional<gfx::Size> emojiSize) {
  auto k = std::make_shared<STEmojiKeyboard>();
  // build runs after make_shared because it needs sharedSelf and weak_from_this, which have no
  // owner inside the constructor.
  k->build(emojiSize);
  return k;
}

STEmojiKeyboard::STEmojiKeyboard()
    : ui::View(ui::Rect(0, 0, ui::Application::shared().screenSize().width, kHeight)) {
  setClipsToBounds(false);
}

void STEmojiKeyboard::build(std::optional<gfx::Size> emojiSize) {
  emojiData_ = STEmoji::allEmojis();
  emojiPageView_ = STEmojiCollectionView::create(bounds(), emojiSize);
  emojiPageView_->setEmojiDelegate(std::static_pointer_cast<STEmojiCollectionViewDelegate>(sharedSelf(this)));
  toolBar_ = STEmojiToolBar::toolBarWithEmojis(emojiData_);
  toolBar_->setFrame(ui::Rect(0, kToolBarY, bounds().width(), STEmojiToolBar::kHeight));
  std::weak_ptr<ui::View> weak = weak_from_this();
  // The handlers capture a weak reference, so the tool bar, which the keyboard owns, does not keep
  // the keyboard alive.
  toolBar_->actionHandler = [weak](unsigned type) {
    auto self = std::static_pointer_cast<STEmojiKeyboard>(weak.lock());
    if (!self) return;
    // type serves as the section index, matching the order of allEmojis, types 0 to 4.
    self->emojiPageView_->showSection(type);
    self->toolBar_->setShowType(type);
  };
  toolBar_->deleteHandler = [weak] {
    if (auto self = std::static_pointer_cast<STEmojiKeyboard>(weak.lock())) self->deletePressed();
  };
  addSubview(emojiPageView_);
  addSubview(toolBar_);
  emojiPageView_->reloadData();

  // A held delete key lets go when the keyboard goes down or another keyboard comes up.
  auto& center = base::NotificationCenter::defaultCenter();
  willHide_ = base::ObserverToken(center, center.addObserver(ui::kKeyboardWillHide, nullptr, [weak](auto&) {
    if (auto self = std::static_pointer_cast<STEmojiKeyboard>(weak.lock())) self->toolBar_->stopDelete();
  }));
  willShow_ = base::ObserverToken(center, center.addObserver(ui::kKeyboardWillShow, nullptr, [weak](auto&) {
    auto self = std::static_pointer_cast<STEmojiKeyboard>(weak.lock());
    if (!self) return;
    auto* input = dynamic_cast<ui::TextInput*>(ui::Responder::current());
    // The keyboard coming up again for its own input keeps a held delete going; any other input,
    // or none, stops it.
    if (!input || input->inputView().get() != self.get()) self->toolBar_->stopDelete();
  }));
}

ui::TextInput* STEmojiKeyboard::input() const {
  auto v = textView_.lock();
  return dynamic_cast<ui::TextInput*>(v.get());
}

void STEmojiKeyboard::setTextView(const std::shared_ptr<ui::View>& input) {
  if (toolBar_) toolBar_->stopDelete();
  // Only a text view or text field takes the keyboard as its input view; any other view is only
  // stored.
  if (auto* tv = dynamic_cast<ui::TextView*>(input.get())) tv->setInputView(shared_from_this());
  if (auto* tf = dynamic_cast<ui::TextField*>(input.get())) tf->setInputView(shared_from_this());
  textView_ = input;
}

void STEmojiKeyboard::insertEmoji(const std::string& emoji) {
  // Holds the input alive for the call, since textView_ is a weak reference.
  auto keep = textView_.lock();
  auto* in = input();
  if (!in || emoji.empty()) return;
  // A keyboard edit: the input's delegate and its one text-changed notification follow from it.
  in->insertText(emoji);
}

void STEmojiKeyboard::deletePressed() {
  auto keep = textView_.lock();
  auto* in = input();
  if (!in) {
    if (toolBar_) toolBar_->stopDelete();  // nothing left to delete from
    return;
  }
  in->deleteBackward();
}

void STEmojiKeyboard::textChanged() {
  auto v = textView_.lock();
  const ui::View* object = v.get();
  if (dynamic_cast<ui::TextView*>(v.get())) {
    base::NotificationCenter::defaultCenter().post(ui::kTextViewTextDidChange, object);
  } else if (dynamic_cast<ui::TextField*>(v.get())) {
    base::NotificationCenter::defaultCenter().post(ui::kTextFieldTextDidChange, object);
  }
}

void STEmojiKeyboard::changeKeyboard() {
  auto v = textView_.lock();
  auto* in = input();
  if (!in) return;
  in->resignFirstResponder();
  // The input steps down and back up so it returns with no custom input view.
  in->setInputView(nullptr);
  in->becomeFirstResponder();
}

std::vector<std::string> STEmojiKeyboard::emojisForSection(size_t section) {
  // A section out of range gives an empty list or title instead of failing.
  return section < emojiData_.size() ? emojiData_[section].emojis : std::vector<std::string>{};
}

std::string STEmojiKeyboard::titleForSection(size_t section) {
  return section < emojiData_.size() ? emojiData_[section].title : std::string();
}

void STEmojiKeyboard::didScrollToSection(size_t section) {
  if (toolBar_) toolBar_->setShowType(static_cast<unsigned>(section));
}

void STEmojiKeyboard::didMoveToWindow() {
  // Leaving the window ends a held delete, as the hide notification does.
  if (!window() && toolBar_) toolBar_->stopDelete();
}

}  // namespace velmor
