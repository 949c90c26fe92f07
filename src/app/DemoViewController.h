#pragma once
// The sample screen of the comment input bar: a bar at the bottom that rides on the keyboard, with
// the placeholder "回复"; sending logs the text and closes the keyboard. No screen of the app opens
// it; the desktop program shows it with --input-demo.

#include <memory>
#include <string>

#include "platform/ui/ViewController.h"
#include "src/richtext/STInputBar.h"

namespace velmor {

class DemoViewController : public ui::ViewController {
 public:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  // Logs the sent text (debug level) and closes the keyboard.
  void updateMessage(const std::string& text);
  // The current time as "HH:mm:ss".
  std::string time() const;
  const std::shared_ptr<STInputBar>& inputBar() const { return inputBar_; }

 private:
  std::shared_ptr<STInputBar> inputBar_;
};

}  // namespace velmor
