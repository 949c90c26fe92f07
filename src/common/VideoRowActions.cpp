/*
 * Carries out a video row's actions for a host: rowButton() splits a tag into action and index,
 * then like() and follow() send through LikeCore and FollowCore, which share sendOnce. sendOnce
 * keeps an in-flight set of ids so a video or user has at most one request under way, and a
 * successful reply runs a callback that, through a weak pointer, applies the new state to the
 * matching rows of the list as it stands then and asks the host to repaint them. openAuthor() and
 * share() act at once without a request.
 */
#include "src/common/VideoRowActions.h"

#include <algorithm>

#include "platform/base/Value.h"
#include "platform/services/Analytics.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "src/common/SceneIds.h"
#include "src/net/Api.h"
#include "src/net/Reply.h"
#include "src/net/Session.h"

namespace velmor {

namespace {

// Nothing happens without a controller or a navigation stack to push it on.
void pushOnto(ui::ViewController& screen, const std::shared_ptr<ui::ViewController>& vc) {
  if (!vc) return;
  if (auto* nav = screen.navigationController()) nav->pushViewController(vc, true);
}

// Sends `call` for `key` unless a request for it is under way; the reply follows the reply pattern on
// `screen` and, on success, sends `event` (when given) and runs `done`.
bool sendOnce(const detail::InFlight& inFlight, const std::weak_ptr<ui::ViewController>& screen,
              const std::string& key, const api::Call& call, const char* event, std::function<void()> done) {
  // insert reports false for a key already present, so a second tap while a request is under way
  // sends nothing and returns false.
  if (!inFlight->insert(key).second) return false;
  // The closure holds the set itself, not the core, so the reply can clear its key even after the
  // core is gone.
  call.send([inFlight, screen, key, event, done = std::move(done)](const RequestError* error,
                                                                   const std::optional<std::string>& data) {
    // The key is freed before the screen test, so a reply for a closed screen still unblocks later
    // taps.
    inFlight->erase(key);
    auto s = screen.lock();
    if (!s) return;
    handleReply(*s, error, data, [&](const base::Json&) {
      if (event) services::Analytics::shared().track(event);
      if (done) done();
    });
  });
  return true;
}

}  // namespace

bool loginTest(ui::ViewController& screen) {
  // Signed out: the login scene is pushed when it loads and a stack takes it, and the caller is
  // told to stop.
  if (isLoggedIn()) return true;
  pushOnto(screen, ui::Storyboard(storyboard::kMine).instantiate(scene::kLogin));
  return false;
}

// ---- cores ----

bool LikeCore::send(const std::string& video_id, const std::string& author_id, bool like,
                    std::function<void(bool liked)> done) {
  const std::string user = currentUserId();
  const api::Call call =
      like ? api::addVideoPraise(user, video_id, author_id) : api::delVideoPraise(user, video_id);
  // Keyed by video id: likes of different videos run side by side, a second one for the same video
  // is refused.
  return sendOnce(inFlight_, screen_, video_id, call, like ? "like" : nullptr,
                  [done = std::move(done), like] {
                    if (done) done(like);
                  });
}

bool FollowCore::send(const std::string& user, bool follow, std::function<void(bool followed)> done) {
  const std::string me = currentUserId();
  const api::Call call = follow ? api::addConcern(me, user) : api::deleteConcern(me, user);
  return sendOnce(inFlight_, screen_, user, call, follow ? "focus" : nullptr,
                  [done = std::move(done), follow] {
                    if (done) done(follow);
                  });
}

// ---- tags ----

VideoRowActions::Action VideoRowActions::actionOfTag(long tag) {
  // Bases are tested from the largest down. Example: 100005 is at least kShareTagBase but below
  // kFollowTagBase, so it is Share of index 5; a tag below 10000, negatives too, is Like.
  if (tag >= kFollowTagBase) return Action::Follow;
  if (tag >= kShareTagBase) return Action::Share;
  if (tag >= kAuthorTagBase) return Action::Author;
  return Action::Like;
}

long VideoRowActions::indexOfTag(long tag) {
  switch (actionOfTag(tag)) {
    case Action::Follow:
      return tag - kFollowTagBase;
    case Action::Share:
      return tag - kShareTagBase;
    case Action::Author:
      return tag - kAuthorTagBase;
    case Action::Like:
      break;
  }
  return tag;
}

// tagFor undoes indexOfTag: tagFor(Action::Share, 5) gives 100005, tagFor(Action::Like, 5) gives
// 5.
long VideoRowActions::tagFor(Action action, long index) {
  switch (action) {
    case Action::Follow:
      return index + kFollowTagBase;
    case Action::Share:
      return index + kShareTagBase;
    case Action::Author:
      return index + kAuthorTagBase;
    case Action::Like:
      break;
  }
  return index;
}

// ---- the component ----

std::shared_ptr<VideoRowActions> VideoRowActions::create(Host host) {
  return std::make_shared<VideoRowActions>(Token{}, std::move(host));
}

VideoRowActions::VideoRowActions(Token, Host host)
    : host_(std::move(host)), likes_(host_.screen), follows_(host_.screen) {}

const PraiseModel* VideoRowActions::itemAt(int list, long index) const {
  auto* items = host_.items ? host_.items(list) : nullptr;
  // A missing items hook, an unknown list, a negative index or one past the end all give nullptr.
  if (!items || index < 0 || static_cast<size_t>(index) >= items->size()) return nullptr;
  return &(*items)[static_cast<size_t>(index)];
}

std::vector<size_t> VideoRowActions::rowsOfVideo(int list, const std::string& video_id) const {
  if (host_.rowsOfVideo) return host_.rowsOfVideo(list, video_id);
  std::vector<size_t> out;
  auto* items = host_.items ? host_.items(list) : nullptr;
  if (!items) return out;
  for (size_t i = 0; i < items->size(); ++i) {
    if ((*items)[i].video_id == video_id) out.push_back(i);
  }
  return out;
}

std::vector<size_t> VideoRowActions::rowsOfAuthor(int list, const std::string& author_id) const {
  if (host_.rowsOfAuthor) return host_.rowsOfAuthor(list, author_id);
  std::vector<size_t> out;
  auto* items = host_.items ? host_.items(list) : nullptr;
  if (!items) return out;
  // Author ids are compared as integers, not as text, for the tapped id and the items' alike.
  const auto id = base::integerValueOfText(author_id);
  for (size_t i = 0; i < items->size(); ++i) {
    if (base::integerValueOfText((*items)[i].author_id) == id) out.push_back(i);
  }
  return out;
}

bool VideoRowActions::closedDrawer() {
  // Without the hook, or with the drawer closed, false comes back and the button goes on to its
  // action.
  if (!host_.isDrawerOpen || !host_.isDrawerOpen()) return false;
  if (host_.hideDrawer) host_.hideDrawer();
  return true;
}

void VideoRowActions::rowButton(int list, long tag) {
  const long index = indexOfTag(tag);
  switch (actionOfTag(tag)) {
    case Action::Share:
      if (closedDrawer()) return;
      share(list, index);
      return;
    case Action::Follow:
      if (closedDrawer()) return;
      follow(list, index);
      return;
    case Action::Author:
      // Author and like taps skip the drawer test and act whether or not it is open.
      openAuthor(list, index);
      return;
    case Action::Like:
      like(list, index);
      return;
  }
}

void VideoRowActions::share(int list, long index) {
  const PraiseModel* item = itemAt(list, index);
  // The host keeps a copy: the panel shares this item whatever the list does meanwhile.
  if (item && host_.share) host_.share(list, *item);
}

void VideoRowActions::openAuthor(int list, long index) {
  auto screen = host_.screen.lock();
  const PraiseModel* item = itemAt(list, index);
  if (!screen || !item) return;
  auto page = ui::Storyboard(storyboard::kMine).instantiate(scene::kFriendPage);
  if (page) page->setValue("user_id", base::Value(item->author_id));
  pushOnto(*screen, page);
}

void VideoRowActions::like(int list, long index) {
  auto screen = host_.screen.lock();
  // A screen already gone stops the action before any login test or request.
  if (!screen || (host_.needsLogin && !loginTest(*screen))) return;
  const PraiseModel* item = itemAt(list, index);
  if (!item) return;
  const bool liked = base::integerValueOfText(item->is_like) == 1;
  // The id is copied because the item pointer may no longer be valid when the reply arrives.
  const std::string video_id = item->video_id;
  std::weak_ptr<VideoRowActions> weak = weak_from_this();
  // A false return, a like of this video already under way, is ignored: the tap does nothing.
  likes_.send(video_id, item->author_id, !liked, [weak, list, video_id](bool nowLiked) {
    if (auto self = weak.lock()) self->likeApplied(list, video_id, nowLiked);
  });
}

void VideoRowActions::follow(int list, long index) {
  auto screen = host_.screen.lock();
  if (!screen || (host_.needsLogin && !loginTest(*screen))) return;
  const PraiseModel* item = itemAt(list, index);
  if (!item) return;
  // Unlike the like flag, any nonzero is_concern counts as followed.
  const bool followed = base::integerValueOfText(item->is_concern) != 0;
  const std::string author_id = item->author_id;
  std::weak_ptr<VideoRowActions> weak = weak_from_this();
  follows_.send(author_id, !followed, [weak, list, author_id](bool nowFollowed) {
    if (auto self = weak.lock()) self->followApplied(list, author_id, nowFollowed);
  });
}

void VideoRowActions::likeApplied(int list, const std::string& video_id, bool liked) {
  auto* items = host_.items ? host_.items(list) : nullptr;
  if (!items) return;
  // The video's rows as the list stands now: a reloaded list has moved them, a shorter one may have
  // lost them.
  for (size_t i : rowsOfVideo(list, video_id)) {
    // A host's own rowsOfVideo may return indexes past the list's current end; those are skipped.
    if (i >= items->size()) continue;
    PraiseModel& v = (*items)[i];
    const bool was = base::integerValueOfText(v.is_like) == 1;
    if (was == liked) continue;  // already as the reply says (a reload brought the server's count)
    // Example: like_nums "12" liked gives "13"; unliking at "0" gives -1, clamped to "0".
    const int64_t count = base::integerValueOfText(v.like_nums) + (liked ? 1 : -1);
    v.is_like = liked ? "1" : "0";
    v.like_nums = std::to_string(std::max<int64_t>(count, 0));
    if (host_.repaintRow) host_.repaintRow(list, i);
  }
}

void VideoRowActions::followApplied(int list, const std::string& author_id, bool followed) {
  auto* items = host_.items ? host_.items(list) : nullptr;
  if (!items) return;
  for (size_t i : rowsOfAuthor(list, author_id)) {
    if (i >= items->size()) continue;
    (*items)[i].is_concern = followed ? "1" : "0";
    if (host_.repaintRow) host_.repaintRow(list, i);
  }
}

}  // namespace velmor
