#include "shell/KeyboardHost.h"

#include <string>

#include "platform/text/Fonts.h"
#include "platform/text/TextLayout.h"
#include "platform/ui/Responder.h"
#include "platform/ui/TextInput.h"
#include "shell/Renderer.h"

namespace shell {

namespace {

// The system keyboard as a picture of its keys; the desktop keyboard does the typing.
class SystemKeyboardPanel : public ui::View {
 public:
  SystemKeyboardPanel() { setBackgroundColor(gfx::Color::rgb(209, 212, 217)); }
  bool drawsContent() const override { return true; }
  void drawRect(gfx::DrawContext& c, const gfx::Rect& r) override {
    static const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    const double keyW = r.width() / 10, rowH = r.height() / 4;
    const text::Font font = text::Font::systemFont(18);
    for (int i = 0; i < 3; ++i) {
      const std::string row = rows[i];
      const double inset = (r.width() - keyW * static_cast<double>(row.size())) / 2;
      for (size_t k = 0; k < row.size(); ++k) {
        const gfx::Rect key(inset + keyW * static_cast<double>(k) + 3, rowH * i + 6, keyW - 6, rowH - 12);
        c.fillRoundedRect(key, 5, gfx::Color::whiteColor());
        const std::string letter(1, row[k]);
        const double w = text::measureWidth(letter, font);
        c.drawText(letter, font, gfx::Color::black(),
                   {key.midX() - w / 2, key.midY() + text::fontMetrics(font).ascender / 2 - 2});
      }
    }
    const gfx::Rect space(r.width() / 4, rowH * 3 + 6, r.width() / 2, rowH - 12);
    c.fillRoundedRect(space, 5, gfx::Color::whiteColor());
  }
};

}  // namespace

KeyboardHost::KeyboardHost() {
  window_ = std::make_shared<ui::Window>(gfx::Rect());
  window_->setBackgroundColor(gfx::Color::rgb(209, 212, 217));
  panel_ = std::make_shared<SystemKeyboardPanel>();
}

KeyboardHost::~KeyboardHost() {
  clear();
}

void KeyboardHost::clear() {
  if (auto v = input_.lock(); v && v->superview() == window_.get()) v->removeFromSuperview();
  if (auto v = accessory_.lock(); v && v->superview() == window_.get()) v->removeFromSuperview();
  input_.reset();
  accessory_.reset();
  shown_ = false;
}

bool KeyboardHost::update() {
  auto* input = dynamic_cast<ui::TextInput*>(ui::Responder::current());
  const gfx::Rect frame = ui::Responder::keyboardFrame();
  if (!input || frame.isEmpty()) {
    const bool was = shown_;
    clear();
    return was;
  }
  std::shared_ptr<ui::View> inputView = input->inputView() ? input->inputView() : panel_;
  std::shared_ptr<ui::View> accessory = input->inputAccessoryView();
  bool changed =
      !shown_ || window_->frame() != frame || input_.lock() != inputView || accessory_.lock() != accessory;
  if (!changed) return false;
  clear();
  window_->setFrame(frame);
  double y = 0;
  if (accessory) {
    accessory->removeFromSuperview();
    accessory->setFrame(gfx::Rect(0, 0, frame.width(), accessory->frame().height()));
    y = accessory->frame().height();
  }
  if (inputView == panel_) panel_->setFrame(gfx::Rect(0, y, frame.width(), frame.height() - y));
  inputView->removeFromSuperview();
  inputView->setFrame(gfx::Rect(0, y, inputView->frame().width(), inputView->frame().height()));
  window_->addSubview(inputView);
  // The accessory lies over the input view.
  if (accessory) window_->addSubview(accessory);
  input_ = inputView;
  accessory_ = accessory;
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
  c.translate(f.x(), f.y());
  Renderer::draw(*window_, c);
  c.restore();
}

}  // namespace shell
