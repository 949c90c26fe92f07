#pragma once
// Class operations many screens share: the current time, date texts, text heights, and factories for
// labels and buttons. The controller itself is never shown.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Control.h"
#include "platform/ui/ViewController.h"

namespace velmor {

class ToolClassController : public ui::ViewController {
 public:
  // Whole seconds since 1970 on the main run loop's clock (the fraction cut off).
  static int64_t getnowtime();
  // `seconds` (a text read as a floating value) as a date in the device's time zone:
  // "yyyy-MM-dd HH:mm:ss" for type 1, else "MM-dd".
  static std::string theStringToTurnNSDate(const std::string& seconds, int type);
  // A "yyyy-MM-dd HH:mm:ss" local time as seconds since 1970, formatted "%f"; "" when unreadable.
  static std::string theNSDateToTurnString(const std::string& date);
  // Height of `title` wrapped into `size` at the system font of `titlefont` points, cut down to a
  // whole number.
  static double setTitle(const std::string& title, gfx::Size titlesize, int titlefont);
  // A label; `location` 1 aligns left, 2 centres, anything else aligns right.
  static std::shared_ptr<ui::Label> creatLabelsize(const gfx::Rect& size, const std::string& title, int font,
                                                   int location, gfx::Color color);
  // A button: `type` 2 makes a custom button, anything else a system button. Title and its colour are
  // set for the normal state.
  static std::shared_ptr<ui::Button> creatButtontype(int type, const gfx::Rect& size,
                                                     const std::string& title, int font, gfx::Color color);
  // `image` drawn into a new image of `size` points.
  static gfx::ImageRef OriginImage(const gfx::ImageRef& image, gfx::Size size);
};

}  // namespace velmor
