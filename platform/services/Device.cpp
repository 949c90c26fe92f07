/*
 * Reads the model from settings, declaring that setting once on first call, and gives "iPhone"
 * when it is empty.
 */
#include "platform/services/Device.h"

#include "platform/base/Settings.h"

namespace services {

std::string Device::model() {
  static const bool declared = [] {
    base::Settings::shared().declare({{"device_model", "VELMOR_DEVICE_MODEL", "iPhone", false}});
    return true;
  }();
  (void)declared;
  std::string m = base::Settings::shared().get("device_model");
  return m.empty() ? "iPhone" : m;
}

}  // namespace services
