#pragma once
// The image picker: a screen presented modally that lets the person choose a picture from the photo
// library or take one with the camera, and reports the result to its delegate, or that it was
// cancelled. The presenter dismisses it.
//
// On this machine the photo library is a folder of pictures (PNG or JPEG), set with setLibraryFolder;
// a desktop has no camera unless a source is installed with setCamera (tests do). With editing
// allowed the edited image is the centred square of the picture, at most kEditedMaxPixels a side.
//
//   auto picker = std::make_shared<ui::ImagePickerController>();
//   picker->sourceType = ui::ImagePickerSourceType::PhotoLibrary;
//   picker->allowsEditing = true;
//   picker->setDelegate(self);
//   presenter.presentViewController(picker, true);
//   ... picker->pickItemAtIndex(0) (a tap on the first picture) or picker->cancel()

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/ui/ViewController.h"

namespace ui {

class Button;
class ImagePickerController;

enum class ImagePickerSourceType { PhotoLibrary, Camera, SavedPhotosAlbum };

// What a finished pick hands over. editedImage is set only when editing was allowed.
struct ImagePickerResult {
  gfx::ImageRef originalImage;
  gfx::ImageRef editedImage;
  std::string mediaType = "public.image";
};

class ImagePickerControllerDelegate {
 public:
  virtual ~ImagePickerControllerDelegate() = default;
  virtual void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController&,
                                                                  const ImagePickerResult&) {}
  // Without an answer here the picker dismisses itself, as a phone's does.
  virtual bool imagePickerControllerDidCancel(ImagePickerController&) { return false; }
};

class ImagePickerController : public ViewController {
 public:
  static constexpr int kEditedMaxPixels = 640;
  // At most this many pictures of the library folder are offered (the first by file name).
  static constexpr size_t kLibraryLimit = 60;

  // Whether the source can be used on this device: the library when its folder holds a picture, the
  // camera when a camera source is installed.
  static bool isSourceTypeAvailable(ImagePickerSourceType type);

  // The folder that stands for the photo library ("" for none).
  static void setLibraryFolder(const std::filesystem::path& folder);
  static std::filesystem::path libraryFolder();
  // The picture files of the library, sorted by name, at most kLibraryLimit.
  static std::vector<std::filesystem::path> libraryItems();

  // A camera: takes a picture when the shutter is pressed (nullptr: nothing taken). Empty: no camera.
  using CameraSource = std::function<gfx::ImageRef()>;
  static void setCamera(CameraSource source);

  ImagePickerSourceType sourceType = ImagePickerSourceType::PhotoLibrary;
  bool allowsEditing = false;
  // Not owned.
  void setDelegate(std::weak_ptr<ImagePickerControllerDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<ImagePickerControllerDelegate> delegate() const { return delegate_.lock(); }

  void viewDidLoad() override;

  // The person's choices (the screen's buttons call these; tests too). Each reports once: after a
  // finish or a cancel the picker does nothing more. False when there was nothing to report.
  bool pickItemAtIndex(size_t index);
  bool takePicture();
  bool cancel();

  // The picture buttons shown (library), in the order of libraryItems.
  const std::vector<std::shared_ptr<Button>>& itemButtons() const { return itemButtons_; }

  // The centred square of `image`, scaled down to at most `maxPixels` a side.
  static gfx::ImageRef centredSquare(const gfx::Image& image, int maxPixels = kEditedMaxPixels);

 private:
  bool finish(gfx::ImageRef original);
  void buildLibrary();
  void buildCamera();

  std::weak_ptr<ImagePickerControllerDelegate> delegate_;
  std::vector<std::filesystem::path> items_;
  std::vector<std::shared_ptr<Button>> itemButtons_;
  bool finished_ = false;
};

}  // namespace ui
