#pragma once
// The follow button of every user list, written once on FollowCore: a tap on a user not followed
// follows at once; a tap on a followed user asks "是否确认取消关注" first and unfollows on "确定".
//
// The pending unfollow is kept by user id, not by row, so a list reloaded or reordered between the
// tap and the answer (or the reply) still changes the user that was tapped. On success the user's
// flag is set on every item of the host showing that user and their visible rows are repainted; a
// refused or failed reply changes nothing. One request per user is under way at a time: a tap on a
// user whose request is under way sends nothing and asks nothing.
//
// Lists differ only in their row of the copies table (Copy): the flag test, the flag values written
// after a follow and an unfollow, and a toast some lists show after a follow. Anything else a list
// shows for the new state (a label on the button) comes from repainting the row from its item.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Alert.h"
#include "platform/ui/ViewController.h"
#include "src/common/VideoRowActions.h"

namespace velmor {

class FollowToggle : public ui::AlertViewDelegate, public std::enable_shared_from_this<FollowToggle> {
 public:
  static constexpr const char* kConfirmTitle = "是否确认取消关注";

  // A list's row of the copies table.
  struct Copy {
    std::string followedFlag = "1";    // the flag written after a follow
    std::string unfollowedFlag = "0";  // and after an unfollow
    std::string followToast;           // an error-hint toast after a follow; "" for none
    // The flag test: read as an integer, 1 is followed (so 1 and "1" agree, and a missing flag is not
    // followed), as the rows draw it.
    bool isFollowed(const std::string& flag) const;
  };
  // The copies: my follows, my fans, another user's lists, the user search.
  static Copy careCopy();
  static Copy fansCopy();
  static Copy friendCareCopy();
  static Copy findFriendCopy();

  // What a list lends the toggle; the items are read again when a reply arrives.
  struct Host {
    std::weak_ptr<ui::ViewController> screen;
    std::function<size_t()> count;
    std::function<std::string(size_t index)> userAt;
    std::function<std::string(size_t index)> flagAt;
    std::function<void(size_t index, const std::string& flag)> setFlag;
    // Redraws the row of item `index` when it is on screen.
    std::function<void(size_t index)> repaintRow;
  };

  static std::shared_ptr<FollowToggle> create(Host host, Copy copy);

  // The follow button of item `index` (the button's tag - 1); an index past the list does nothing.
  void tap(long index);
  // The user an unfollow confirmation is waiting for ("" when none).
  const std::string& pendingUser() const { return pending_; }
  bool inFlight(const std::string& user) const { return core_.inFlight(user); }
  const Copy& copy() const { return copy_; }

  // The answer to the confirmation: index 1 ("确定") unfollows the pending user.
  void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

  struct Token {};
  FollowToggle(Token, Host host, Copy copy);

 private:
  void send(const std::string& user, bool follow);
  void applied(const std::string& user, bool followed);

  Host host_;
  Copy copy_;
  FollowCore core_;
  std::string pending_;
};

}  // namespace velmor
