/*
 * Builds and runs the comment box. build lays out the switch button, the text view with its
 * underline and placeholder, and the send button, and takes the process's one emoji keyboard; its
 * handlers hold the bar weakly. Every text change goes through layout, which enables send, shows
 * or hides the placeholder and resizes the text view and the bar around it. switchKeyboard swaps
 * the text view's input view according to the button's tag. send hands the text out after emptying
 * the box, and setFitWhenKeyboardShowOrHide ties the bar's position to keyboard notifications.
 */
#include "src/richtext/STInputBar.h"

#include <algorithm>

#include "platform/ui/Responder.h"
#include "platform/ui/Window.h"
#include "src/ui/SharedSelf.h"

namespace velmor {

namespace {
const gfx::Color kTextGrey = gfx::Color::rgb(98, 98, 98);
}

const std::vector<std::string>& STInputBar::switchKeyboardImages() {
  // Indexed by the switch button's tag, 0 or 1; both entries name the same image.
  static const std::vector<std::string> images = {"表情包", "表情包"};
  return images;
}

std::shared_ptr<STInputBar> STInputBar::inputBar() {
  auto bar = std::make_shared<STInputBar>();
  // build runs after make_shared because it takes weak_from_this and hands the bar to the text
  // view as its delegate.
  bar->build();
  return bar;
}

STInputBar::STInputBar() : ui::View(ui::Rect(0, 0, ui::Application::shared().screenSize().width, kHeight)) {
  setBackgroundColor(gfx::Color::whiteColor());
}

STInputBar::~STInputBar() = default;

void STInputBar::build() {
  const double W = bounds().width();
  std::weak_ptr<ui::View> weak = weak_from_this();
  auto self = [weak] { return std::static_pointer_cast<STInputBar>(weak.lock()); };

  keyboardTypeButton_ = std::make_shared<ui::Button>(ui::Rect(0, 10, 50, 30));
  keyboardTypeButton_->setTag(0);
  keyboardTypeButton_->setImage(gfx::Image::named(switchKeyboardImages()[0]));
  keyboardTypeButton_->addTarget(ui::ControlEvent::TouchUpInside, [self](ui::Control&) {
    if (auto bar = self()) bar->switchKeyboard();
  });
  addSubview(keyboardTypeButton_);

  textView_ = std::make_shared<ui::TextView>(ui::Rect(50, 8, W - 50 - 55, kMinTextHeight));
  textView_->setBackgroundColor(gfx::Color::clear());
  textView_->setTextColor(kTextGrey);
  textView_->tintColor = kTextGrey;
  textView_->setFont(text::Font::systemFont(15));
  textView_->returnKeyType = ui::ReturnKeyType::Default;
  textView_->scrollEnabled = false;
  textView_->showsVerticalScrollIndicator = false;
  textView_->setDelegate(std::static_pointer_cast<ui::TextViewDelegate>(self()));
  addSubview(textView_);

  // The underline is a 1-point subview of the text view; layout moves it to the bottom of the text
  // each time.
  la_ = std::make_shared<ui::View>(ui::Rect(0, 33, textView_->frame().width(), 1));
  la_->setBackgroundColor(gfx::Color::white(231.0 / 255));
  textView_->addSubview(la_);

  placeHolderLabel_ = std::make_shared<ui::Label>(
      ui::Rect(55, textView_->frame().y() + 1, textView_->frame().width(), kMinTextHeight));
  placeHolderLabel_->setTextColor(gfx::Color::white(0.6));
  placeHolderLabel_->setFont(text::Font::systemFont(13));
  placeHolderLabel_->setUserInteractionEnabled(false);
  addSubview(placeHolderLabel_);

  sendButton_ = std::make_shared<ui::Button>(ui::Rect(W - 55, 0, 55, kHeight));
  sendButton_->setImage(gfx::Image::named("评论发送可选"));
  sendButton_->setImage(gfx::Image::named("评论发送不可选"), ui::StateDisabled);
  sendButton_->titleEdgeInsets = {2.5, 0, 0, 0};
  sendButton_->setFont(text::Font::systemFont(15));
  sendButton_->setEnabled(false);
  sendButton_->addTarget(ui::ControlEvent::TouchUpInside, [self](ui::Control&) {
    if (auto bar = self()) bar->send();
  });
  addSubview(sendButton_);

  keyboard_ = STEmojiKeyboard::keyboard();
}

void STInputBar::setPlaceHolder(const std::string& placeHolder) {
  placeHolder_ = placeHolder;
  placeHolderLabel_->setText(placeHolder);
}

void STInputBar::layout() {
  const bool hasText = textView_->hasText();
  sendButton_->setEnabled(hasText);
  sendButton_->setNeedsDisplay();
  placeHolderLabel_->setHidden(hasText);

  const ui::Rect tf = textView_->frame();
  // This is the height of all the text at the view's width; 1000 only bounds the height asked for.
  const double fitted = textView_->sizeThatFits({tf.width(), 1000}).height;
  textView_->scrollEnabled = fitted > kScrollAbove;
  // For example, text that fits in 20 points gives 34, 50 gives 50, and 120 gives 80, with
  // scrolling on because 120 is above 70.
  const double h = std::clamp(fitted, kMinTextHeight, kMaxTextHeight);
  textView_->setFrame(ui::Rect(tf.x(), tf.y(), tf.width(), h));
  la_->setFrame(ui::Rect(0, h - 1, tf.width(), 1));
  if (textView_->scrollEnabled) {
    // The end of the text, where the cursor is, stays in view.
    const double maxY = std::max(0.0, textView_->contentSize().height - h);
    textView_->setContentOffset({0, maxY});
    // With scrolling on, the underline sits at the bottom of the visible part, at content y maxY +
    // h − 1.
    la_->setFrame(ui::Rect(0, maxY + h - 1, tf.width(), 1));
  }

  // Grows upwards: the bottom edge stays.
  const ui::Rect f = frame();
  // There are 8 points above and below the text view, so at the minimum 34 the bar is 50, its
  // initial height.
  const double barHeight = h + 16;
  setFrame(ui::Rect(f.x(), f.maxY() - barHeight, f.width(), barHeight));
  for (auto* b : {keyboardTypeButton_.get(), sendButton_.get()}) {
    // Both side buttons are recentred vertically on the new bar height; their x stays.
    b->setCenter({b->center().x, barHeight / 2});
  }
}

void STInputBar::switchKeyboard() {
  // Keeps the bar alive through the input view swap and the responder calls.
  auto keep = weak_from_this().lock();
  // Tag 1 means the emoji keyboard is showing, so clearing the input view brings the system
  // keyboard back; tag 0 hands the text view to the emoji keyboard.
  if (keyboardTypeButton_->tag() == 1) {
    textView_->setInputView(nullptr);
  } else {
    keyboard_->setTextView(textView_);
  }
  textView_->reloadInputViews();
  const int tag = (keyboardTypeButton_->tag() + 1) % 2;
  keyboardTypeButton_->setTag(tag);
  keyboardTypeButton_->setImage(gfx::Image::named(switchKeyboardImages()[static_cast<size_t>(tag)]));
  textView_->becomeFirstResponder();
}

void STInputBar::send() {
  // With no handler set, the text stays in the box.
  if (!sendDidClickedHandler_) return;
  auto keep = weak_from_this().lock();
  // The box is emptied before the callback, which gets its own copy: a callback that puts the text
  // back (a comment that could not go out yet) keeps it there.
  auto handler = sendDidClickedHandler_;
  const std::string text = textView_->text();
  textView_->setText("");
  // layout disables send and shows the placeholder for the now empty box before the handler runs.
  layout();
  handler(text);
}

void STInputBar::setFitWhenKeyboardShowOrHide(bool fit) {
  if (fit) {
    std::weak_ptr<ui::View> weak = weak_from_this();
    auto& center = base::NotificationCenter::defaultCenter();
    observers_.emplace_back(center, center.addObserver(ui::kKeyboardWillShow, nullptr, [weak](auto& n) {
      if (auto bar = std::static_pointer_cast<STInputBar>(weak.lock())) bar->keyboardWillShow(n);
    }));
    observers_.emplace_back(center, center.addObserver(ui::kKeyboardWillHide, nullptr, [weak](auto& n) {
      if (auto bar = std::static_pointer_cast<STInputBar>(weak.lock())) bar->keyboardWillHide(n);
    }));
  } else if (fitWhenKeyboardShowOrHide_) {
    // Clearing drops every registration made so far; this only happens when fitting was on.
    observers_.clear();
  }
  fitWhenKeyboardShowOrHide_ = fit;
}

void STInputBar::keyboardWillShow(const base::Notification& n) {
  const auto info = ui::KeyboardInfo::from(n);
  const double screenH = ui::Application::shared().screenSize().height;
  auto self = sharedSelf(this);
  ui::View::animate(
      info.duration,
      [&] {
        ui::Rect f = frame();
        // The new top is the screen height minus the bar height minus the keyboard height: with a
        // 667 screen, a 50 bar and a 260 keyboard, y is 357.
        setFrame(ui::Rect(f.x(), screenH - f.height() - info.frameEnd.height(), f.width(), f.height()));
      },
      nullptr, {self});
}

void STInputBar::keyboardWillHide(const base::Notification& n) {
  const auto info = ui::KeyboardInfo::from(n);
  const gfx::Size screen = ui::Application::shared().screenSize();
  auto self = sharedSelf(this);
  ui::View::animate(info.duration,
                    [&] {
                      // Puts the bottom edge on the screen's bottom, and centres the bar at half
                      // its own width, which for a screen-wide bar means x 0.
                      setCenter({bounds().width() / 2, screen.height - bounds().height() / 2});
                    },
                    nullptr, {self});
}

bool STInputBar::textViewShouldBeginEditing(ui::TextView&) {
  // The delegate is told first; editing always begins.
  if (auto d = delegate_.lock()) d->STInputBarclick();
  return true;
}

void STInputBar::open() {
  textView_->becomeFirstResponder();
}

void STInputBar::close() {
  textView_->resignFirstResponder();
}

bool STInputBar::resignFirstResponder() {
  return textView_->resignFirstResponder();
}

}  // namespace velmor
