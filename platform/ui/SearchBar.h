#pragma once
// A search bar: a text field with a search return key, an optional cancel button, and a delegate that
// hears every typed change of the text, the search key and the cancel button. Setting the text from
// code tells nobody.

#include <memory>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/ui/TextField.h"

namespace ui {

class SearchBar;

class SearchBarDelegate {
 public:
  virtual ~SearchBarDelegate() = default;
  virtual bool searchBarShouldBeginEditing(SearchBar&) { return true; }
  virtual void searchBarTextDidBeginEditing(SearchBar&) {}
  virtual bool searchBarShouldEndEditing(SearchBar&) { return true; }
  virtual void searchBarTextDidEndEditing(SearchBar&) {}
  // After a typed change; `text` is the whole new text.
  virtual void textDidChange(SearchBar&, const std::string& /*text*/) {}
  virtual void searchBarSearchButtonClicked(SearchBar&) {}
  virtual void searchBarCancelButtonClicked(SearchBar&) {}
};

class SearchBar : public View {
 public:
  SearchBar();
  explicit SearchBar(const Rect& frame);
  ~SearchBar() override;

  // Not owned (std::weak_ptr).
  void setDelegate(std::weak_ptr<SearchBarDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<SearchBarDelegate> delegate() const { return delegate_.lock(); }
  // A second listener, told after the delegate of editing, typed changes and the cancel button: the
  // search display controller that shows the results over the list (not owned).
  void setDisplayObserver(std::weak_ptr<SearchBarDelegate> o) { observer_ = std::move(o); }

  std::string text() const { return field_->text(); }
  void setText(std::string_view t) { field_->setText(t); }
  const std::string& placeholder() const { return field_->placeholder(); }
  void setPlaceholder(std::string p) { field_->setPlaceholder(std::move(p)); }

  bool showsCancelButton() const { return showsCancel_; }
  void setShowsCancelButton(bool shows);
  const std::shared_ptr<Button>& cancelButton() const { return cancel_; }
  Color barTintColor = Color::rgb(201, 201, 206);
  void setBackgroundImage(gfx::ImageRef img) { background_ = std::move(img); }

  // Keyboard settings pass through to the field.
  void setAutocorrectionType(AutocorrectionType t) { field_->autocorrectionType = t; }
  void setAutocapitalizationType(AutocapitalizationType t) { field_->autocapitalizationType = t; }
  void setKeyboardType(KeyboardType t) { field_->keyboardType = t; }

  // The field that holds the text (it is the responder that takes the keyboard).
  const std::shared_ptr<TextField>& searchField() const { return field_; }
  bool becomeFirstResponder() { return field_->becomeFirstResponder(); }
  bool resignFirstResponder() { return field_->resignFirstResponder(); }
  bool isFirstResponder() const { return field_->isFirstResponder(); }

  // A user's typing and keys.
  bool insertText(std::string_view t) { return field_->insertText(t); }
  bool deleteBackward() { return field_->deleteBackward(); }
  void clickSearchButton();
  void clickCancelButton();

  void layoutSubviews() override;

 private:
  struct FieldDelegate;
  std::weak_ptr<SearchBarDelegate> delegate_, observer_;
  std::shared_ptr<TextField> field_;
  std::shared_ptr<Button> cancel_;
  std::shared_ptr<FieldDelegate> fieldDelegate_;
  gfx::ImageRef background_;
  bool showsCancel_ = false;
};

using SearchBarRef = std::shared_ptr<SearchBar>;

}  // namespace ui
