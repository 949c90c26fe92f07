/*
 * Sets VideoListViewController up for the signed-in user's own videos: cards with pull-down
 * refresh, delete and Weibo share counting. Pages ask queryMyVideo with the current user as both
 * viewer and owner, and every card's author_id is that user.
 */
#include "src/mine/MyVideoViewController.h"

#include "src/net/Session.h"

namespace velmor {

namespace {
VideoListViewController::Style myVideoStyle() {
  VideoListViewController::Style s;
  s.rows = VideoListViewController::Rows::Cards;
  s.pullDown = true;
  s.deletable = true;
  // A Weibo share of one's own video is counted too.
  s.share.recordWeibo = true;
  return s;
}
}  // namespace

MyVideoViewController::MyVideoViewController() : VideoListViewController(myVideoStyle()) {
  setTitle("我的视频");
}

api::Call MyVideoViewController::pageCall(long page) const {
  const std::string me = currentUserId();
  return api::queryMyVideo(me, me, page);
}

void MyVideoViewController::preparePage(std::vector<PraiseModel>& items) const {
  const std::string me = currentUserId();
  for (auto& v : items) v.author_id = me;
}

}  // namespace velmor
