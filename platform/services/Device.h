#pragma once
// What the app may ask about the device it runs on.

#include <string>

namespace services {

class Device {
 public:
  // The model name, as "iPhone" or "iPad". On the desktop it is the setting "device_model"
  // (variable VELMOR_DEVICE_MODEL), "iPhone" unless set.
  static std::string model();
};

}  // namespace services
