/*
 * Pushes the report screen onto the calling screen's navigation stack after a login check. The
 * report type and ids are handed over as key-value settings.
 */
#include "src/common/OpenComplaint.h"

#include "platform/base/Value.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "src/common/SceneIds.h"
#include "src/common/VideoRowActions.h"

namespace velmor {

bool openComplaint(ui::ViewController& screen, const std::string& type, const std::string& video_id,
                   const std::string& comment_id) {
  // Nothing is instantiated when the login test fails; false goes back to the caller.
  if (!loginTest(screen)) return false;
  auto report = ui::Storyboard(storyboard::kMain).instantiate(scene::kComplaint);
  auto* nav = screen.navigationController();
  if (!report || !nav) return false;
  // Read by the report screen as it loads, so set before the push.
  report->setValue("type", base::Value(type));
  report->setValue("video_id", base::Value(video_id));
  // An empty comment id leaves the key unset, so a video report carries no comment_id.
  if (!comment_id.empty()) report->setValue("comment_id", base::Value(comment_id));
  nav->pushViewController(report, true);
  return true;
}

}  // namespace velmor
