// The image picker: which sources exist, the library folder, the centred square of an edit, and
// the one report (finished or cancelled) of a modal pick.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/Window.h"
#include "support/Fixture.h"

namespace {

using ui::ImagePickerController;
using ui::ImagePickerSourceType;

// Three vertical bands, red | green | blue, each `band` pixels wide, `h` high.
gfx::ImageRef bands(int band, int h) {
  // Each pixel has four RGBA bytes, all starting at zero; the buffer size is computed in size_t,
  // so w * h * 4 is never formed in int.
  const int w = band * 3;
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
      // x / band is 0, 1 or 2 across the width of 3 * band, so only the red, green or blue byte is
      // set and alpha (index 3) is never touched. With band = 2, columns 0–1 are red, 2–3 green
      // and 4–5 blue.
      p[x / band] = 255;
      p[3] = 255;
    }
  }
  return std::make_shared<gfx::Image>(w, h, std::move(px));
}

// One Recorder serves every picker a test presents, so its counts and `last` build up across
// pickers. On cancel it dismisses only when answersCancel is set, and it returns that flag to the
// picker.
struct Recorder : ui::ImagePickerControllerDelegate {
  int finished = 0, cancelled = 0;
  ui::ImagePickerResult last;
  bool answersCancel = false;
  void imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController& p,
                                                          const ui::ImagePickerResult& r) override {
    ++finished;
    last = r;
    // Dismissing inside the finish callback is what puts host back on top, as checked after the
    // tap.
    p.dismissViewController(false);
  }
  bool imagePickerControllerDidCancel(ui::ImagePickerController& p) override {
    ++cancelled;
    if (answersCancel) p.dismissViewController(false);
    return answersCancel;
  }
};

class ImagePickerTest : public testsupport::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // The screen size is set before the window is built from screenBounds, so the window is
    // 375x667.
    ui::Application::shared().setScreenSize({375, 667});
    window = std::make_shared<ui::Window>(ui::Application::shared().screenBounds());
    window->setRootViewController(host);
    window->makeKeyAndVisible();
  }
  void TearDown() override {
    window.reset();
    PlatformTest::TearDown();
  }
  // The source, editing flag and delegate are all set before presenting.
  std::shared_ptr<ImagePickerController> present(ImagePickerSourceType source, bool editing) {
    auto p = std::make_shared<ImagePickerController>();
    p->sourceType = source;
    p->allowsEditing = editing;
    p->setDelegate(recorder);
    host->presentViewController(p, true);
    return p;
  }

  testsupport::TempDir library;
  std::shared_ptr<ui::ViewController> host = std::make_shared<ui::ViewController>();
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(ImagePickerTest, SourcesAreThereOnlyWithPicturesOrACamera) {
  EXPECT_FALSE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::PhotoLibrary));
  EXPECT_FALSE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera));
  // Before a library folder or a camera is set, neither source is available. A text file alone
  // does not make the library available.
  ImagePickerController::setLibraryFolder(library.path());
  std::ofstream(library.path() / "notes.txt") << "not a picture";
  EXPECT_FALSE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::PhotoLibrary));
  ASSERT_TRUE(gfx::writePngFile(*bands(2, 4), (library.path() / "b.PNG").string()));
  ASSERT_TRUE(gfx::writePngFile(*bands(2, 4), (library.path() / "a.png").string()));
  // "b.PNG" counts, so the extension check ignores case. items[0] is "a.png" even though it was
  // written second.
  EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::PhotoLibrary));
  const auto items = ImagePickerController::libraryItems();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].filename(), "a.png");
  ImagePickerController::setCamera([] { return bands(1, 1); });
  EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera));
}

TEST_F(ImagePickerTest, EditingGivesTheCentredSquareScaledDown) {
  // 300x100 with 100-wide bands: the centred 100x100 square covers x 100..199, which is exactly
  // the green band. So every green byte is 255 and every red byte is 0.
  auto square = ImagePickerController::centredSquare(*bands(100, 100));  // 300 x 100
  ASSERT_NE(square, nullptr);
  EXPECT_EQ(square->pixelWidth(), 100);
  EXPECT_EQ(square->pixelHeight(), 100);
  for (size_t i = 0; i < square->rgba().size(); i += 4) ASSERT_EQ(square->rgba()[i + 1], 255) << "green only";
  EXPECT_EQ(square->rgba()[0], 0);

  // 1200x2000 gives a centred square of side 1200, which is scaled down to kEditedMaxPixels on
  // each side.
  auto tall = ImagePickerController::centredSquare(*bands(400, 2000));  // 1200 x 2000
  ASSERT_NE(tall, nullptr);
  EXPECT_EQ(tall->pixelWidth(), ImagePickerController::kEditedMaxPixels);
  EXPECT_EQ(tall->pixelHeight(), ImagePickerController::kEditedMaxPixels);
  // A default, empty Image gives nullptr rather than a zero-size square.
  EXPECT_EQ(ImagePickerController::centredSquare(gfx::Image()), nullptr);
}

TEST_F(ImagePickerTest, PickingReportsOnceWithTheEditedImageOnlyWhenEditing) {
  ImagePickerController::setLibraryFolder(library.path());
  // 30x20 image: the original stays 30 wide, and the edited square takes the shorter side, 20.
  ASSERT_TRUE(gfx::writePngFile(*bands(10, 20), (library.path() / "a.png").string()));
  // broken.jpg is still listed as an item, which is why there are two buttons, but it cannot be
  // decoded. Sorted, a.png is index 0 and broken.jpg is index 1.
  std::ofstream(library.path() / "broken.jpg") << "not really";

  auto picker = present(ImagePickerSourceType::PhotoLibrary, true);
  EXPECT_EQ(window->topViewController(), picker.get());
  ASSERT_EQ(picker->itemButtons().size(), 2u);
  EXPECT_FALSE(picker->pickItemAtIndex(1));  // unreadable: nothing reported, the picker stays
  EXPECT_FALSE(picker->pickItemAtIndex(7));
  EXPECT_EQ(recorder->finished, 0);
  ASSERT_TRUE(touch().tap(picker->itemButtons()[0]));
  EXPECT_EQ(recorder->finished, 1);
  ASSERT_NE(recorder->last.originalImage, nullptr);
  EXPECT_EQ(recorder->last.originalImage->pixelWidth(), 30);
  ASSERT_NE(recorder->last.editedImage, nullptr);
  EXPECT_EQ(recorder->last.editedImage->pixelWidth(), 20);
  EXPECT_EQ(window->topViewController(), host.get());
  // A finished pick makes later cancels return false without calling the delegate.
  EXPECT_FALSE(picker->cancel());  // nothing more after a finish
  EXPECT_EQ(recorder->cancelled, 0);

  auto plain = present(ImagePickerSourceType::PhotoLibrary, false);
  ASSERT_TRUE(plain->pickItemAtIndex(0));
  // With allowsEditing off, the report carries no edited image.
  EXPECT_EQ(recorder->last.editedImage, nullptr);
}

TEST_F(ImagePickerTest, CancelReportsOnceAndThePickerGoesEvenWhenTheDelegateDoesNothing) {
  auto picker = present(ImagePickerSourceType::PhotoLibrary, true);
  // The delegate here returns false and does nothing, yet host is back on top, so the picker
  // dismisses itself.
  ASSERT_TRUE(picker->cancel());
  EXPECT_EQ(recorder->cancelled, 1);
  EXPECT_EQ(window->topViewController(), host.get());
  EXPECT_FALSE(picker->cancel());
  EXPECT_EQ(recorder->cancelled, 1);

  recorder->answersCancel = true;
  auto again = present(ImagePickerSourceType::PhotoLibrary, true);
  ASSERT_TRUE(again->cancel());
  EXPECT_EQ(window->topViewController(), host.get());
}

TEST_F(ImagePickerTest, TheCameraTakesAPictureWhenThereIsOne) {
  // The camera gives a 150x100 image, so the edited square is 100 on a side.
  ImagePickerController::setCamera([] { return bands(50, 100); });
  auto picker = present(ImagePickerSourceType::Camera, true);
  // A camera picker has no library items, so index 0 fails.
  EXPECT_FALSE(picker->pickItemAtIndex(0));  // no library grid on the camera
  ASSERT_TRUE(picker->takePicture());
  ASSERT_NE(recorder->last.editedImage, nullptr);
  EXPECT_EQ(recorder->last.editedImage->pixelWidth(), 100);
}

}  // namespace
