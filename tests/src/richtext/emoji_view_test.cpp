// A glyph cell whose picture was asked for on a main run loop that has since been replaced (the
// process's one emoji keyboard outlives each test's loop) asks again once it is shown, and a cell
// shown with its picture asks nothing more.
#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "platform/ui/Window.h"
#include "src/richtext/STEmojiView.h"
#include "support/Fixture.h"

namespace {

using EmojiViewTest = testsupport::PlatformTest;

TEST_F(EmojiViewTest, ACellWhosePictureWentWithAnOldLoopAsksAgainWhenShown) {
  auto cell = std::make_shared<velmor::STEmojiView>();
  {
    // Asked on a loop that goes before the picture comes back to it.
    const auto current = base::RunLoop::mainRef();
    auto old = std::make_shared<base::RunLoop>(std::make_shared<base::ManualClock>());
    base::RunLoop::setMain(old);
    cell->setEmoji("😄");
    // Drawn and posted to the old loop, which never runs it.
    for (int i = 0; i < 20000 && velmor::STEmojiView::pendingImages() != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(velmor::STEmojiView::pendingImages(), 0u);
    base::RunLoop::setMain(current);
  }
  EXPECT_EQ(cell->image(), nullptr);

  auto window = std::make_shared<ui::Window>(ui::Application::shared().screenBounds());
  window->addSubview(cell);
  ASSERT_TRUE(loop().runUntil([] { return velmor::STEmojiView::pendingImages() == 0; }, 20));
  runUntilIdle();
  ASSERT_NE(cell->image(), nullptr);

  // Shown again with its picture: nothing is asked.
  cell->removeFromSuperview();
  window->addSubview(cell);
  EXPECT_EQ(velmor::STEmojiView::pendingImages(), 0u);
}

}  // namespace
