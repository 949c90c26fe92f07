/*
 * Builds and runs modal button panels. ButtonPanel keeps the titles and the show, click and
 * dismiss sequence; AlertView and ActionSheet supply the views, the application list they are
 * recorded on and the delegate calls. present rebuilds the views, ends editing, marks the panel
 * visible, records it and adds it to the host. A click tells the delegate, then onButton, then
 * dismisses. Dismissal removes the panel from its superview and its list before the delegate hears
 * it. Panels must be owned by a shared_ptr, since the lists and the button targets reach them
 * through it.
 */
#include "platform/ui/Alert.h"

#include <algorithm>

#include "platform/base/Log.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

constexpr double kAlertWidth = 270;
constexpr double kButtonHeight = 44;

// Drops every entry that points at `item`, compared by address, keeping the others in order.
template <class T>
void removeFrom(std::vector<std::shared_ptr<T>>& list, const T* item) {
  list.erase(std::remove_if(list.begin(), list.end(), [&](auto& p) { return p.get() == item; }), list.end());
}

// numberOfLines 0 lets the label wrap onto as many lines as its text takes.
std::shared_ptr<Label> makeLabel(const std::string& text, text::Font font) {
  auto l = std::make_shared<Label>();
  l->setText(text);
  l->setFont(font);
  l->setTextAlignment(TextAlignment::Center);
  l->setNumberOfLines(0);
  return l;
}

}  // namespace

// ---- ButtonPanel ----

int ButtonPanel::addButtonWithTitle(std::string title) {
  buttons_.push_back(std::move(title));
  int index = static_cast<int>(buttons_.size()) - 1;
  // Set once, to the first button added this way that isn't the cancel one; an alert whose cancel
  // button holds 0 gets 1 here.
  if (firstOther_ < 0 && index != cancelIndex_) firstOther_ = index;
  return index;
}

std::string ButtonPanel::buttonTitleAtIndex(int index) const {
  // Out-of-range indexes, negative ones included, give "".
  if (index < 0 || index >= numberOfButtons()) return "";
  return buttons_[static_cast<size_t>(index)];
}

std::shared_ptr<Button> ButtonPanel::makeButton(int index, bool bold, Color color) {
  auto b = std::make_shared<Button>();
  b->setTitle(buttonTitleAtIndex(index));
  b->setTitleColor(color);
  b->setFont(bold ? text::Font::boldSystemFont(17) : text::Font::systemFont(17));
  b->setBackgroundColor(Color::whiteColor());
  b->setTag(index);
  // The target holds the panel weakly, so a button never keeps its panel alive, and a tap after
  // the panel is gone does nothing.
  std::weak_ptr<View> weak = weak_from_this();
  b->addTarget(ControlEvent::TouchUpInside, [weak, index](Control&) {
    if (auto self = weak.lock()) static_cast<ButtonPanel*>(self.get())->clickButtonAtIndex(index);
  });
  return b;
}

void ButtonPanel::present(View* host) {
  if (visible_) return;
  // Without a shared_ptr owner, shared_from_this in record and below would throw.
  if (!weak_from_this().lock()) {
    base::logError("a panel must be made with std::make_shared to be shown");
    return;
  }
  // Rebuilt on every show, so changes to titles or buttons since the last show appear.
  removeAllSubviews();
  buttonViews_.clear();
  buildViews();
  // A panel takes the keyboard down: its buttons would lie under it.
  if (host) endEditing(host->window() ? static_cast<View&>(*host->window()) : *host);
  visible_ = true;
  record(true);
  if (host) host->addSubview(shared_from_this());
}

bool ButtonPanel::clickButtonAtIndex(int index) {
  if (!visible_ || index < 0 || index >= numberOfButtons()) return false;
  // Holds the panel alive through callbacks that may dismiss it and so drop the list's reference.
  auto keep = shared_from_this();
  clicked(index);
  if (onButton) {
    // A copy, so the callback survives being reassigned or cleared while it runs.
    auto cb = onButton;
    cb(index);
  }
  // Skipped when the delegate or callback already dismissed the panel, so the dismissal is heard
  // only once.
  if (visible_) dismissWithClickedButtonIndex(index, true);
  return true;
}

void ButtonPanel::dismissWithClickedButtonIndex(int index, bool) {
  if (!visible_) return;
  // Removal from the superview and the list may drop every other owner before dismissed runs.
  auto keep = shared_from_this();
  // Cleared first so a dismissal called again from the delegate returns early.
  visible_ = false;
  removeFromSuperview();
  record(false);
  dismissed(index);
}

// ---- AlertView ----

AlertView::AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
                     std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : message_(std::move(message)), delegate_(std::move(delegate)) {
  title_ = std::move(title);
  // Cancel takes 0 before the others are added, so they number from 1.
  if (!cancelButtonTitle.empty()) {
    cancelIndex_ = 0;
    buttons_.push_back(std::move(cancelButtonTitle));
  }
  for (auto& t : otherButtonTitles) addButtonWithTitle(std::move(t));
}

void AlertView::show() {
  Window* w = Application::shared().keyWindow();
  present(w);
}

std::shared_ptr<AlertView> AlertView::topAlert() {
  auto& list = Application::shared().visibleAlerts;
  return list.empty() ? nullptr : list.back();
}

void AlertView::record(bool shown) {
  auto& list = Application::shared().visibleAlerts;
  // Removed first, so a panel is listed once and a reshown one moves to the end, where topAlert
  // looks.
  removeFrom(list, this);
  if (shown) list.push_back(std::static_pointer_cast<AlertView>(shared_from_this()));
}

void AlertView::clicked(int index) {
  if (auto d = delegate()) d->alertViewClickedButtonAtIndex(*this, index);
}

void AlertView::dismissed(int index) {
  if (auto d = delegate()) d->alertViewDidDismissWithButtonIndex(*this, index);
}

void AlertView::buildViews() {
  Rect screen = Application::shared().screenBounds();
  setFrame(screen);
  setBackgroundColor(Color::black().withAlpha(0.4));
  Color tint = Application::shared().tintColor;

  auto box = std::make_shared<View>();
  box->setBackgroundColor(Color::white(0.97));
  box->setCornerRadius(7);
  box->setClipsToBounds(true);
  // Running height of the box; with a title, a message and two buttons: 20 + 26 + 40 + 4 = 90,
  // then 44.5 for the row gives 134.5.
  double y = 20;
  const double inner = kAlertWidth - 32;
  if (!title_.empty()) {
    auto l = makeLabel(title_, text::Font::boldSystemFont(17));
    l->setFrame(Rect(16, y, inner, 22));
    box->addSubview(l);
    y += 26;
  }
  if (!message_.empty()) {
    auto l = makeLabel(message_, text::Font::systemFont(13));
    l->setFrame(Rect(16, y, inner, 36));
    box->addSubview(l);
    y += 40;
  }
  y += 4;
  const int n = numberOfButtons();
  if (n == 2) {
    // Two buttons share one row: the cancel button (if any) on the left.
    for (int i = 0; i < 2; ++i) {
      auto b = makeButton(i, i == cancelIndex_, tint);
      // With i = 0 the button spans 0 to 134.75; with i = 1 it spans 135.25 to 270, leaving a
      // half-point gap that shows the box's background as a divider.
      b->setFrame(Rect(i * (kAlertWidth / 2 + 0.25), y + 0.5, kAlertWidth / 2 - 0.25, kButtonHeight));
      box->addSubview(b);
      buttonViews_.push_back(b);
    }
    y += kButtonHeight + 0.5;
  } else {
    // Stacked, the cancel button last.
    std::vector<int> order;
    for (int i = 0; i < n; ++i) {
      if (i != cancelIndex_) order.push_back(i);
    }
    // Range-checked because setCancelButtonIndex accepts any value.
    if (cancelIndex_ >= 0 && cancelIndex_ < n) order.push_back(cancelIndex_);
    // Indexed by button index, not by stacking order.
    buttonViews_.resize(static_cast<size_t>(n));
    for (int i : order) {
      auto b = makeButton(i, i == cancelIndex_, tint);
      b->setFrame(Rect(0, y + 0.5, kAlertWidth, kButtonHeight));
      box->addSubview(b);
      buttonViews_[static_cast<size_t>(i)] = b;
      y += kButtonHeight + 0.5;
    }
  }
  box->setBackgroundColor(Color::white(0.97));
  // Centred on the screen, as tall as its content.
  box->setFrame(Rect((screen.width() - kAlertWidth) / 2, (screen.height() - y) / 2, kAlertWidth, y));
  addSubview(box);
}

// ---- ActionSheet ----

ActionSheet::ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
                         std::string cancelButtonTitle, std::string destructiveButtonTitle,
                         std::vector<std::string> otherButtonTitles)
    : delegate_(std::move(delegate)) {
  title_ = std::move(title);
  if (!destructiveButtonTitle.empty()) {
    destructiveIndex_ = 0;
    buttons_.push_back(std::move(destructiveButtonTitle));
  }
  for (auto& t : otherButtonTitles) addButtonWithTitle(std::move(t));
  if (!cancelButtonTitle.empty()) {
    // Cancel gets the last index: a destructive button and two others put cancel at 3.
    cancelIndex_ = static_cast<int>(buttons_.size());
    buttons_.push_back(std::move(cancelButtonTitle));
  }
}

void ActionSheet::showInView(View& view) {
  View* host = view.window();
  present(host ? host : &view);
}

std::shared_ptr<ActionSheet> ActionSheet::topSheet() {
  auto& list = Application::shared().visibleActionSheets;
  return list.empty() ? nullptr : list.back();
}

void ActionSheet::record(bool shown) {
  auto& list = Application::shared().visibleActionSheets;
  removeFrom(list, this);
  if (shown) list.push_back(std::static_pointer_cast<ActionSheet>(shared_from_this()));
}

void ActionSheet::clicked(int index) {
  if (auto d = delegate()) d->actionSheetClickedButtonAtIndex(*this, index);
}

void ActionSheet::dismissed(int index) {
  if (auto d = delegate()) d->actionSheetDidDismissWithButtonIndex(*this, index);
}

void ActionSheet::buildViews() {
  Rect screen = Application::shared().screenBounds();
  setFrame(screen);
  setBackgroundColor(Color::black().withAlpha(0.4));
  Color tint = Application::shared().tintColor;
  const double w = screen.width() - 16;
  const int n = numberOfButtons();
  // Stack height, e.g. a title and three buttons, one of them cancel: 44 + 132 + 8 = 184, set 8
  // points above the screen's bottom.
  double h = (title_.empty() ? 0 : 44) + n * kButtonHeight + (cancelIndex_ >= 0 ? 8 : 0);
  double y = screen.height() - 8 - h;
  if (!title_.empty()) {
    auto l = makeLabel(title_, text::Font::systemFont(13));
    l->setTextColor(Color::rgb(143, 143, 143));
    l->setBackgroundColor(Color::white(0.97));
    l->setFrame(Rect(8, y, w, 44));
    addSubview(l);
    y += 44;
  }
  buttonViews_.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    // Placed on its own after the loop, below an 8-point gap.
    if (i == cancelIndex_) continue;
    Color c = i == destructiveIndex_ ? Color::rgb(255, 59, 48) : tint;
    auto b = makeButton(i, false, c);
    // Half a point short, so the dimmed backdrop shows as a line between rows.
    b->setFrame(Rect(8, y, w, kButtonHeight - 0.5));
    addSubview(b);
    buttonViews_[static_cast<size_t>(i)] = b;
    y += kButtonHeight;
  }
  if (cancelIndex_ >= 0 && cancelIndex_ < n) {
    y += 8;
    auto b = makeButton(cancelIndex_, true, tint);
    b->setFrame(Rect(8, y, w, kButtonHeight));
    b->setCornerRadius(4);
    addSubview(b);
    buttonViews_[static_cast<size_t>(cancelIndex_)] = b;
  }
}

}  // namespace ui
