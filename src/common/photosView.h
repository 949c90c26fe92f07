#pragma once
// The photo sheet: slides up over a screen, offers the photo library or the camera, runs the image
// picker with editing allowed and hands the edited image to the screen that presented it (when that
// screen implements photosViewDelegate). A new sheet is made for every use.
//
//   photosView::presentInViewController(self);   // self: a ui::ViewController that is a photosViewDelegate
//   ... photoFromImagePickerView(image) on self after a pick; nothing after a cancel.

#include <memory>

#include "platform/graphics/Image.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ViewController.h"

namespace velmor {

class photosViewDelegate {
 public:
  virtual ~photosViewDelegate() = default;
  // The edited image of a finished pick; nullptr when the picker's result carried none.
  virtual void photoFromImagePickerView(const gfx::ImageRef& image) = 0;
};

class photosView : public ui::View, public ui::ImagePickerControllerDelegate {
 public:
  static constexpr double kSlideDuration = 0.5;
  // Where the sheet comes to rest over a table screen (0 over any other screen).
  static constexpr double kTableScreenY = -60;
  static constexpr const char* kNoCameraText = "当前设备无相机";

  // Loads the sheet, slides it up over `s`'s view and returns it.
  static std::shared_ptr<photosView> presentInViewController(const std::shared_ptr<ui::ViewController>& s);

  // The screen that presented the sheet; it hears the picked image. Not kept.
  std::weak_ptr<ui::ViewController> delegateViewController;
  // Declared for hosts that prefer it; the sheet reports to delegateViewController.
  std::weak_ptr<photosViewDelegate> delegate;
  // The picker the sheet presented last, while it lives.
  std::weak_ptr<ui::ImagePickerController> imagePickerController;

  // The sheet's buttons: library, camera, and the one that takes the sheet away.
  void selectPhoto();
  void takePhoto();
  void remove();

  ui::Button* libraryButton() const { return libraryButton_.get(); }
  ui::Button* cameraButton() const { return cameraButton_.get(); }
  ui::Button* cancelButton() const { return cancelButton_.get(); }

  void imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                          const ui::ImagePickerResult& result) override;
  bool imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;

 private:
  friend class PhotoViewOwner;
  void build();
  void presentPicker(ui::ImagePickerSourceType source);

  std::shared_ptr<ui::Button> libraryButton_, cameraButton_, cancelButton_;
};

// The owner the sheet's layout is loaded with; the sheet is handed over through `photos`.
class PhotoViewOwner {
 public:
  std::shared_ptr<photosView> photos;
  // Loads the layout "photosView" and sets `photos`.
  void loadNib();
};

}  // namespace velmor
