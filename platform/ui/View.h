#pragma once
// The view tree: every view is an in-memory object that tests inspect and tap, and that the renderer
// draws. A view owns its subviews; its superview is a plain pointer cleared when it is removed.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"

namespace gfx {
class DrawContext;
}

namespace ui {

using gfx::AffineTransform;
using gfx::Color;
using gfx::EdgeInsets;
using gfx::Point;
using gfx::Rect;
using gfx::Size;

class GestureRecognizer;
class Window;
class ViewController;

enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Center, Top, Left };

enum class AnimationCurve { EaseInOut, EaseIn, EaseOut, Linear };

// The animatable values of a view, as drawn.
struct Presentation {
  Point center;
  Rect bounds;
  AffineTransform transform;
  double alpha = 1;
  Color backgroundColor;
};

// One animation as a compositor keeps it: where the values started, when it begins (after its delay),
// how long it runs and its curve. It runs towards the view's model values.
struct PresentationAnimation {
  Presentation from;
  unsigned keys = 0;  // which values move (Presentation's fields, in order, as bits)
  double begin = 0;
  double duration = 0;
  AnimationCurve curve = AnimationCurve::EaseInOut;
};

class AnimationTransaction;

class View : public std::enable_shared_from_this<View> {
 public:
  View();
  explicit View(const Rect& frame);
  virtual ~View();
  // How many views are alive in the process: a closed screen leaves none of its own behind (a view
  // kept by a cycle would show here).
  static long liveCount();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  template <class T = View, class... Args>
  static std::shared_ptr<T> make(Args&&... args) {
    return std::make_shared<T>(std::forward<Args>(args)...);
  }

  // Geometry. frame is derived from center, bounds and transform.
  Rect frame() const;
  void setFrame(const Rect& f);
  Rect bounds() const { return bounds_; }
  void setBounds(const Rect& b);
  Point center() const { return center_; }
  void setCenter(Point c) {
    if (transaction_) willAnimate();
    center_ = c;
  }
  AffineTransform transform() const { return transform_; }
  void setTransform(const AffineTransform& t) {
    if (transaction_) willAnimate();
    transform_ = t;
  }

  // Appearance.
  double alpha() const { return alpha_; }
  void setAlpha(double a) {
    if (transaction_) willAnimate();
    alpha_ = a;
  }
  bool isHidden() const { return hidden_; }
  void setHidden(bool h) { hidden_ = h; }
  bool userInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool e) { userInteractionEnabled_ = e; }
  Color backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(Color c) {
    if (transaction_) willAnimate();
    backgroundColor_ = c;
  }
  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double r) { cornerRadius_ = r; }
  bool clipsToBounds() const { return clipsToBounds_; }
  void setClipsToBounds(bool c) { clipsToBounds_ = c; }
  double borderWidth() const { return borderWidth_; }
  Color borderColor() const { return borderColor_; }
  void setBorder(double width, Color color) {
    borderWidth_ = width;
    borderColor_ = color;
  }
  ContentMode contentMode() const { return contentMode_; }
  void setContentMode(ContentMode m) { contentMode_ = m; }
  int tag() const { return tag_; }
  void setTag(int t) { tag_ = t; }
  // A name for tests and debugging ("titleView", "PraiseBut"...).
  const std::string& accessibilityIdentifier() const { return identifier_; }
  void setAccessibilityIdentifier(std::string id) { identifier_ = std::move(id); }

  // Hierarchy.
  View* superview() const { return superview_; }
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  void addSubview(std::shared_ptr<View> v);
  void insertSubview(std::shared_ptr<View> v, size_t index);
  void insertSubviewBelow(std::shared_ptr<View> v, const View* sibling);
  void insertSubviewAbove(std::shared_ptr<View> v, const View* sibling);
  void removeFromSuperview();
  void removeAllSubviews();
  void bringSubviewToFront(const View* v);
  void sendSubviewToBack(const View* v);
  bool isDescendantOf(const View* v) const;
  // Depth-first, self first; nullptr when none.
  View* viewWithTag(int tag);
  template <class T>
  T* viewWithTagAs(int tag) {
    return dynamic_cast<T*>(viewWithTag(tag));
  }
  // All descendants (not self) of type T, depth-first.
  template <class T>
  std::vector<T*> descendants() {
    std::vector<T*> out;
    collect<T>(out);
    return out;
  }
  // The window this view is in, if any.
  View* rootView();
  Window* window();
  // This view as a window, else nullptr (a virtual call: cheaper than a cast, and views ask for their
  // window each time they move in or out of a tree).
  virtual Window* asWindow() { return nullptr; }
  // Visible in a window: attached, and neither it nor an ancestor is hidden or fully transparent.
  bool isVisibleOnScreen();

  // Coordinates.
  Point convertToSuperview(Point p) const;
  Point convertFromSuperview(Point p) const;
  Point convertPointToView(Point p, const View* other) const;  // other == nullptr: to the root
  Point convertPointFromView(Point p, const View* other) const;
  Rect convertRectToView(const Rect& r, const View* other) const;
  virtual bool pointInside(Point p) const;
  // The deepest visible, interactive view under `p` (in this view's coordinates).
  virtual View* hitTest(Point p);

  // Layout and drawing.
  virtual void layoutSubviews() {}
  void setNeedsLayout() { needsLayout_ = true; }
  void layoutIfNeeded();
  virtual void drawRect(gfx::DrawContext&, const Rect&) {}
  // True for views that draw their own content in drawRect.
  virtual bool drawsContent() const { return false; }
  void setNeedsDisplay() { ++displayGeneration_; }
  uint64_t displayGeneration() const { return displayGeneration_; }
  virtual Size sizeThatFits(Size s) const { return bounds_.size.width > 0 ? bounds_.size : s; }
  void sizeToFit();

  // Gestures.
  void addGestureRecognizer(std::shared_ptr<GestureRecognizer> g);
  void removeGestureRecognizer(const GestureRecognizer* g);
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return gestures_; }

  // The controller whose root view this is (set by ViewController).
  ViewController* viewController() const { return controller_; }
  void setViewController(ViewController* c) { controller_ = c; }
  // The controller holding this view: the first controller whose root view this view is or lies in,
  // walking up the superviews; nullptr for a view on no controller's view.
  ViewController* enclosingViewController() const;
  // Animations in flight on this view (see animate()).
  int runningAnimations() const { return runningAnimations_; }

  // Animations set their end values at once; the completion runs when the clock passes the delay and
  // the duration, and the views touched count as animating until then. Every view whose centre,
  // bounds, transform, alpha or background colour `changes` alters also records a presentation
  // animation from the values it showed, so a renderer can draw the values in between.
  static void animate(double duration, const std::function<void()>& changes,
                      std::function<void(bool finished)> completion = nullptr,
                      std::vector<std::shared_ptr<View>> animating = {});
  static void animate(double duration, double delay, AnimationCurve curve,
                      const std::function<void()>& changes,
                      std::function<void(bool finished)> completion = nullptr,
                      std::vector<std::shared_ptr<View>> animating = {});

  // The model values (what tests and hit-testing read).
  Presentation model() const { return {center_, bounds_, transform_, alpha_, backgroundColor_}; }
  // The values drawn at `now` on the main run loop's clock: the model's, or in between while an
  // animation runs.
  Presentation presentation(double now) const;
  // Records an animation from `from` to the current model values (only the values that differ move).
  void addPresentationAnimation(const Presentation& from, double duration, double delay = 0,
                                AnimationCurve curve = AnimationCurve::EaseInOut);
  // Some view in the process still moves at `now` (a renderer redraws until none does).
  static bool anyPresentationAnimation(double now);

  // Hooks for views that need to know about tree changes.
  virtual void willMoveToSuperview(View*) {}
  virtual void didMoveToSuperview() {}
  virtual void didMoveToWindow() {}

 protected:
  template <class T>
  void collect(std::vector<T*>& out) {
    for (auto& s : subviews_) {
      if (auto* t = dynamic_cast<T*>(s.get())) out.push_back(t);
      s->collect<T>(out);
    }
  }
  void notifyMovedToWindow();

 private:
  friend class AnimationTracker;
  friend class AnimationTransaction;
  // Called by the setters of animatable values while an animation block runs.
  void willAnimate();
  static inline AnimationTransaction* transaction_ = nullptr;
  std::vector<PresentationAnimation> presentationAnimations_;
  Rect bounds_;
  Point center_;
  AffineTransform transform_;
  double alpha_ = 1.0;
  bool hidden_ = false;
  bool userInteractionEnabled_ = true;
  bool clipsToBounds_ = false;
  bool needsLayout_ = true;
  Color backgroundColor_ = Color::clear();
  double cornerRadius_ = 0;
  double borderWidth_ = 0;
  Color borderColor_ = Color::black();
  ContentMode contentMode_ = ContentMode::ScaleToFill;
  int tag_ = 0;
  std::string identifier_;
  View* superview_ = nullptr;
  std::vector<std::shared_ptr<View>> subviews_;
  std::vector<std::shared_ptr<GestureRecognizer>> gestures_;
  ViewController* controller_ = nullptr;
  uint64_t displayGeneration_ = 0;
  int runningAnimations_ = 0;
};

using ViewRef = std::shared_ptr<View>;

}  // namespace ui
