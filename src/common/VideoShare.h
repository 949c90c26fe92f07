#pragma once
// Sharing a video, written once for every screen that shows videos: the share panel parked below the
// screen behind its dimming cover, showing and hiding it, and its eight buttons (1 WeChat moments,
// 2 WeChat chat, 3 Weibo, 4 QZone, 5 QQ, 6 copy the video's address, 7 report, 8 close).
//
// The screens' copies differ in a few points, which a ShareCopy names; reference() is the plain
// copy, home() the home feeds'. The host makes one VideoShare when its view has loaded, keeps it, and
// calls open() from its share button with the item taken from its own list (the copy's item source):
//
//   share = VideoShare::create(self(), ShareCopy::home());
//   ... share button:  share->open(ShareItem::from(findArr[index]));
//
// open() keeps a copy of the item, so the panel shares (and reports) the video it was opened for
// even when the list is reloaded while it shows. The cover picture is fetched asynchronously by the
// image loader when a platform button is pressed; the post goes without a picture when it cannot be
// had. Copy, report and close fetch nothing.

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/services/SocialKit.h"
#include "platform/ui/Control.h"
#include "platform/ui/ViewController.h"
#include "src/model/Models.h"
#include "src/net/Api.h"
#include "src/ui/PhotosShentView.h"

namespace velmor {

// What a share reads of a video.
struct ShareItem {
  std::string video_id;
  std::string video_url;          // the video file: copied, and the link where a copy says so
  std::string video_cover;        // the picture posted with a share
  std::string video_nontag_desc;  // title, and the Weibo text
  std::string video_describe;     // the description with its markup (a QZone title in one copy)

  static ShareItem from(const PraiseModel& v);
};

// How one screen's copy of the share handling differs from the others.
struct ShareCopy {
  enum class Link { SharePage, VideoUrl };
  enum class Reveal {
    AfterMove,   // panel and cover become visible when the panel has arrived
    PanelFirst,  // the panel is visible as it moves, the cover shows when it has arrived
  };
  enum class Title { Nontag, Describe };

  // The login test comes before the panel.
  bool loginTest = false;
  Reveal reveal = Reveal::AfterMove;
  // The link of buttons 1 to 5 (index = button - 1; Weibo carries none).
  std::array<Link, 5> links{Link::SharePage, Link::SharePage, Link::SharePage, Link::SharePage,
                            Link::SharePage};
  // A share the kit reports done is recorded: "weixin" after 1 and 2, "qq" after 4 and 5.
  bool recordShares = true;
  // Weibo: the hint "暂未开启" before its post, and a record "weibo" after it.
  bool weiboHint = true;
  bool recordWeibo = false;
  Title qzoneTitle = Title::Nontag;
  // Every copy reports the video the panel was opened for, as type "1".

  Link linkOf(int button) const { return links[static_cast<size_t>(button - 1)]; }

  // The tag and user result page's copy, which the others are told against.
  static ShareCopy reference() { return {}; }
  // The home feeds: login test, panel first, the video's own address as every link, no records, no
  // Weibo hint.
  static ShareCopy home();
};

class VideoShare : public PhotosShentViewDelegate, public std::enable_shared_from_this<VideoShare> {
 public:
  static constexpr double kAnimation = 0.3;
  // The text shown before a Weibo post in the copies that have the hint.
  static constexpr const char* kWeiboHint = "暂未开启";

  // Sets the panel up on `host`'s view: the cover over the whole view, the panel above it, both
  // hidden, the panel parked below the screen.
  static std::shared_ptr<VideoShare> create(const std::shared_ptr<ui::ViewController>& host,
                                            ShareCopy copy = ShareCopy::reference());

  // The share button: the copy's login test (signed out: "Login", false), then the item is kept and
  // the panel shows.
  bool open(const ShareItem& item);

  void showPhotosview();
  void hidePhotosview();
  // The cover's action: hides the panel.
  void coverAction();
  // The panel's buttons.
  void PhotosShentViewClickedButonCount(int count) override;

  // "<share host>/velmor/video/videoAction!sharePage.action?user_id=U&&video_id=V", both ids
  // percent-encoded (the share page reads the two ampersands as they stand).
  static std::string sharePageLink(const std::string& user_id, const std::string& video_id);

  const std::shared_ptr<PhotosShentView>& photoshentView() const { return photoshentView_; }
  const std::shared_ptr<ui::Button>& coverButton() const { return coverButton_; }
  gfx::Rect projectShowView() const { return projectShowView_; }
  gfx::Rect projectNoShowView() const { return projectNoShowView_; }
  // The item the panel was opened for last.
  const std::optional<ShareItem>& item() const { return item_; }
  const ShareCopy& copy() const { return copy_; }

  struct Token {};
  VideoShare(Token, std::weak_ptr<ui::ViewController> host, ShareCopy copy);

 private:
  void setUp(ui::View& hostView);
  std::string linkFor(int button, const ShareItem& item) const;
  // Fetches the cover, then sets the platform's settings and posts.
  void post(services::SocialPlatform platform, const std::string& title, const std::string& link,
            const ShareItem& item, api::ShareType recordType);
  void completed(int code, const ShareItem& item, std::optional<api::ShareType> record);

  std::weak_ptr<ui::ViewController> host_;
  ShareCopy copy_;
  std::shared_ptr<PhotosShentView> photoshentView_;
  std::shared_ptr<ui::Button> coverButton_;
  gfx::Rect projectShowView_, projectNoShowView_;
  std::optional<ShareItem> item_;
};

}  // namespace velmor
