#include "shell/KeyboardHost.h"

#include <string>

#include "platform/text/Fonts.h"
#include "platform/text/TextLayout.h"
#include "platform/ui/Responder.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextView.h"
#include "shell/Renderer.h"

namespace shell {

namespace {

// The system keyboard's stand-in: letter keys, space, delete and return, or a digit pad for the
// number keyboards. A click on a key types into the first responder as the desktop keyboard does.
class SystemKeyboardPanel : public ui::View {
 public:
  SystemKeyboardPanel() { setBackgroundColor(gfx::Color::rgb(209, 212, 217)); }

  // Lays the keys out for `input` (its keyboard type and return key) in the panel's bounds.
  void build(const ui::TextInput& input) {
    // A rebuild drops the previous keys first, so repeated builds never stack buttons.
    removeAllSubviews();
    const gfx::Rect r = bounds();
    const bool digits =
        input.keyboardType == ui::KeyboardType::NumberPad || input.keyboardType == ui::KeyboardType::PhonePad;
    // Three key rows plus a bottom row share the height: 216 points give 54 per row.
    const double rowH = r.height() / 4;
    if (digits) {
      static const char* rows[] = {"123", "456", "789"};
      const double keyW = r.width() / 3;
      for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
          addKey(std::string(1, rows[i][k]), {keyW * k, rowH * i, keyW, rowH}, Key::Text);
      // The digit pad's bottom row leaves its left cell empty: "0" is in the middle and delete is
      // on the right.
      addKey("0", {keyW, rowH * 3, keyW, rowH}, Key::Text);
      addKey("删除", {keyW * 2, rowH * 3, keyW, rowH}, Key::Delete);
      return;
    }
    static const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    const double keyW = r.width() / 10;
    for (int i = 0; i < 3; ++i) {
      const std::string row = rows[i];
      // Shorter rows are centred: at width 375, keyW is 37.5 and the nine-letter row starts at
      // (375 - 337.5) / 2 = 18.75.
      const double inset = (r.width() - keyW * static_cast<double>(row.size())) / 2;
      for (size_t k = 0; k < row.size(); ++k)
        addKey(std::string(1, row[k]), {inset + keyW * static_cast<double>(k), rowH * i, keyW, rowH},
               Key::Text);
    }
    // At width 375 the seven-letter row ends at 318.75, exactly where this 1.5-key-wide delete
    // begins.
    addKey("删除", {r.width() - keyW * 1.5, rowH * 2, keyW * 1.5, rowH}, Key::Delete);
    addKey(" ", {r.width() / 4, rowH * 3, r.width() / 2, rowH}, Key::Text);
    addKey(returnTitle(input.returnKeyType), {r.width() * 3 / 4, rowH * 3, r.width() / 4, rowH}, Key::Return);
  }

 private:
  enum class Key { Text, Delete, Return };

  static std::string returnTitle(ui::ReturnKeyType t) {
    return t == ui::ReturnKeyType::Search ? "搜索" : "换行";
  }

  // A key's button fills its cell less a gap; letters type in lower case, as a phone's keys do
  // until shifted.
  void addKey(const std::string& title, const gfx::Rect& cell, Key kind) {
    auto key = std::make_shared<ui::Button>(cell.insetBy(3, 6));
    key->setTitle(title);
    key->setTitleColor(gfx::Color::black());
    key->setFont(text::Font::systemFont(kind == Key::Text ? 18 : 15));
    key->setBackgroundColor(gfx::Color::whiteColor());
    key->setCornerRadius(5);
    std::string typed = title;
    // Only ASCII A–Z are lowered; every other byte, such as the space, is kept as is.
    for (char& ch : typed)
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    key->addTarget(ui::ControlEvent::TouchUpInside, [typed, kind](ui::Control&) {
      // The responder is looked up at click time, so a key types into whatever input is current
      // then, or does nothing when none is.
      auto* input = dynamic_cast<ui::TextInput*>(ui::Responder::current());
      if (!input) return;
      switch (kind) {
        case Key::Text:
          input->insertText(typed);
          break;
        case Key::Delete:
          input->deleteBackward();
          break;
        case Key::Return:
          if (auto* field = dynamic_cast<ui::TextField*>(input)) {
            field->pressReturn();
          } else if (auto* view = dynamic_cast<ui::TextView*>(input)) {
            view->pressReturn();
          }
          break;
      }
    });
    addSubview(key);
  }
};

}  // namespace

KeyboardHost::KeyboardHost() {
  // The window starts with an empty frame; `update` gives it the keyboard's frame.
  window_ = std::make_shared<ui::Window>(gfx::Rect());
  window_->setBackgroundColor(gfx::Color::rgb(209, 212, 217));
  panel_ = std::make_shared<SystemKeyboardPanel>();
}

KeyboardHost::~KeyboardHost() {
  clear();
}

void KeyboardHost::clear() {
  // A view is removed only while it is still in this window, so a view since moved elsewhere keeps
  // its new parent.
  if (auto v = input_.lock(); v && v->superview() == window_.get()) v->removeFromSuperview();
  if (auto v = accessory_.lock(); v && v->superview() == window_.get()) v->removeFromSuperview();
  input_.reset();
  accessory_.reset();
  typingInto_.reset();
  shown_ = false;
}

bool KeyboardHost::update() {
  auto* input = dynamic_cast<ui::TextInput*>(ui::Responder::current());
  const gfx::Rect frame = ui::Responder::keyboardFrame();
  if (!input || frame.isEmpty()) {
    const bool was = shown_;
    clear();
    // Reports whether a keyboard was showing, so hiding it triggers exactly one redraw.
    return was;
  }
  std::shared_ptr<ui::View> inputView = input->inputView() ? input->inputView() : panel_;
  std::shared_ptr<ui::View> accessory = input->inputAccessoryView();
  // Comparing the target view makes a switch between two panel-using inputs rebuild the keys for
  // the new keyboard and return key types.
  auto typingInto = input->responderView().weak_from_this().lock();
  bool changed = !shown_ || window_->frame() != frame || input_.lock() != inputView ||
                 accessory_.lock() != accessory || typingInto_.lock() != typingInto;
  if (!changed) return false;
  clear();
  window_->setFrame(frame);
  double y = 0;
  if (accessory) {
    // The accessory is stretched to the keyboard's width but keeps its own height; the input view
    // goes below it.
    accessory->removeFromSuperview();
    accessory->setFrame(gfx::Rect(0, 0, frame.width(), accessory->frame().height()));
    y = accessory->frame().height();
  }
  if (inputView == panel_) {
    // The panel's frame is set before `build`, which lays the keys out in its bounds.
    panel_->setFrame(gfx::Rect(0, y, frame.width(), frame.height() - y));
    static_cast<SystemKeyboardPanel*>(panel_.get())->build(*input);
  }
  inputView->removeFromSuperview();
  // A custom input view keeps its own size; only its top moves below the accessory.
  inputView->setFrame(gfx::Rect(0, y, inputView->frame().width(), inputView->frame().height()));
  window_->addSubview(inputView);
  // The accessory lies over the input view.
  if (accessory) window_->addSubview(accessory);
  input_ = inputView;
  accessory_ = accessory;
  typingInto_ = typingInto;
  shown_ = true;
  return true;
}

bool KeyboardHost::contains(gfx::Point p) const {
  return shown_ && window_->frame().contains(p);
}

void KeyboardHost::draw(gfx::DrawContext& c) const {
  if (!shown_) return;
  const gfx::Rect f = window_->frame();
  c.save();
  // The window's contents are drawn at the keyboard's screen position.
  c.translate(f.x(), f.y());
  Renderer::draw(*window_, c);
  c.restore();
}

}  // namespace shell
