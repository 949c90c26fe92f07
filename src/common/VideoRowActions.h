#pragma once
// The actions of a video row, written once for every screen that lists videos: like and unlike,
// follow and unfollow, the author's page and the share button.
//
// Row buttons carry their action and their item in one tag, i being the item's index in its list:
//   like i, author avatar i + 10000, share i + 100000, follow i + 1000000.
//
// A host is a screen (or a part of one, such as the home screen's find and follow feeds) that shows
// one or more lists of `PraiseModel` items under list numbers of its own choosing. It lends:
//   screen        the controller whose view shows the toasts and whose stack takes "Login" and
//                 "FriendPage" (held weakly; replies for a gone screen are dropped);
//   items         a list as it stands now (nullptr for an unknown list number). It is read again when
//                 a reply arrives, so a list reloaded or shortened meanwhile is what the reply changes;
//   repaintRow    redraws the row showing item `index` of a list after its flags or counts changed;
//                 a row off screen needs nothing (its next cell is filled from the item);
//   rowsOfVideo,  optional: the indexes of a list that show a video / an author. By default a video
//   rowsOfAuthor  is found by `video_id` text and an author by `author_id` as an integer;
//   isDrawerOpen, optional: with the drawer open the share and follow buttons only close it;
//   hideDrawer
//   share         optional: the share button of an item (the host opens its VideoShare panel);
//   needsLogin    whether like and follow test the login first (on by default; off for the personal
//                 pages and the search result pages, where the stored user id or "" goes out).
//
//   VideoRowActions::Host host;
//   host.screen = self;
//   host.items = [weak](int list) { ... return &s->videoArr; };
//   host.repaintRow = [weak](int list, size_t i) { ...cell->refreshActions(item)... };
//   actions = VideoRowActions::create(std::move(host));
//   button->addTarget(..., [actions](ui::Control& b) { actions->rowButton(kList, b.tag()); });
//
// Hosts whose buttons carry their own actions (cards, the video page) call like(), follow(),
// openAuthor() or share() directly, or the cores below for an item that is no list entry.
//
// Like and follow need a signed-in user: signed out, "Login" is pushed and nothing is sent (unless the
// host says otherwise). Only one
// like request per video and one follow request per user is under way at a time; a tap meanwhile
// sends nothing. A like reply marks the video's rows liked or not and steps `like_nums` by one from
// the item itself (only when the flag changes, so an item the server already reloaded as liked is
// not counted twice); a follow reply marks every row of the author in the tapped list. A refused,
// unreadable or missing reply shows its toast and leaves the items as they are.

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/ViewController.h"
#include "src/model/Models.h"

namespace velmor {

// The login test of every action that needs a user: true when someone is signed in; otherwise the
// "Login" scene is pushed on `screen`'s stack and false comes back.
bool loginTest(ui::ViewController& screen);

namespace detail {
// Keys (video or user ids) with a request under way; shared with the replies, which may outlive
// the core.
using InFlight = std::shared_ptr<std::set<std::string>>;
}  // namespace detail

// Liking and unliking one video: the request, its reply and the "like" event.
class LikeCore {
 public:
  explicit LikeCore(std::weak_ptr<ui::ViewController> screen) : screen_(std::move(screen)) {}

  // like: addVideoPraise {user_id, video_id, by_user_id = author_id}; unlike: delVideoPraise
  // {user_id, video_id}, user_id being the stored one. False, and nothing sent, while a request for
  // this video is under way. On success a like sends the event "like", then `done(liked)` runs.
  bool send(const std::string& video_id, const std::string& author_id, bool like,
            std::function<void(bool liked)> done);
  bool inFlight(const std::string& video_id) const { return inFlight_->count(video_id) > 0; }

 private:
  std::weak_ptr<ui::ViewController> screen_;
  detail::InFlight inFlight_ = std::make_shared<std::set<std::string>>();
};

// Following and unfollowing one user, at once (no confirmation): the request, its reply and the
// "focus" event. The follow toggles of the user lists are built on it too.
class FollowCore {
 public:
  explicit FollowCore(std::weak_ptr<ui::ViewController> screen) : screen_(std::move(screen)) {}

  // follow: addConcern, else deleteConcern, with {user_id = the stored one, guest_id = user}. False,
  // and nothing sent, while a request for this user is under way. On success a follow sends the
  // event "focus", then `done(followed)` runs.
  bool send(const std::string& user, bool follow, std::function<void(bool followed)> done);
  bool inFlight(const std::string& user) const { return inFlight_->count(user) > 0; }

 private:
  std::weak_ptr<ui::ViewController> screen_;
  detail::InFlight inFlight_ = std::make_shared<std::set<std::string>>();
};

class VideoRowActions : public std::enable_shared_from_this<VideoRowActions> {
 public:
  enum class Action { Like, Author, Share, Follow };
  static constexpr long kAuthorTagBase = 10000;
  static constexpr long kShareTagBase = 100000;
  static constexpr long kFollowTagBase = 1000000;

  // The action and the item index a tag carries (a negative tag: like of index < 0, which no list has).
  static Action actionOfTag(long tag);
  static long indexOfTag(long tag);
  static long tagFor(Action action, long index);

  struct Host {
    std::weak_ptr<ui::ViewController> screen;
    std::function<std::vector<PraiseModel>*(int list)> items;
    std::function<void(int list, size_t index)> repaintRow;
    std::function<std::vector<size_t>(int list, const std::string& video_id)> rowsOfVideo;
    std::function<std::vector<size_t>(int list, const std::string& author_id)> rowsOfAuthor;
    std::function<bool()> isDrawerOpen;
    std::function<void()> hideDrawer;
    std::function<void(int list, const PraiseModel& item)> share;
    bool needsLogin = true;
  };

  static std::shared_ptr<VideoRowActions> create(Host host);

  // A row button of `list`, dispatched by its tag: share (drawer test, then the host's share), follow
  // (drawer test, login test, follow or unfollow), author (the author's page), like (login test, like
  // or unlike). An index past the list does nothing.
  void rowButton(int list, long tag);

  // The actions one by one, for item `index` of `list` as the list stands now.
  void like(int list, long index);
  void follow(int list, long index);
  void openAuthor(int list, long index);
  void share(int list, long index);

  LikeCore& likes() { return likes_; }
  FollowCore& follows() { return follows_; }

  struct Token {};
  VideoRowActions(Token, Host host);

 private:
  const PraiseModel* itemAt(int list, long index) const;
  std::vector<size_t> rowsOfVideo(int list, const std::string& video_id) const;
  std::vector<size_t> rowsOfAuthor(int list, const std::string& author_id) const;
  bool closedDrawer();
  void likeApplied(int list, const std::string& video_id, bool liked);
  void followApplied(int list, const std::string& author_id, bool followed);

  Host host_;
  LikeCore likes_;
  FollowCore follows_;
};

}  // namespace velmor
