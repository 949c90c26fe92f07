// Sharing a video: the copies of the share handling (the reference copy and the home feeds'), the
// share-page link, the pasteboard, the report, and the panel's movements on the manual clock.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/Settings.h"
#include "platform/base/UserDefaults.h"
#include "platform/graphics/Jpeg.h"
#include "platform/net/ScriptedTransport.h"
#include "platform/services/ImageLoader.h"
#include "platform/services/Pasteboard.h"
#include "platform/services/SocialKit.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHud.h"
#include "platform/ui/Window.h"
#include "src/app/Scenes.h"
#include "src/common/VideoShare.h"
#include "src/net/Config.h"
#include "support/Fixture.h"

namespace velmor {
namespace {

using services::SocialPlatform;

constexpr const char* kCover = "http://img.example/cover.jpg";

class ShareTest : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    config::declare();
    base::Settings::shared().set("share_host", "http://share.example:8080");
    host = std::make_shared<ui::ViewController>();
    setRoot(host);
  }
  void TearDown() override {
    share.reset();
    window.reset();
    nav.reset();
    host.reset();
    ScreenTest::TearDown();
  }

  static ShareItem item() { return {"42", "http://v/42.mp4", kCover, "无标签描述", "#话题#描述"}; }
  void make(ShareCopy copy) { share = VideoShare::create(host, copy); }
  void openAndSettle(const ShareItem& it = item()) {
    ASSERT_TRUE(share->open(it));
    advance(0.3);
  }
  bool panelShown() const { return !share->photoshentView()->isHidden(); }
  // A finger on the panel's button `tag`.
  void press(int tag) { EXPECT_TRUE(touch().tap(share->photoshentView()->buttonWithTag(tag))) << tag; }
  bool coverShown() const { return !share->coverButton()->isHidden(); }
  // Answers the cover's request (when one was made) with a picture or a failure, and waits for the post.
  // `before`: the posts made before the button was pressed (Weibo posts at once, fetching nothing).
  void answerCover(size_t before, bool ok = true) {
    auto& kit = services::SocialKit::shared();
    // The cover's request goes out once the disk cache has been looked at.
    ASSERT_TRUE(loop().runUntil(
        [&] { return server->findPending(kCover).has_value() || kit.shares().size() > before; }, 5.0));
    if (auto i = server->findPending(kCover)) {
      if (ok) {
        gfx::Image img(4, 4, std::vector<uint8_t>(64, 120));
        ASSERT_TRUE(server->respond(*i, 200, *gfx::encodeJpeg(img, 0.9)));
      } else {
        ASSERT_TRUE(server->fail(*i));
      }
    }
    ASSERT_TRUE(loop().runUntil([&] { return kit.shares().size() > before; }, 5.0));
    runUntilIdle();
  }
  std::shared_ptr<ui::ViewController> host;
  std::shared_ptr<VideoShare> share;
};

TEST_F(ShareTest, TheLinkCarriesBothIdsPercentEncodedAndJoinedByTwoAmpersands) {
  const std::string page = "http://share.example:8080/velmor/video/videoAction!sharePage.action";
  EXPECT_EQ(VideoShare::sharePageLink("7", "42"), page + "?user_id=7&&video_id=42");
  EXPECT_EQ(VideoShare::sharePageLink("", "42"), page + "?user_id=&&video_id=42");
  EXPECT_EQ(VideoShare::sharePageLink("7&x=1", "4 2#"), page + "?user_id=7%26x%3D1&&video_id=4%202%23");
}

// Per copy and button: the platform the kit posts to, its title and link, whether a picture went
// along, the QQ message type, and what is recorded.
TEST_F(ShareTest, TheCopiesTable) {
  const std::string pageLink =
      "http://share.example:8080/velmor/video/videoAction!sharePage.action"
      "?user_id=7&&video_id=42";
  struct Case {
    const char* copy;
    int button;
    SocialPlatform platform;
    std::string title, content, link;
    bool image;
    int qqType;
    const char* record;  // recordShare `type`, nullptr for none
    bool hint;
  };
  const Case cases[] = {
      {"reference", 1, SocialPlatform::WechatTimeline, "无标签描述", "", pageLink, true, 0, "weixin", false},
      {"reference", 2, SocialPlatform::WechatSession, "无标签描述", "", pageLink, true, 0, "weixin", false},
      {"reference", 3, SocialPlatform::Sina, "", "无标签描述", "", false, 0, nullptr, true},
      {"reference", 4, SocialPlatform::Qzone, "无标签描述", "", pageLink, true, 1, "qq", false},
      {"reference", 5, SocialPlatform::QQ, "无标签描述", "", pageLink, true, 0, "qq", false},
      {"home", 1, SocialPlatform::WechatTimeline, "无标签描述", "", "http://v/42.mp4", true, 0, nullptr,
       false},
      {"home", 2, SocialPlatform::WechatSession, "无标签描述", "", "http://v/42.mp4", true, 0, nullptr,
       false},
      {"home", 3, SocialPlatform::Sina, "", "无标签描述", "", false, 0, nullptr, false},
      {"home", 4, SocialPlatform::Qzone, "无标签描述", "", "http://v/42.mp4", true, 1, nullptr, false},
      {"home", 5, SocialPlatform::QQ, "无标签描述", "", "http://v/42.mp4", true, 0, nullptr, false},
  };
  signIn("7");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.copy) + " button " + std::to_string(c.button));
    services::SocialKit::reset();
    services::ImageLoader::resetShared();
    server->clear();
    make(std::string(c.copy) == "home" ? ShareCopy::home() : ShareCopy::reference());
    openAndSettle();
    press(c.button);
    EXPECT_EQ(!hints().empty() && hints().front() == "暂未开启", c.hint);
    answerCover(0);
    const auto& posted = services::SocialKit::shared().shares();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].platform, c.platform);
    EXPECT_EQ(posted[0].title, c.title);
    EXPECT_EQ(posted[0].content, c.content);
    EXPECT_EQ(posted[0].url, c.link);
    EXPECT_EQ(posted[0].hasImage, c.image);
    EXPECT_EQ(posted[0].qqMessageType, c.qqType);
    EXPECT_TRUE(panelShown()) << "a platform button leaves the panel shown";
    if (c.record) {
      ASSERT_EQ(sent("recordShare"), 1u);
      const auto& r = server->request(*server->find("recordShare"));
      EXPECT_EQ(r.method, net::Method::Get);
      EXPECT_EQ(r.field("user_id"), "7");
      EXPECT_EQ(r.field("video_id"), "42");
      EXPECT_EQ(r.field("type"), c.record);
      ASSERT_TRUE(server->respondJsonTo("recordShare", {{"status", 1}}));
    } else {
      EXPECT_EQ(sent("recordShare"), 0u);
    }
    advance(1);  // the hint goes
    share.reset();
  }
}

TEST_F(ShareTest, OnlyADoneShareIsRecordedAndTheRecordsRefusalShowsItsMessage) {
  make(ShareCopy::reference());
  openAndSettle();
  services::SocialKit::shared().nextShareResponseCode = 403;
  press(1);
  answerCover(0);
  EXPECT_EQ(sent("recordShare"), 0u);
  EXPECT_TRUE(hints().empty());

  // Signed out (the reference copy tests nothing): the record carries an empty user id.
  services::SocialKit::shared().nextShareResponseCode = 200;
  press(5);
  answerCover(1);
  ASSERT_EQ(sent("recordShare"), 1u);
  EXPECT_EQ(server->request(*server->find("recordShare")).field("user_id"), "");
  EXPECT_NE(services::SocialKit::shared().shares().back().url.find("?user_id=&&video_id=42"),
            std::string::npos);
  ASSERT_TRUE(server->respondJsonTo("recordShare", {{"status", 0}, {"msg", "视频不存在"}}));
  EXPECT_EQ(hints(), std::vector<std::string>{"视频不存在"});
}

TEST_F(ShareTest, APostGoesWithoutTheCoverWhenItCannotBeHad) {
  make(ShareCopy::reference());
  openAndSettle();
  press(2);
  answerCover(0, false);
  ASSERT_EQ(services::SocialKit::shared().shares().size(), 1u);
  EXPECT_FALSE(services::SocialKit::shared().shares()[0].hasImage);

  ShareItem noCover = item();
  noCover.video_cover = "";
  openAndSettle(noCover);
  press(5);
  answerCover(1);
  EXPECT_EQ(services::SocialKit::shared().shares().size(), 2u);
}

TEST_F(ShareTest, CopyFillsThePasteboardReportAndCloseFetchNothing) {
  signIn("7");
  make(ShareCopy::home());
  openAndSettle();
  press(6);
  EXPECT_EQ(services::Pasteboard::general().string(), "http://v/42.mp4");
  advance(1);
  EXPECT_TRUE(panelShown());
  EXPECT_EQ(share->photoshentView()->frame(), share->projectShowView());

  press(7);
  ASSERT_EQ(nav->viewControllers().size(), 2u);
  const auto& report = nav->topViewController();
  EXPECT_EQ(report->storyboardIdentifier(), "complaint");
  EXPECT_EQ(report->value("video_id").text(), "42");
  EXPECT_EQ(report->value("type").text(), "1");
  advance(0.3);
  EXPECT_FALSE(panelShown());

  nav->popViewController(false);  // back from the report screen
  openAndSettle();
  press(8);
  // Counts no button carries change nothing.
  share->PhotosShentViewClickedButonCount(9);
  share->PhotosShentViewClickedButonCount(0);
  advance(0.3);
  EXPECT_FALSE(panelShown());
  EXPECT_EQ(sent(kCover), 0u) << "no cover fetched for copy, report or close";
  EXPECT_TRUE(services::SocialKit::shared().shares().empty());
}

TEST_F(ShareTest, ThePanelSharesTheItemItWasOpenedFor) {
  make(ShareCopy::home());
  signIn("7");
  ShareItem first = item();
  openAndSettle(first);
  first.video_url = "http://v/changed.mp4";  // the host's list changes meanwhile
  press(6);
  EXPECT_EQ(services::Pasteboard::general().string(), "http://v/42.mp4");
}

TEST_F(ShareTest, TheHomeCopyTestsTheLoginFirst) {
  make(ShareCopy::home());
  EXPECT_FALSE(share->open(item()));
  ASSERT_EQ(nav->viewControllers().size(), 2u);
  EXPECT_EQ(nav->topViewController()->storyboardIdentifier(), "Login");
  advance(1);
  EXPECT_FALSE(panelShown());
  EXPECT_FALSE(share->item());
}

// Which of panel and cover show while the panel moves, per copy, on the manual clock.
TEST_F(ShareTest, RevealOrder) {
  signIn("7");
  for (const bool home : {false, true}) {
    SCOPED_TRACE(home ? "home" : "reference");
    make(home ? ShareCopy::home() : ShareCopy::reference());
    ASSERT_EQ(share->photoshentView()->frame(), share->projectNoShowView());
    ASSERT_FALSE(panelShown());
    ASSERT_FALSE(coverShown());
    // The cover lies under the panel, both above the rest of the host's view.
    const auto& subs = host->view()->subviews();
    ASSERT_GE(subs.size(), 2u);
    EXPECT_EQ(subs[subs.size() - 1], share->photoshentView());
    EXPECT_EQ(subs[subs.size() - 2], share->coverButton());

    share->open(item());
    EXPECT_EQ(share->photoshentView()->frame(), share->projectShowView()) << "model value at once";
    advance(0.29);
    EXPECT_EQ(panelShown(), home);
    EXPECT_FALSE(coverShown());
    advance(0.02);
    EXPECT_TRUE(panelShown());
    EXPECT_TRUE(coverShown());

    ASSERT_TRUE(touch().tap(share->coverButton()));
    advance(0.29);
    EXPECT_TRUE(panelShown());
    EXPECT_TRUE(coverShown());
    advance(0.02);
    EXPECT_FALSE(panelShown());
    EXPECT_FALSE(coverShown());
    EXPECT_EQ(share->photoshentView()->frame(), share->projectNoShowView());
    // Closed and opened again before the closing movement ended: it ends shown, and the reverse.
    share->open(item());
    share->hidePhotosview();
    advance(0.1);
    share->open(item());
    advance(0.5);
    EXPECT_TRUE(panelShown());
    EXPECT_TRUE(coverShown());
    share->hidePhotosview();
    advance(0.1);
    share->showPhotosview();
    advance(0.1);
    share->hidePhotosview();
    advance(0.5);
    EXPECT_FALSE(panelShown());
    EXPECT_FALSE(coverShown());
    share->photoshentView()->removeFromSuperview();
    share->coverButton()->removeFromSuperview();
  }
}

}  // namespace
}  // namespace velmor
