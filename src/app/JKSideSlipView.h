#pragma once
// The side drawer of the home screen: it slides in from the left over 5/6 of the screen, and the last
// sixth shows a picture of the host as it was, as if the host had been pushed aside. A left swipe on
// the host, or a tap on it while the drawer is open, closes it; the delegate hears `closemine` when a
// closing has ended. The drawer refers to its host and delegate without keeping them alive.

#include <memory>

#include "platform/graphics/Image.h"
#include "platform/ui/Control.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace velmor {

class JKSideSlipViewDelegate {
 public:
  virtual ~JKSideSlipViewDelegate() = default;
  virtual void closemine() = 0;
};

class JKSideSlipView : public ui::View {
 public:
  static constexpr double kAnimationDuration = 0.3;

  // The drawer in its closed frame, with the left swipe on the host's view. The host adds it to its
  // own view.
  static std::shared_ptr<JKSideSlipView> initWithSender(const std::shared_ptr<ui::ViewController>& sender);

  // Keeps `contentView` (nullptr keeps the old one), fills the drawer with it and adds it.
  void setContentView(std::shared_ptr<ui::View> contentView);
  const std::shared_ptr<ui::View>& contentView() const { return contentView_; }
  void setDelegate(std::weak_ptr<JKSideSlipViewDelegate> delegate) { delegate_ = std::move(delegate); }

  void switchMenu();
  void show();
  void hide();
  // Opens (true) or closes (false) in an animation of 0.3 seconds; isOpen changes when it ends.
  void show(bool open);

  bool isOpen() const { return isOpen_; }
  bool pointInside(gfx::Point p) const override;
  std::shared_ptr<ui::ViewController> sender() const { return sender_.lock(); }
  const std::shared_ptr<ui::SwipeGestureRecognizer>& leftSwipe() const { return leftSwipe_; }
  // The tap on the host's view while open (nullptr when closed).
  const std::shared_ptr<ui::TapGestureRecognizer>& tap() const { return tap_; }
  const std::shared_ptr<ui::ImageView>& blurImageView() const { return blurImageView_; }

  // Width of the drawer: the screen width less a sixth.
  static double drawerWidth();

  // A picture of the view at its size (one pixel per point).
  static gfx::ImageRef imageFromView(ui::View& view);
  // A box-blurred copy; `level` from 0 to 1.
  static gfx::ImageRef blurryImage(const gfx::ImageRef& image, double level);

 private:
  void build();

  std::weak_ptr<ui::ViewController> sender_;
  std::shared_ptr<ui::View> contentView_;
  std::weak_ptr<JKSideSlipViewDelegate> delegate_;
  bool isOpen_ = false;
  std::shared_ptr<ui::SwipeGestureRecognizer> leftSwipe_;
  std::shared_ptr<ui::TapGestureRecognizer> tap_;
  std::shared_ptr<ui::ImageView> blurImageView_;
  // Only the latest show/hide applies its end state.
  uint64_t animation_ = 0;
};

}  // namespace velmor
