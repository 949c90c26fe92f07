#pragma once
// My videos: the signed-in user's videos as cards, a page at a time, with like, share, comment,
// inline playback and delete (after "温馨提示" / "是否删除").

#include "src/mine/VideoListViewController.h"

namespace velmor {

class MyVideoViewController : public VideoListViewController {
 public:
  MyVideoViewController();

 protected:
  api::Call pageCall(long page) const override;
  // Every card is the user's own: a like names the user as the author.
  void preparePage(std::vector<PraiseModel>& items) const override;
};

}  // namespace velmor
