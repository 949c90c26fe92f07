#include "src/mine/PraiseViewController.h"

#include "src/net/Session.h"

namespace velmor {

namespace {
VideoListViewController::Style praiseStyle() {
  VideoListViewController::Style s;
  s.rows = VideoListViewController::Rows::Feed;
  s.pullDown = true;
  // The QZone post is titled with the description as written, markup included.
  s.share.qzoneTitle = ShareCopy::Title::Describe;
  return s;
}
}  // namespace

PraiseViewController::PraiseViewController() : VideoListViewController(praiseStyle()) {
  setTitle("我喜欢的");
}

api::Call PraiseViewController::pageCall(long page) const {
  return api::queryMyPraiseVideo(currentUserId(), page);
}

}  // namespace velmor
