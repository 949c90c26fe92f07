#pragma once
// One help topic (scene "UsageDetail" of storyboard Mine): the topic's text, chosen by `lb_num`, in
// a white box as tall as the text.

#include <memory>

#include "platform/ui/Control.h"
#include "platform/ui/ViewController.h"

namespace velmor {

class UsageDetailViewController : public ui::ViewController {
 public:
  static constexpr double kLineSpacing = 10;

  long lb_num = 0;
  // Outlets: the text, and the box whose height `heigth_contans` sets.
  std::shared_ptr<ui::Label> content_Lb;
  std::shared_ptr<ui::View> content_view;
  double heigth_contans = 0;

  void setLb_num(long n) { lb_num = n; }
  void setValue(const std::string& key, const base::Value& v) override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void BackAction();
};

}  // namespace velmor
