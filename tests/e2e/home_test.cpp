/*
 * Launches the app and checks that the root of its key window is the home screen. Its hot feed
 * must load at least two video types and a first page no longer than the dev server's page size,
 * with every card carrying a video id and address. The type strip and the search button must also
 * be built.
 */
#include "E2eFixture.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "src/app/AppDelegate.h"
#include "src/feed/HotFeed.h"
#include "src/feed/ViewController.h"

namespace {

class HomeE2e : public e2e::E2eTest {};

TEST_F(HomeE2e, LaunchLoadsTheTypesAndTheFirstHotPage) {
  velmor::launchApp();
  auto* window = ui::Application::shared().keyWindow();
  ASSERT_NE(window, nullptr);
  auto* home = dynamic_cast<velmor::ViewController*>(window->topViewController());
  ASSERT_NE(home, nullptr) << "the home screen is the root of the main stack";
  // hotFeed is tested before its list because the feed object itself may not exist yet while the
  // wait polls.
  ASSERT_TRUE(waitFor([&] { return home->hotFeed && !home->hotFeed->collectionArr.empty(); }))
      << "the hot feed's first page never arrived";
  const auto& feed = *home->hotFeed;
  EXPECT_GE(feed.type_list.size(), 2u);
  EXPECT_LE(feed.collectionArr.size(), static_cast<size_t>(devserver::kPageSize));
  for (const auto& card : feed.collectionArr) {
    EXPECT_FALSE(card.video_id.empty());
    EXPECT_FALSE(card.video_url.empty());
  }
  // The strip of video types was built from the reply, with the search button beside it.
  ASSERT_NE(home->mainScrollView, nullptr);
  ASSERT_NE(home->search_btn, nullptr);
}

}  // namespace
