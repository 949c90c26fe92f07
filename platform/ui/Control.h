#pragma once
// Controls keep target-actions per control event; tests (and the shell) call sendActions.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/text/Font.h"
#include "platform/text/TextLayout.h"
#include "platform/ui/View.h"

namespace ui {

// TouchDragExit / TouchDragEnter: a finger held on the control left it, or came back onto it.
enum class ControlEvent { TouchDown, TouchUpInside, TouchUpOutside, TouchCancel, ValueChanged, EditingChanged,
                          EditingDidBegin, EditingDidEnd, EditingDidEndOnExit, TouchDragExit, TouchDragEnter };

enum ControlState : unsigned { StateNormal = 0, StateHighlighted = 1, StateDisabled = 2, StateSelected = 4 };

enum class TextAlignment { Left, Center, Right, Justified, Natural };
enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

class Control : public View {
 public:
  using View::View;
  using Action = std::function<void(Control& sender)>;

  void addTarget(ControlEvent e, Action a) { actions_[e].push_back(std::make_shared<Action>(std::move(a))); }
  void removeTargets(ControlEvent e) { actions_.erase(e); }
  void removeAllTargets() { actions_.clear(); }
  size_t targetCount(ControlEvent e) const {
    auto it = actions_.find(e);
    return it == actions_.end() ? 0 : it->second.size();
  }
  // Runs the actions of `e` in the order they were added.
  void sendActions(ControlEvent e);

  bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool e) { enabled_ = e; }
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool s) { selected_ = s; }
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool h) { highlighted_ = h; }
  unsigned state() const;
  View* hitTest(Point p) override;

 private:
  std::map<ControlEvent, std::vector<std::shared_ptr<Action>>> actions_;
  bool enabled_ = true;
  bool selected_ = false;
  bool highlighted_ = false;
};

class Label : public View {
 public:
  using View::View;
  const std::string& text() const { return text_; }
  void setText(std::string t) {
    text_ = std::move(t);
    setNeedsDisplay();
  }
  text::Font font() const { return font_; }
  void setFont(text::Font f) { font_ = f; }
  Color textColor() const { return textColor_; }
  void setTextColor(Color c) { textColor_ = c; }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment a) { alignment_ = a; }
  int numberOfLines() const { return lines_; }
  void setNumberOfLines(int n) { lines_ = n; }
  LineBreakMode lineBreakMode() const { return lineBreak_; }
  void setLineBreakMode(LineBreakMode m) { lineBreak_ = m; }
  // Extra space between lines over the whole text (a paragraph style's line spacing).
  double lineSpacing() const { return lineSpacing_; }
  void setLineSpacing(double s) {
    lineSpacing_ = s;
    setNeedsDisplay();
  }
  bool drawsContent() const override { return true; }
  void drawRect(gfx::DrawContext& c, const Rect& r) override;
  // The text's size: one line, or wrapped within the width (0: none) when numberOfLines is not 1.
  Size sizeThatFits(Size s) const override {
    return text::sizeForLabel(text_, font_, lines_, s,
                              lineBreak_ == LineBreakMode::CharWrap ? text::WrapMode::Grapheme
                                                                    : text::WrapMode::LineBreak,
                              lineSpacing_);
  }

 private:
  std::string text_;
  text::Font font_ = text::Font::systemFont(17);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Left;
  int lines_ = 1;
  LineBreakMode lineBreak_ = LineBreakMode::TruncateTail;
  double lineSpacing_ = 0;
};

class ImageView : public View {
 public:
  using View::View;
  explicit ImageView(gfx::ImageRef img) : image_(std::move(img)) {
    if (image_) setFrame(Rect({0, 0}, image_->size()));
    setUserInteractionEnabled(false);
  }
  gfx::ImageRef image() const { return image_; }
  void setImage(gfx::ImageRef img) {
    image_ = std::move(img);
    setNeedsDisplay();
  }
  // The image's resource name, or "" (for tests: which picture is shown).
  std::string imageName() const { return image_ ? image_->name() : ""; }
  bool drawsContent() const override { return true; }
  // The image, placed by contentMode.
  void drawRect(gfx::DrawContext& c, const Rect& r) override;

 private:
  gfx::ImageRef image_;
};

// Custom buttons show only what they are given; system buttons are the platform's plain text buttons.
enum class ButtonType { Custom, System };

class Button : public Control {
 public:
  using Control::Control;
  ButtonType buttonType = ButtonType::Custom;
  void setTitle(std::string t, unsigned state = StateNormal) { titles_[state] = std::move(t); }
  void setTitleColor(Color c, unsigned state = StateNormal) { titleColors_[state] = c; }
  void setImage(gfx::ImageRef img, unsigned state = StateNormal) { images_[state] = std::move(img); }
  void setBackgroundImage(gfx::ImageRef img, unsigned state = StateNormal) { backgrounds_[state] = std::move(img); }
  std::string titleForState(unsigned state) const;
  gfx::ImageRef imageForState(unsigned state) const;
  // What the button shows now, falling back to the normal state as a phone does.
  std::string currentTitle() const { return titleForState(state()); }
  Color currentTitleColor() const;
  gfx::ImageRef currentImage() const { return imageForState(state()); }
  gfx::ImageRef currentBackgroundImage() const;
  std::string currentImageName() const {
    auto i = currentImage();
    return i ? i->name() : "";
  }
  text::Font font() const { return font_; }
  void setFont(text::Font f) { font_ = f; }
  TextAlignment contentHorizontalAlignment = TextAlignment::Center;
  EdgeInsets titleEdgeInsets, imageEdgeInsets, contentEdgeInsets;
  bool drawsContent() const override { return true; }
  // The background image, then the image and the title side by side, placed by the alignment and
  // the insets; a highlighted system button is dimmed.
  void drawRect(gfx::DrawContext& c, const Rect& r) override;

 private:
  template <class M>
  static auto lookup(const M& m, unsigned state) -> typename M::mapped_type;
  std::map<unsigned, std::string> titles_;
  std::map<unsigned, Color> titleColors_;
  std::map<unsigned, gfx::ImageRef> images_;
  std::map<unsigned, gfx::ImageRef> backgrounds_;
  text::Font font_ = text::Font::systemFont(15);
};

}  // namespace ui
