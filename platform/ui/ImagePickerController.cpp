/*
 * Implements the picker screen and its process-wide sources: one library folder and one camera
 * source, set through static calls and read anew by every picker. The library is listed from the
 * folder on each call, and the grid is built from that list when the view loads. viewDidLoad
 * builds a bar with a title and a cancel button, then either the picture grid or a shutter. Each
 * choice ends in finish() or cancel(), and both set finished_, so the delegate hears from a picker
 * at most once.
 */
#include "platform/ui/ImagePickerController.h"

#include <algorithm>
#include <cctype>

#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Control.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

struct PickerState {
  std::filesystem::path libraryFolder;
  ImagePickerController::CameraSource camera;
};

// A function-local static, built on first use and shared by every picker.
PickerState& state() {
  static PickerState s;
  return s;
}

bool isPictureFile(const std::filesystem::path& p) {
  std::string ext = p.extension().string();
  // Lowercased first, so ".JPG" and ".Png" count too; the cast to unsigned char keeps tolower
  // defined for bytes above 127.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".png" || ext == ".jpg" || ext == ".jpeg";
}

// Box-filtered copy of the square (x0, y0, side) of `src`, `out` pixels a side.
gfx::ImageRef resampleSquare(const gfx::Image& src, int x0, int y0, int side, int out) {
  const auto& in = src.rgba();
  std::vector<uint8_t> px(static_cast<size_t>(out) * out * 4);
  for (int oy = 0; oy < out; ++oy) {
    // Output row oy averages source rows [sy0, sy1). For side 1000 and out 640: oy 0 takes row 0,
    // and oy 1 takes rows 1 and 2, since 2000/640 is 3. std::max keeps at least one source row, so
    // n is never zero.
    const int sy0 = y0 + static_cast<int>(static_cast<long>(oy) * side / out);
    const int sy1 = std::max(sy0 + 1, y0 + static_cast<int>(static_cast<long>(oy + 1) * side / out));
    for (int ox = 0; ox < out; ++ox) {
      const int sx0 = x0 + static_cast<int>(static_cast<long>(ox) * side / out);
      const int sx1 = std::max(sx0 + 1, x0 + static_cast<int>(static_cast<long>(ox + 1) * side / out));
      unsigned long sum[4] = {0, 0, 0, 0};
      unsigned long n = 0;
      for (int sy = sy0; sy < sy1; ++sy) {
        for (int sx = sx0; sx < sx1; ++sx) {
          // Rows are pixelWidth() pixels of 4 bytes each, so the square is read in place inside
          // the full image.
          const size_t i = (static_cast<size_t>(sy) * src.pixelWidth() + sx) * 4;
          for (int k = 0; k < 4; ++k) sum[k] += in[i + k];
          ++n;
        }
      }
      const size_t o = (static_cast<size_t>(oy) * out + ox) * 4;
      // Integer division rounds each channel's mean down.
      for (int k = 0; k < 4; ++k) px[o + k] = static_cast<uint8_t>(sum[k] / n);
    }
  }
  return std::make_shared<gfx::Image>(out, out, std::move(px));
}

}  // namespace

bool ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType type) {
  // Available whenever the installed function is non-empty, even if it would return nullptr.
  if (type == ImagePickerSourceType::Camera) return static_cast<bool>(state().camera);
  return !libraryItems().empty();
}

void ImagePickerController::setLibraryFolder(const std::filesystem::path& folder) {
  state().libraryFolder = folder;
}

std::filesystem::path ImagePickerController::libraryFolder() {
  return state().libraryFolder;
}

std::vector<std::filesystem::path> ImagePickerController::libraryItems() {
  std::vector<std::filesystem::path> out;
  const auto& folder = state().libraryFolder;
  std::error_code ec;
  // The error_code overloads turn a missing or unreadable folder into an empty list instead of an
  // exception; iteration stops at the first error and keeps what it had found.
  if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return out;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec) && isPictureFile(it->path())) out.push_back(it->path());
  }
  // Sorting comes before the cap, so the pictures kept are the first kLibraryLimit paths in order.
  std::sort(out.begin(), out.end());
  if (out.size() > kLibraryLimit) out.resize(kLibraryLimit);
  return out;
}

void ImagePickerController::setCamera(CameraSource source) {
  state().camera = std::move(source);
}

gfx::ImageRef ImagePickerController::centredSquare(const gfx::Image& image, int maxPixels) {
  const int w = image.pixelWidth(), h = image.pixelHeight();
  // An empty image, a pixel buffer shorter than w*h*4, or a non-positive limit gives nullptr.
  if (w <= 0 || h <= 0 || image.rgba().size() < static_cast<size_t>(w) * h * 4 || maxPixels <= 0)
    return nullptr;
  const int side = std::min(w, h);
  // For a 1200×800 image: side 800, x0 200, y0 0, and the output is min(800, 640) = 640 pixels a
  // side.
  return resampleSquare(image, (w - side) / 2, (h - side) / 2, side, std::min(side, maxPixels));
}

void ImagePickerController::viewDidLoad() {
  const Size screen = Application::shared().screenSize();
  view()->setBackgroundColor(Color::whiteColor());

  auto bar = std::make_shared<View>(Rect(0, 0, screen.width, 64));
  bar->setBackgroundColor(Color::white(0.97));
  view()->addSubview(bar);
  auto title = std::make_shared<Label>(Rect(80, 20, screen.width - 160, 44));
  title->setText(sourceType == ImagePickerSourceType::Camera ? "相机" : "照片");
  title->setTextAlignment(TextAlignment::Center);
  title->setFont(text::Font::boldSystemFont(17));
  bar->addSubview(title);
  auto cancelButton = std::make_shared<Button>(Rect(screen.width - 70, 20, 60, 44));
  cancelButton->setTitle("取消");
  cancelButton->setTitleColor(Color::rgb(0, 122, 255));
  cancelButton->setAccessibilityIdentifier("picker.cancel");
  // The action holds only a weak pointer, so a button inside the controller's own view does not
  // keep the controller alive.
  std::weak_ptr<ImagePickerController> weak =
      std::static_pointer_cast<ImagePickerController>(shared_from_this());
  cancelButton->addTarget(ControlEvent::TouchUpInside, [weak](Control&) {
    if (auto s = weak.lock()) s->cancel();
  });
  bar->addSubview(cancelButton);

  if (sourceType == ImagePickerSourceType::Camera) {
    buildCamera();
  } else {
    buildLibrary();
  }
}

void ImagePickerController::buildLibrary() {
  const Size screen = Application::shared().screenSize();
  items_ = libraryItems();
  constexpr int kColumns = 4;
  constexpr double kGap = 2;
  // With a screen 320 wide: (320 − 10) / 4 = 77.5. Item 5 lies in column 1, row 1, at x 2 + 79.5 =
  // 81.5 and y 64 + 2 + 79.5 = 145.5.
  const double side = (screen.width - kGap * (kColumns + 1)) / kColumns;
  std::weak_ptr<ImagePickerController> weak =
      std::static_pointer_cast<ImagePickerController>(shared_from_this());
  for (size_t i = 0; i < items_.size(); ++i) {
    const double x = kGap + (i % kColumns) * (side + kGap);
    const double y = 64 + kGap + (i / kColumns) * (side + kGap);
    auto cell = std::make_shared<Button>(Rect(x, y, side, side));
    cell->setBackgroundColor(Color::white(0.9));
    // A small square for the grid; the picture itself is decoded again when it is chosen.
    if (auto picture = gfx::loadImageFile(items_[i].string())) {
      cell->setBackgroundImage(centredSquare(*picture, 160));
    }
    // The tag is the item's index in items_ and in itemButtons_.
    cell->setTag(static_cast<int>(i));
    cell->addTarget(ControlEvent::TouchUpInside, [weak, i](Control&) {
      if (auto s = weak.lock()) s->pickItemAtIndex(i);
    });
    view()->addSubview(cell);
    itemButtons_.push_back(cell);
  }
  if (items_.empty()) {
    auto empty = std::make_shared<Label>(Rect(0, 200, screen.width, 30));
    empty->setText("无照片");
    empty->setTextAlignment(TextAlignment::Center);
    empty->setTextColor(Color::white(0.6));
    view()->addSubview(empty);
  }
}

void ImagePickerController::buildCamera() {
  const Size screen = Application::shared().screenSize();
  view()->setBackgroundColor(Color::black());
  auto shutter = std::make_shared<Button>(Rect(screen.width / 2 - 35, screen.height - 100, 70, 70));
  shutter->setBackgroundColor(Color::whiteColor());
  shutter->setCornerRadius(35);
  shutter->setClipsToBounds(true);
  shutter->setAccessibilityIdentifier("picker.shutter");
  std::weak_ptr<ImagePickerController> weak =
      std::static_pointer_cast<ImagePickerController>(shared_from_this());
  shutter->addTarget(ControlEvent::TouchUpInside, [weak](Control&) {
    if (auto s = weak.lock()) s->takePicture();
  });
  view()->addSubview(shutter);
}

bool ImagePickerController::pickItemAtIndex(size_t index) {
  if (finished_ || sourceType == ImagePickerSourceType::Camera) return false;
  // Loading the view runs buildLibrary, which fills items_, so a call made before the picker is
  // shown still finds the pictures.
  if (!isViewLoaded()) view();
  if (index >= items_.size()) return false;
  auto picture = gfx::loadImageFile(items_[index].string());
  if (!picture) return false;  // unreadable now: the person may choose another
  return finish(std::move(picture));
}

bool ImagePickerController::takePicture() {
  if (finished_ || sourceType != ImagePickerSourceType::Camera || !state().camera) return false;
  auto picture = state().camera();
  if (!picture) return false;
  return finish(std::move(picture));
}

bool ImagePickerController::finish(gfx::ImageRef original) {
  // finished_ is set before the delegate runs, so a pick or cancel made from inside the callback
  // returns false.
  finished_ = true;
  ImagePickerResult result;
  // The square is made before `original` is moved into the result; callers pass only non-null
  // pictures.
  result.editedImage = allowsEditing ? centredSquare(*original) : nullptr;
  result.originalImage = std::move(original);
  // The delegate may dismiss and drop the picker while it runs.
  auto keep = shared_from_this();
  if (auto d = delegate()) d->imagePickerControllerDidFinishPickingMediaWithInfo(*this, result);
  return true;
}

bool ImagePickerController::cancel() {
  if (finished_) return false;
  finished_ = true;
  auto keep = shared_from_this();
  auto d = delegate();
  // A delegate that answers true has dealt with the cancel itself; with no delegate, or an answer
  // of false, the picker dismisses itself.
  if (!d || !d->imagePickerControllerDidCancel(*this)) dismissViewController(true);
  return true;
}

}  // namespace ui
