/*
 * Implements the follow toggle. tap checks the screen, the index and any request already under
 * way, then either follows at once or stores the user as pending and shows a confirmation alert.
 * The alert's answer takes the pending user and unfollows on button 1. send hands the request to
 * FollowCore and routes the reply through a weak pointer. applied then writes the copy's flag onto
 * every item of that user, repaints those rows, and shows the follow toast when one is set.
 */
#include "src/common/FollowToggle.h"

#include "platform/base/Value.h"
#include "platform/ui/Window.h"
#include "src/ui/Colors.h"
#include "src/ui/HUD.h"

namespace velmor {

namespace {

// Ids that read as the same nonzero integer match even when their text differs; ids that both read
// as 0 match only when their text is equal.
bool sameUser(const std::string& a, const std::string& b) {
  if (a == b) return true;
  const auto ia = base::integerValueOfText(a);
  return ia != 0 && ia == base::integerValueOfText(b);
}
}  // namespace

bool FollowToggle::Copy::isFollowed(const std::string& flag) const {
  return base::integerValueOfText(flag) == 1;
}

FollowToggle::Copy FollowToggle::careCopy() {
  return Copy{};
}
// The only copy with a toast after a follow.
FollowToggle::Copy FollowToggle::fansCopy() {
  Copy c;
  c.followToast = "已关注";
  return c;
}
FollowToggle::Copy FollowToggle::friendCareCopy() {
  return Copy{};
}
FollowToggle::Copy FollowToggle::findFriendCopy() {
  return Copy{};
}

std::shared_ptr<FollowToggle> FollowToggle::create(Host host, Copy copy) {
  return std::make_shared<FollowToggle>(Token{}, std::move(host), std::move(copy));
}

FollowToggle::FollowToggle(Token, Host host, Copy copy)
    : host_(std::move(host)), copy_(std::move(copy)), core_(host_.screen) {}

void FollowToggle::tap(long index) {
  auto screen = host_.screen.lock();
  // A screen that is gone, a negative index, a missing count or an index at or past the count all
  // return without effect.
  if (!screen || index < 0 || !host_.count || static_cast<size_t>(index) >= host_.count()) return;
  const auto i = static_cast<size_t>(index);
  const std::string user = host_.userAt(i);
  if (user.empty() || core_.inFlight(user)) return;
  if (!copy_.isFollowed(host_.flagAt(i))) {
    send(user, true);
    return;
  }
  pending_ = user;
  // Every view made from now on, the alert's buttons included, takes the theme tint.
  ui::Application::shared().tintColor = kAccent;
  // The alert's delegate is weak_from_this, so the toggle must be owned by a shared_ptr, which
  // create ensures.
  auto alert = std::make_shared<ui::AlertView>(kConfirmTitle, "", weak_from_this(), "取消",
                                               std::vector<std::string>{"确定"});
  alert->show();
}

void FollowToggle::alertViewClickedButtonAtIndex(ui::AlertView&, int buttonIndex) {
  std::string user;
  // Swapping clears the pending user before the check, so any answer, cancel included, ends the
  // wait.
  std::swap(user, pending_);
  if (buttonIndex != 1 || user.empty()) return;
  send(user, false);
}

void FollowToggle::send(const std::string& user, bool follow) {
  std::weak_ptr<FollowToggle> weak = weak_from_this();
  // If the toggle is released before the reply arrives, the reply is dropped.
  core_.send(user, follow, [weak, user](bool followed) {
    if (auto self = weak.lock()) self->applied(user, followed);
  });
}

void FollowToggle::applied(const std::string& user, bool followed) {
  const std::string& flag = followed ? copy_.followedFlag : copy_.unfollowedFlag;
  // The count and items are read again here, since the list may have changed since the tap.
  const size_t n = host_.count ? host_.count() : 0;
  for (size_t i = 0; i < n; ++i) {
    // Every item showing this user is updated, not only the tapped one.
    if (!sameUser(host_.userAt(i), user)) continue;
    host_.setFlag(i, flag);
    if (host_.repaintRow) host_.repaintRow(i);
  }
  auto screen = host_.screen.lock();
  // The toast appears only after a follow, only when the copy has text, and only on a screen whose
  // view is loaded.
  if (followed && !copy_.followToast.empty() && screen && screen->isViewLoaded()) {
    HudToast::showError(copy_.followToast, screen->view().get());
  }
}

}  // namespace velmor
