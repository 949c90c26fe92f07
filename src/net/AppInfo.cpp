#include "src/net/AppInfo.h"

#include "platform/ui/Window.h"
#include "src/net/Config.h"
#include "src/ui/HUD.h"

#ifndef VELMOR_VERSION
#error "VELMOR_VERSION is set by the build from the project's version"
#endif

namespace velmor {

std::string appVersion() {
  return VELMOR_VERSION;
}

std::string storePageURL() {
  return "https://apps.store.example/app/id" + config::appStoreId();
}

void openStorePage() {
  const std::string url = storePageURL();
  // Where nothing can open it, the address is shown so that a person can go there.
  if (!ui::Application::shared().openURL(url)) showNotice(url);
}

}  // namespace velmor
