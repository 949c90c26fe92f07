// The video page against devserver: details load, and a comment mixing Chinese, emoji and spaces
// comes back from the comment list exactly as typed.
#include "E2eFixture.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "src/app/AppDelegate.h"
#include "src/player/PlayerViewController.h"

namespace {

class VideoPageE2e : public e2e::E2eTest {
 protected:
  void TearDown() override {
    page.reset();
    delegate.reset();
    E2eTest::TearDown();
  }
  std::shared_ptr<velmor::AppDelegate> delegate;
  std::shared_ptr<velmor::PlayerViewController> page;
};

TEST_F(VideoPageE2e, PostedCommentComesBackUnchanged) {
  base::UserDefaults::standard().setObject("1", "user_id");
  delegate = velmor::launchApp();
  auto list = call(velmor::api::findList(1, "1"));
  ASSERT_TRUE(list);
  const auto& videos = base::Value::at(*list, "video_list").json();
  ASSERT_TRUE(videos.is_array() && !videos.empty());
  const std::string id = base::Value::at(videos[0], "video_id").text();

  auto vc = ui::Storyboard("Main").instantiate("player");
  vc->setValue("url", base::Value::at(videos[0], "video_url"));
  vc->setValue("video_id", base::Value(id));
  page = std::dynamic_pointer_cast<velmor::PlayerViewController>(vc);
  ASSERT_NE(page, nullptr);
  auto* nav =
      dynamic_cast<ui::NavigationController*>(ui::Application::shared().keyWindow()->rootViewController());
  ASSERT_NE(nav, nullptr);
  nav->pushViewController(vc, false);
  ASSERT_TRUE(waitFor([&] { return !page->author_id.empty(); })) << "the details never arrived";

  const std::string text = "评论 😀 测试👍🏽 ok";
  page->updateMessage(text);
  ASSERT_TRUE(waitFor([&] {
    for (const auto& c : page->dataArr)
      if (c.content == text) return true;
    return false;
  })) << "the comment never came back";
  auto comments = call(velmor::api::queryCommentList(id, 1));
  ASSERT_TRUE(comments);
  bool found = false;
  for (const auto& c : base::Value::at(*comments, "comment_list").json())
    found = found || base::Value::at(c, "content").text() == text;
  EXPECT_TRUE(found);
}

}  // namespace
