/*
 * Builds and drives a share panel for a host screen. create() makes the object under shared
 * ownership and, when there is a host, setUp() places a hidden cover button and the hidden, parked
 * panel on the host's view. open() runs the optional login test, keeps a copy of the item and
 * slides the panel in; the cover or button 8 slides it out. Each animation's completion checks
 * that the panel ended at its own target, so the later request wins. Platform buttons go through
 * post(), which fetches the cover before setting the kit's title and link and posting, and
 * completed() logs the success and may record it.
 */
#include "src/common/VideoShare.h"

#include "platform/base/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/services/ImageLoader.h"
#include "platform/services/Pasteboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "src/common/OpenComplaint.h"
#include "src/common/VideoRowActions.h"
#include "src/net/Api.h"
#include "src/net/Config.h"
#include "src/net/Reply.h"
#include "src/net/Session.h"
#include "src/ui/HUD.h"
#include "src/ui/SharedSelf.h"
#include "src/ui/coverButtonClass.h"

namespace velmor {

using services::SocialPlatform;

// Aggregate initialisation assigns by position in ShareItem's declared order (id, url, cover,
// nontag description, describe), so reordering either side silently swaps values.
ShareItem ShareItem::from(const PraiseModel& v) {
  return {v.video_id, v.video_url, v.video_cover, v.video_nontag_desc, v.video_describe};
}

// Starts from the reference defaults and overrides every field except recordWeibo and qzoneTitle,
// which keep false and Nontag; fill points all five button links at the video's own address.
ShareCopy ShareCopy::home() {
  ShareCopy c;
  c.loginTest = true;
  c.reveal = Reveal::PanelFirst;
  c.links.fill(Link::VideoUrl);
  c.recordShares = false;
  c.weiboHint = false;
  return c;
}

// setUp must run after make_shared because it calls shared_from_this. A null host yields an object
// with no panel, on which open() returns false and show and hide do nothing.
std::shared_ptr<VideoShare> VideoShare::create(const std::shared_ptr<ui::ViewController>& host,
                                               ShareCopy copy) {
  auto share = std::make_shared<VideoShare>(Token{}, host, copy);
  if (host) share->setUp(*host->view());
  return share;
}

VideoShare::VideoShare(Token, std::weak_ptr<ui::ViewController> host, ShareCopy copy)
    : host_(std::move(host)), copy_(copy) {}

void VideoShare::setUp(ui::View& hostView) {
  projectNoShowView_ = PhotosShentView::projectNoShowView();
  projectShowView_ = PhotosShentView::projectShowView();
  photoshentView_ = PhotosShentView::loadFromNib();
  // The panel starts at the parked frame, so the first show animates up from there.
  photoshentView_->setFrame(projectNoShowView_);
  photoshentView_->delegate = sharedSelf(this);
  photoshentView_->setHidden(true);
  // The cover's tap holds only a weak reference, so the button, owned by the host view, does not
  // keep this object alive.
  std::weak_ptr<VideoShare> weak = shared_from_this();
  coverButton_ = coverButtonClass::buttonCreateFrame(hostView.frame(), [weak] {
    if (auto s = weak.lock()) s->coverAction();
  });
  coverButton_->setHidden(true);
  // The cover is added first, so the panel added after it sits above it.
  hostView.addSubview(coverButton_);
  hostView.addSubview(photoshentView_);
}

std::string VideoShare::sharePageLink(const std::string& user_id, const std::string& video_id) {
  return config::shareHost() +
         "/velmor/video/videoAction!sharePage.action?user_id=" + net::percentEncode(user_id) +
         "&&video_id=" + net::percentEncode(video_id);
}

// Returns false without touching item_ when the host or panel is gone or the copy's login test
// fails; otherwise the new item replaces any earlier one.
bool VideoShare::open(const ShareItem& item) {
  auto host = host_.lock();
  if (!host || !photoshentView_) return false;
  if (copy_.loginTest && !loginTest(*host)) return false;
  item_ = item;
  showPhotosview();
  return true;
}

void VideoShare::showPhotosview() {
  if (!photoshentView_) return;
  auto panel = photoshentView_;
  auto cover = coverButton_;
  // With PanelFirst the panel is visible during the slide; with AfterMove it stays hidden until
  // the completion. In both cases the cover waits for arrival.
  const bool panelFirst = copy_.reveal == ShareCopy::Reveal::PanelFirst;
  if (panelFirst) panel->setHidden(false);
  const gfx::Rect target = projectShowView_;
  ui::View::animate(
      kAnimation, [&] { panel->setFrame(target); },
      [panel, cover, target](bool) {
        // A hide that came meanwhile has the last word.
        if (panel->frame() != target) return;
        cover->setHidden(false);
        panel->setHidden(false);
      },
      {panel});
}

// The panel stays visible while it slides down; the panel and cover are hidden only if the panel
// is still at the parked frame when the animation ends.
void VideoShare::hidePhotosview() {
  if (!photoshentView_) return;
  auto panel = photoshentView_;
  auto cover = coverButton_;
  const gfx::Rect target = projectNoShowView_;
  ui::View::animate(
      kAnimation, [&] { panel->setFrame(target); },
      [panel, cover, target](bool) {
        // A show that came meanwhile has the last word.
        if (panel->frame() != target) return;
        cover->setHidden(true);
        panel->setHidden(true);
      },
      {panel});
}

void VideoShare::coverAction() {
  hidePhotosview();
}

// Only valid for buttons 1 to 5, since linkOf indexes button - 1. Under home(), button 1 gives
// item.video_url; under reference() it gives a share page link for the signed-in user.
std::string VideoShare::linkFor(int button, const ShareItem& item) const {
  if (copy_.linkOf(button) == ShareCopy::Link::VideoUrl) return item.video_url;
  return sharePageLink(currentUserId(), item.video_id);
}

// Button 8 closes even without a host or item. Other counts outside 1 to 7, a gone host, or a
// panel never opened are ignored. The item is copied, so a later open() cannot change what this
// press shares.
void VideoShare::PhotosShentViewClickedButonCount(int count) {
  if (count == 8) {
    hidePhotosview();
    return;
  }
  auto host = host_.lock();
  if (!host || !item_ || count < 1 || count > 7) return;
  const ShareItem item = *item_;
  auto& kit = services::SocialKit::shared();
  switch (count) {
    case 1:
      post(SocialPlatform::WechatTimeline, item.video_nontag_desc, linkFor(1, item), item,
           api::ShareType::weixin);
      break;
    case 2:
      post(SocialPlatform::WechatSession, item.video_nontag_desc, linkFor(2, item), item,
           api::ShareType::weixin);
      break;
    case 3: {
      // Weibo posts directly, with no picture and no link, so it skips post()'s cover fetch; its
      // record depends on recordWeibo, not recordShares.
      if (copy_.weiboHint) showErrorHint(*host, kWeiboHint);
      std::weak_ptr<VideoShare> weak = weak_from_this();
      const auto record = copy_.recordWeibo ? std::optional(api::ShareType::weibo) : std::nullopt;
      kit.postShare(SocialPlatform::Sina, item.video_nontag_desc, nullptr, host.get(),
                    [weak, item, record](const services::SocialResponse& r) {
                      if (auto s = weak.lock()) s->completed(r.responseCode, item, record);
                    });
      break;
    }
    case 4: {
      const std::string title =
          copy_.qzoneTitle == ShareCopy::Title::Describe ? item.video_describe : item.video_nontag_desc;
      post(SocialPlatform::Qzone, title, linkFor(4, item), item, api::ShareType::qq);
      break;
    }
    case 5:
      post(SocialPlatform::QQ, item.video_nontag_desc, linkFor(5, item), item, api::ShareType::qq);
      break;
    case 6:
      // Copy always uses the file address, whatever the copy's links say, and neither hides the
      // panel nor records anything.
      services::Pasteboard::general().setString(item.video_url);
      break;
    case 7: {
      // The panel is hidden before the report screen opens, and the report names the kept item's
      // id.
      hidePhotosview();
      openComplaint(*host, "1", item.video_id);
      break;
    }
  }
}

void VideoShare::post(SocialPlatform platform, const std::string& title, const std::string& link,
                      const ShareItem& item, api::ShareType recordType) {
  std::weak_ptr<VideoShare> weak = weak_from_this();
  // Whether to record is decided now from recordShares; when it is set, the platform's type passed
  // in is used.
  const auto record = copy_.recordShares ? std::optional(recordType) : std::nullopt;
  services::ImageLoader::shared().loadImage(item.video_cover, [weak, platform, title, link, item,
                                                               record](const gfx::ImageRef& image) {
    // The loader's callback may come after this object or its host has gone; only a live host lets
    // the post go on.
    auto self = weak.lock();
    auto host = self ? self->host_.lock() : nullptr;
    if (!host) return;
    // The kit keeps one setting per platform: set right before this post, so that another press
    // while a picture was loading cannot change what this one carries.
    auto& kit = services::SocialKit::shared();
    kit.setShareTitle(platform, title);
    kit.setShareURL(platform, link);
    if (platform == SocialPlatform::Qzone) kit.setQQMessageType(1);
    // The text is empty here, because the title and link travel through the kit settings made just
    // above.
    kit.postShare(platform, "", image, host.get(), [weak, item, record](const services::SocialResponse& r) {
      if (auto s = weak.lock()) s->completed(r.responseCode, item, record);
    });
  });
}

void VideoShare::completed(int code, const ShareItem& item, std::optional<api::ShareType> record) {
  // Any code other than 200 ends here, so failed or cancelled shares are neither logged nor
  // recorded.
  if (code != 200) return;
  base::logInfo("分享成功！");
  if (!record) return;
  std::weak_ptr<ui::ViewController> weakHost = host_;
  // The user id is read when the share completes, not when it began, and the reply is handled only
  // while the host lives.
  api::recordShare(currentUserId(), item.video_id, *record)
      .send([weakHost](const RequestError* error, const std::optional<std::string>& data) {
        if (auto host = weakHost.lock()) handleReply(*host, error, data, nullptr);
      });
}

}  // namespace velmor
