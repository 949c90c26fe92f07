#pragma once
// Alerts and action sheets. show() / showInView() put the panel on top of the key window (or of the
// given view when there is no window) and record it in the Application's visibleAlerts /
// visibleActionSheets, which keep it alive while it shows; tests read them and "click" a button with
// clickButtonAtIndex, as a user's tap on that button does: the delegate (and the callback, if set)
// hear the click, the panel goes, then the delegate hears the dismissal.
//
// Button indexes: an alert numbers the cancel button 0 (when it has one), then the other buttons in
// order; an action sheet numbers the destructive button 0 (when it has one), then the other buttons,
// then the cancel button. Buttons take the app-wide tint colour at the time the panel is shown.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Control.h"

namespace ui {

class AlertView;
class ActionSheet;

class AlertViewDelegate {
 public:
  virtual ~AlertViewDelegate() = default;
  virtual void alertViewClickedButtonAtIndex(AlertView&, int /*buttonIndex*/) {}
  virtual void alertViewDidDismissWithButtonIndex(AlertView&, int /*buttonIndex*/) {}
};

class ActionSheetDelegate {
 public:
  virtual ~ActionSheetDelegate() = default;
  virtual void actionSheetClickedButtonAtIndex(ActionSheet&, int /*buttonIndex*/) {}
  virtual void actionSheetDidDismissWithButtonIndex(ActionSheet&, int /*buttonIndex*/) {}
};

// What alerts and sheets share: titled buttons by index, showing, clicking and dismissing.
class ButtonPanel : public View {
 public:
  using Callback = std::function<void(int buttonIndex)>;

  const std::string& title() const { return title_; }
  void setTitle(std::string t) { title_ = std::move(t); }
  int addButtonWithTitle(std::string title);
  int numberOfButtons() const { return static_cast<int>(buttons_.size()); }
  // "" for an index out of range.
  std::string buttonTitleAtIndex(int index) const;
  int cancelButtonIndex() const { return cancelIndex_; }
  void setCancelButtonIndex(int i) { cancelIndex_ = i; }
  // -1 when there are no other buttons.
  int firstOtherButtonIndex() const { return firstOther_; }

  // Runs after the delegate's click call (for hosts that prefer a closure to a delegate).
  Callback onButton;

  bool isVisible() const { return visible_; }
  // A user's tap on a button. False when the panel is not showing or the index is out of range.
  bool clickButtonAtIndex(int index);
  // Dismisses from code: the delegate hears only the dismissal.
  void dismissWithClickedButtonIndex(int index, bool animated);
  // The panel's buttons (for the shell and for tests that tap them).
  const std::vector<std::shared_ptr<Button>>& buttonViews() const { return buttonViews_; }

 protected:
  ButtonPanel() = default;
  // Builds the views and puts the panel on `host`, recorded on the application's list.
  void present(View* host);
  virtual void record(bool shown) = 0;
  virtual void clicked(int index) = 0;
  virtual void dismissed(int index) = 0;
  virtual void buildViews() = 0;
  std::shared_ptr<Button> makeButton(int index, bool bold, Color color);

  std::string title_;
  std::vector<std::string> buttons_;
  std::vector<std::shared_ptr<Button>> buttonViews_;
  int cancelIndex_ = -1;
  int firstOther_ = -1;
  bool visible_ = false;
};

class AlertView : public ButtonPanel {
 public:
  // An empty cancel title means no cancel button.
  AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate = {},
            std::string cancelButtonTitle = "", std::vector<std::string> otherButtonTitles = {});

  const std::string& message() const { return message_; }
  void setMessage(std::string m) { message_ = std::move(m); }
  void setDelegate(std::weak_ptr<AlertViewDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<AlertViewDelegate> delegate() const { return delegate_.lock(); }

  // Shows on the key window; recorded in Application::visibleAlerts.
  void show();
  // The alert shown last that still shows, or nullptr.
  static std::shared_ptr<AlertView> topAlert();

 protected:
  void record(bool shown) override;
  void clicked(int index) override;
  void dismissed(int index) override;
  void buildViews() override;

 private:
  std::string message_;
  std::weak_ptr<AlertViewDelegate> delegate_;
};

class ActionSheet : public ButtonPanel {
 public:
  // Empty titles mean no such button.
  ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate = {},
              std::string cancelButtonTitle = "", std::string destructiveButtonTitle = "",
              std::vector<std::string> otherButtonTitles = {});

  int destructiveButtonIndex() const { return destructiveIndex_; }
  void setDelegate(std::weak_ptr<ActionSheetDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<ActionSheetDelegate> delegate() const { return delegate_.lock(); }

  // Shows over `view`'s window (or over `view` when it is in none); recorded in
  // Application::visibleActionSheets.
  void showInView(View& view);
  static std::shared_ptr<ActionSheet> topSheet();

 protected:
  void record(bool shown) override;
  void clicked(int index) override;
  void dismissed(int index) override;
  void buildViews() override;

 private:
  std::weak_ptr<ActionSheetDelegate> delegate_;
  int destructiveIndex_ = -1;
};

}  // namespace ui
