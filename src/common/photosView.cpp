/*
 * Builds a full-screen dimmed sheet with three stacked buttons at its foot, slides it over a host
 * screen, and runs an image picker on the library or the camera. presentInViewController loads the
 * sheet through PhotoViewOwner, places it one screen height down, adds it to the host view and
 * animates it into place. A button presents at most one picker at a time. When the picker finishes
 * or is cancelled, the picker is dismissed and the sheet removes itself; only a finished pick
 * reaches the host, and only if the host implements photosViewDelegate.
 */
#include "src/common/photosView.h"

#include "platform/ui/Alert.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "src/ui/SharedSelf.h"

namespace velmor {

namespace {

const gfx::Color kTextGrey = gfx::Color::rgb(98, 98, 98);

std::shared_ptr<ui::Button> sheetButton(const std::string& title, const gfx::Rect& frame) {
  auto b = std::make_shared<ui::Button>(frame);
  b->setTitle(title);
  b->setTitleColor(kTextGrey);
  b->setFont(text::Font::systemFont(16));
  b->setBackgroundColor(gfx::Color::whiteColor());
  return b;
}

}  // namespace

void PhotoViewOwner::loadNib() {
  photos = std::make_shared<photosView>();
  photos->build();
}

void photosView::build() {
  const auto screen = ui::Application::shared().screenSize();
  setFrame(gfx::Rect(0, 0, screen.width, screen.height));
  setBackgroundColor(gfx::Color::black().withAlpha(0.4));
  setAccessibilityIdentifier("photosView");

  constexpr double kRow = 50;
  // The panel holds three 50-point rows plus a 6-point gap before cancel. On a 667-point screen it
  // is 156 tall and starts at 667 - 156 = 511.
  const double top = screen.height - kRow * 3 - 6;
  auto panel = std::make_shared<ui::View>(gfx::Rect(0, top, screen.width, kRow * 3 + 6));
  panel->setBackgroundColor(gfx::Color::white(0.9));
  addSubview(panel);

  auto weak = weakSelf(this);
  // This row is half a point short, leaving a thin line of the panel's grey above the camera row.
  libraryButton_ = sheetButton("从相册选择", gfx::Rect(0, 0, screen.width, kRow - 0.5));
  libraryButton_->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
    if (auto s = weak.lock()) s->selectPhoto();
  });
  cameraButton_ = sheetButton("拍照", gfx::Rect(0, kRow, screen.width, kRow));
  cameraButton_->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
    if (auto s = weak.lock()) s->takePhoto();
  });
  cancelButton_ = sheetButton("取消", gfx::Rect(0, kRow * 2 + 6, screen.width, kRow));
  cancelButton_->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
    if (auto s = weak.lock()) s->remove();
  });
  panel->addSubview(libraryButton_);
  panel->addSubview(cameraButton_);
  panel->addSubview(cancelButton_);
}

std::shared_ptr<photosView> photosView::presentInViewController(
    const std::shared_ptr<ui::ViewController>& s) {
  if (!s) return nullptr;
  PhotoViewOwner owner;
  owner.loadNib();
  auto sheet = owner.photos;
  sheet->delegateViewController = s;
  const auto screen = ui::Application::shared().screenSize();
  // Starting one screen height down puts the whole sheet offscreen, so the animation slides it up
  // from the bottom edge.
  sheet->setFrame(gfx::Rect(0, screen.height, screen.width, screen.height));
  s->view()->addSubview(sheet);
  // A table screen's view starts under the navigation bar, so the sheet rises higher over it.
  const double y = dynamic_cast<ui::TableViewController*>(s.get()) ? kTableScreenY : 0;
  ui::View::animate(kSlideDuration, [&] { sheet->setFrame(gfx::Rect(0, y, screen.width, screen.height)); },
                    nullptr, {sheet});
  return sheet;
}

void photosView::selectPhoto() {
  presentPicker(ui::ImagePickerSourceType::PhotoLibrary);
}

void photosView::takePhoto() {
  // Without a camera the sheet stays, so the library can still be chosen.
  if (!ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerSourceType::Camera)) {
    std::make_shared<ui::AlertView>("", kNoCameraText, std::weak_ptr<ui::AlertViewDelegate>(), "OK")->show();
    return;
  }
  presentPicker(ui::ImagePickerSourceType::Camera);
}

void photosView::presentPicker(ui::ImagePickerSourceType source) {
  auto s = delegateViewController.lock();
  // Returns early while a picker this sheet presented is still alive, so repeated taps do not
  // stack pickers.
  if (!s || imagePickerController.lock()) return;
  auto picker = std::make_shared<ui::ImagePickerController>();
  picker->sourceType = source;
  picker->allowsEditing = true;
  picker->setDelegate(sharedSelf(this));
  imagePickerController = picker;
  s->presentViewController(picker, true);
}

void photosView::remove() {
  removeFromSuperview();
}

void photosView::imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                                    const ui::ImagePickerResult& result) {
  // The strong reference keeps the sheet alive through remove(), in case its superview held the
  // last reference.
  auto keep = shared_from_this();  // the sheet leaves its superview below
  const gfx::ImageRef image = result.editedImage;
  picker.dismissViewController(true);
  remove();
  if (auto s = delegateViewController.lock()) {
    // Hosts that are not a photosViewDelegate get nothing; the delegate field is not consulted.
    if (auto* host = dynamic_cast<photosViewDelegate*>(s.get())) host->photoFromImagePickerView(image);
  }
}

// Returns true after dismissing. The sheet is gone too, so another pick needs a new
// presentInViewController.
bool photosView::imagePickerControllerDidCancel(ui::ImagePickerController& picker) {
  auto keep = shared_from_this();
  picker.dismissViewController(true);
  remove();
  return true;
}

}  // namespace velmor
