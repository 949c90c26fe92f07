/*
 * Shows another user's profile record, read-only. setValue takes `user_id` from the opener before
 * the page loads. viewDidLoad rounds the avatar and asks the server once for that user, and a
 * reply that handleReply accepts is filled in by the shared table's showReply.
 */
#include "src/profile/FriendDateTableViewController.h"

#include "platform/ui/NavigationController.h"
#include "src/net/Api.h"
#include "src/net/Reply.h"
#include "src/ui/SharedSelf.h"

namespace velmor {

void FriendDateTableViewController::setValue(const std::string& key, const base::Value& v) {
  if (key == "user_id") user_id = v.text();
  // The base class still sees every key, including `user_id`.
  ProfileDataTable::setValue(key, v);
}

void FriendDateTableViewController::viewDidLoad() {
  ProfileDataTable::viewDidLoad();
  user_avatar->setCornerRadius(25);
  user_avatar->setClipsToBounds(true);
  requestData();
}

void FriendDateTableViewController::viewWillAppear(bool animated) {
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

void FriendDateTableViewController::requestData() {
  auto s = sharedSelf(this);
  // The closure holds a shared pointer, so the page stays alive until the reply arrives even if it
  // is closed first.
  api::getUserById(user_id).send([s](const RequestError* error, const std::optional<std::string>& data) {
    handleReply(*s, error, data, [&](const base::Json& root) { s->showReply(root); });
  });
}

}  // namespace velmor
