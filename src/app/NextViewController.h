#pragma once
// A sample page of a paging container: a label with the page's index over a random colour.

#include <cstdint>
#include <memory>
#include <random>

#include "platform/ui/Control.h"
#include "platform/ui/ViewController.h"

namespace velmor {

class NextViewController : public ui::ViewController {
 public:
  void viewDidLoad() override;
  // Made on first use.
  const std::shared_ptr<ui::Label>& contentLabel();
  void rootLoadData(long index);
  // The colours come from this source; tests seed it.
  void seedRandom(uint32_t seed) { random_.seed(seed); }

 private:
  std::shared_ptr<ui::Label> contentLabel_;
  std::mt19937 random_{std::random_device{}()};
};

}  // namespace velmor
