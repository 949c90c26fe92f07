// The shared view pieces: share panel, cover button, keyboard toolbar, image scaling.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/Window.h"
#include "src/ui/PhotosShentView.h"
#include "src/ui/ToolClassController.h"
#include "src/ui/coverButtonClass.h"
#include "src/ui/keyboardTools.h"
#include "support/Fixture.h"

namespace velmor {
namespace {

// Gives every test a 375 by 667 screen and a key window, so views placed with show can receive
// taps.
class PiecesTest : public testsupport::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // The screen size is set before the window is made, because the window takes its frame from
    // screenBounds when constructed.
    ui::Application::shared().setScreenSize({375, 667});
    window = std::make_shared<ui::Window>(ui::Application::shared().screenBounds());
    window->makeKeyAndVisible();
  }
  void TearDown() override {
    // The window is released before the base teardown resets the application and run loop it was
    // created under.
    window.reset();
    PlatformTest::TearDown();
  }
  // Lays `v` on the window at `frame`, where a person can touch it.
  void show(const std::shared_ptr<ui::View>& v, const gfx::Rect& frame) {
    v->setFrame(frame);
    window->addSubview(v);
  }
  std::shared_ptr<ui::Window> window;
};

// Keeps each count the panel reports, in the order the taps arrive.
struct Recorder : PhotosShentViewDelegate {
  void PhotosShentViewClickedButonCount(int count) override { counts.push_back(count); }
  std::vector<int> counts;
};

TEST_F(PiecesTest, SharePanelReportsEachButtonByItsTag) {
  auto panel = PhotosShentView::loadFromNib();
  // A freshly loaded panel waits just below the screen: y is the screen height 667 and its height
  // is 322.
  EXPECT_EQ(panel->frame(), gfx::Rect(0, 667, 375, 322));
  EXPECT_EQ(PhotosShentView::projectNoShowView(), gfx::Rect(0, 667, 375, 322));
  // The shown frame lifts it by its own height, 667 - 322 = 345, so its bottom meets the bottom of
  // the screen.
  EXPECT_EQ(PhotosShentView::projectShowView(), gfx::Rect(0, 345, 375, 322));

  auto recorder = std::make_shared<Recorder>();
  panel->delegate = recorder;
  show(panel, PhotosShentView::projectShowView());
  // Tags 1 to 8 are tapped in order, and the recorded counts must match them one for one, so each
  // button reports its own tag.
  for (int tag = 1; tag <= 8; ++tag) {
    ui::Button* b = panel->buttonWithTag(tag);
    ASSERT_NE(b, nullptr) << tag;
    EXPECT_TRUE(touch().tap(b)) << tag;
  }
  EXPECT_EQ(recorder->counts, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  // Tag 8 is the cancel button, yet it reports through the delegate like the other seven.
  EXPECT_EQ(panel->buttonWithTag(8)->currentTitle(), "取消");
  EXPECT_FALSE(panel->isHidden());  // the panel never hides itself
}

TEST_F(PiecesTest, SharePanelWithoutAListeningDelegateIgnoresTaps) {
  auto panel = PhotosShentView::loadFromNib();
  show(panel, PhotosShentView::projectShowView());
  EXPECT_TRUE(touch().tap(panel->buttonWithTag(3)));  // no delegate
  // A base delegate that does not override the callback, so the tap reaches the default
  // implementation.
  auto silent = std::make_shared<PhotosShentViewDelegate>();
  panel->delegate = silent;
  EXPECT_TRUE(touch().tap(panel->buttonWithTag(3)));  // a delegate that leaves the callback as it is
  std::weak_ptr<Recorder> watched;
  {
    // The only owning reference lives inside this block, so the weak pointer shows whether the
    // panel kept it alive.
    auto gone = std::make_shared<Recorder>();
    watched = gone;
    panel->delegate = gone;
  }
  EXPECT_TRUE(watched.expired());  // the panel does not keep its delegate alive
  EXPECT_TRUE(touch().tap(panel->buttonWithTag(3)));  // to a delegate that is gone
  EXPECT_FALSE(panel->isHidden());
  // The ignored taps leave the panel working: a listening delegate hears the next one.
  auto recorder = std::make_shared<Recorder>();
  panel->delegate = recorder;
  EXPECT_TRUE(touch().tap(panel->buttonWithTag(3)));
  EXPECT_EQ(recorder->counts, std::vector<int>{3});
}

struct Host {
  void coverAction() { ++taps; }
  int taps = 0;
};

TEST_F(PiecesTest, CoverButtonDimsAndCallsItsTarget) {
  auto host = std::make_shared<Host>();
  // The cover takes a frame, a shared owner and a member pointer; the owner is freed later to
  // check that a tap then calls nothing.
  auto cover = coverButtonClass::buttonCreateFrame(gfx::Rect(0, 0, 375, 667), host, &Host::coverAction);
  EXPECT_EQ(cover->frame(), gfx::Rect(0, 0, 375, 667));
  // Black at half alpha dims whatever the full-screen cover lies over.
  EXPECT_EQ(cover->backgroundColor(), gfx::Color::black().withAlpha(0.5));
  show(cover, cover->frame());
  EXPECT_TRUE(touch().tap(cover));
  EXPECT_EQ(host->taps, 1);
  host.reset();
  EXPECT_TRUE(touch().tap(cover));  // a gone target is not called
}

// Logs which action ran, so the order of taps can be compared.
struct Editor {
  void enterAction() { log.push_back("enter"); }
  void cancelAction() { log.push_back("cancel"); }
  std::vector<std::string> log;
};

TEST_F(PiecesTest, KeyboardToolbarHasCancelSpacesAndEnter) {
  auto editor = std::make_shared<Editor>();
  auto bar = keyboardTools::initKeyboardTollsTarger(editor, &Editor::enterAction, &Editor::cancelAction);
  // The bar spans the 375-point screen width and is 50 points high.
  EXPECT_EQ(bar->frame(), gfx::Rect(0, 0, 375, 50));
  const auto& items = bar->items();
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].button->currentTitle(), "取消");
  // Two flexible spaces between the cancel and confirm buttons push them to opposite ends of the
  // bar.
  EXPECT_TRUE(items[1].flexibleSpace);
  EXPECT_TRUE(items[2].flexibleSpace);
  EXPECT_EQ(items[3].button->currentTitle(), "确定");
  EXPECT_LT(items[0].button->frame().maxX(), items[3].button->frame().minX());
  EXPECT_LE(items[3].button->frame().maxX(), 375);
  show(bar, bar->frame());
  // Confirm is tapped before cancel, so the log order shows that each button is wired to its own
  // action.
  EXPECT_TRUE(touch().tap(items[3].button));
  EXPECT_TRUE(touch().tap(items[0].button));
  EXPECT_EQ(editor->log, (std::vector<std::string>{"enter", "cancel"}));
}

TEST_F(PiecesTest, OriginImageDrawsIntoTheNewSize) {
  // A 2 by 2 image, four bytes per pixel (16 in all) with every channel at 255.
  auto red = std::make_shared<gfx::Image>(2, 2, std::vector<uint8_t>(16, 255), 1.0);
  auto scaled = ToolClassController::OriginImage(red, {8, 4});
  ASSERT_NE(scaled, nullptr);
  EXPECT_EQ(scaled->size(), (gfx::Size{8, 4}));
  // Byte 3 is the first pixel's alpha, and it must stay 255 after scaling.
  EXPECT_EQ(scaled->rgba()[3], 255);
  // A null image gives null, not an empty image.
  EXPECT_EQ(ToolClassController::OriginImage(nullptr, {8, 4}), nullptr);
}

}  // namespace
}  // namespace velmor
