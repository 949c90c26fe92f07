/*
 * Builds the bar from a text field and a hidden cancel button, and relays the field's events to
 * the bar's delegate and then to its display observer. A private FieldDelegate, holding a plain
 * back pointer to the bar, turns the field's begin, end and return calls into search bar calls,
 * while an EditingChanged target relays typed changes. The destructor unhooks both, so a field
 * kept alive elsewhere cannot reach a destroyed bar. Layout insets the field by 8 points and keeps
 * 52 points on the right for the cancel button while it shows.
 */
#include "platform/ui/SearchBar.h"

#include <algorithm>

namespace ui {

// Turns the field's calls into the bar's. Owned by the bar, which outlives it.
struct SearchBar::FieldDelegate : TextFieldDelegate {
  SearchBar* bar = nullptr;
  // With no delegate, editing may begin; the observer is never asked, only told.
  bool textFieldShouldBeginEditing(TextField&) override {
    auto d = bar->delegate();
    return d ? d->searchBarShouldBeginEditing(*bar) : true;
  }
  void textFieldDidBeginEditing(TextField&) override {
    if (auto d = bar->delegate()) d->searchBarTextDidBeginEditing(*bar);
    if (auto o = bar->observer_.lock()) o->searchBarTextDidBeginEditing(*bar);
  }
  bool textFieldShouldEndEditing(TextField&) override {
    auto d = bar->delegate();
    return d ? d->searchBarShouldEndEditing(*bar) : true;
  }
  void textFieldDidEndEditing(TextField&) override {
    if (auto d = bar->delegate()) d->searchBarTextDidEndEditing(*bar);
    if (auto o = bar->observer_.lock()) o->searchBarTextDidEndEditing(*bar);
  }
  bool textFieldShouldReturn(TextField&) override {
    // Holds the bar alive while the delegate runs, since the delegate may drop its last reference;
    // the lock is empty when no shared_ptr owns the bar.
    auto keep = bar->weak_from_this().lock();
    if (auto d = bar->delegate()) d->searchBarSearchButtonClicked(*bar);
    return false;  // the search key keeps the keyboard; the delegate decides
  }
};

// A default bar is 320 by 44 points.
SearchBar::SearchBar() : SearchBar(Rect(0, 0, 320, 44)) {}

SearchBar::SearchBar(const Rect& frame) : View(frame) {
  setBackgroundColor(barTintColor);
  field_ = std::make_shared<TextField>();
  field_->returnKeyType = ReturnKeyType::Search;
  field_->borderStyle = TextBorderStyle::RoundedRect;
  field_->setBackgroundColor(Color::whiteColor());
  field_->setCornerRadius(5);
  field_->setFont(text::Font::systemFont(14));
  addSubview(field_);
  fieldDelegate_ = std::make_shared<FieldDelegate>();
  // The plain pointer stays valid because the bar owns fieldDelegate_ and clears the field's
  // delegate in its destructor.
  fieldDelegate_->bar = this;
  field_->setDelegate(fieldDelegate_);
  field_->addTarget(ControlEvent::EditingChanged, [this](Control&) {
    auto keep = weak_from_this().lock();
    // Each listener reads the field's text when it is called, so the observer sees any text the
    // delegate set with setText.
    if (auto d = delegate()) d->textDidChange(*this, text());
    if (auto o = observer_.lock()) o->textDidChange(*this, text());
  });
  cancel_ = std::make_shared<Button>();
  cancel_->setTitle("取消");
  cancel_->setFont(text::Font::systemFont(15));
  cancel_->setTitleColor(Color::rgb(0, 122, 255));
  cancel_->setHidden(true);
  cancel_->addTarget(ControlEvent::TouchUpInside, [this](Control&) { clickCancelButton(); });
  addSubview(cancel_);
}

SearchBar::~SearchBar() {
  // The field may outlive the bar (someone kept it); it must not call back into a dead bar.
  field_->setDelegate({});
  field_->removeTargets(ControlEvent::EditingChanged);
  cancel_->removeAllTargets();
}

void SearchBar::setShowsCancelButton(bool shows) {
  showsCancel_ = shows;
  cancel_->setHidden(!shows);
  setNeedsLayout();
  // Lays out at once, so the field's width changes in the same call that shows or hides the
  // button.
  layoutIfNeeded();
}

void SearchBar::clickSearchButton() {
  // Goes through textFieldShouldReturn, so only the delegate hears the search key; the observer is
  // not told.
  field_->pressReturn();
}

void SearchBar::clickCancelButton() {
  auto keep = weak_from_this().lock();
  if (auto d = delegate()) d->searchBarCancelButtonClicked(*this);
  if (auto o = observer_.lock()) o->searchBarCancelButtonClicked(*this);
}

void SearchBar::layoutSubviews() {
  Rect b = bounds();
  // With the button, a 320 by 44 bar gets a field at (8, 8, 252, 28) and the button at x 264, 52
  // wide; without it, the field is 304 wide and the button has zero width.
  double cancelW = showsCancel_ ? 52 : 0;
  field_->setFrame(Rect(8, 8, std::max(0.0, b.width() - 16 - cancelW), std::max(0.0, b.height() - 16)));
  cancel_->setFrame(Rect(b.width() - cancelW - 4, 0, cancelW, b.height()));
}

}  // namespace ui
