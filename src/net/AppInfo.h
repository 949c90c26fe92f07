#pragma once
// What the app knows of itself: its version as shown to users and the store, and its page in the
// store, which the drawer's store entry and the settings page's update offer both open.

#include <string>

namespace velmor {

// The app's own short version ("1.0.0"), the project's version fixed when the app was built.
std::string appVersion();

// The app's page in the store, for the configured store identifier.
std::string storePageURL();

// Opens the app's page in the store outside the app; shows its address when nothing can open it.
void openStorePage();

}  // namespace velmor
