#pragma once
// My liked videos: the videos the signed-in user liked, a page at a time, in the common video row
// with like, follow, the author's page, share, comment and inline playback.

#include "src/mine/VideoListViewController.h"

namespace velmor {

class PraiseViewController : public VideoListViewController {
 public:
  PraiseViewController();

 protected:
  api::Call pageCall(long page) const override;
};

}  // namespace velmor
