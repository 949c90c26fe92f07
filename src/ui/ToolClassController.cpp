/*
 * Static helpers with no shared state: they read the clock, convert between epoch seconds and
 * local date text, measure text height, and build configured labels, buttons and resized images.
 * Each call stands alone, so they may be called in any order.
 */
#include "src/ui/ToolClassController.h"

#include <cmath>
#include <ctime>
#include <iomanip>
#include <sstream>

#include "platform/base/RunLoop.h"
#include "platform/base/Value.h"
#include "platform/graphics/CairoContext.h"
#include "platform/text/TextLayout.h"
#include "platform/text/TextMeasure.h"

namespace velmor {

int64_t ToolClassController::getnowtime() {
  // trunc cuts toward zero, so 12.9 gives 12 and -1.5 gives -1.
  return static_cast<int64_t>(std::trunc(base::RunLoop::main().now()));
}

std::string ToolClassController::theStringToTurnNSDate(const std::string& seconds, int type) {
  double v = base::doubleValueOfText(seconds);
  // Keep the value inside what the C calendar functions take; garbage reads as 1970.
  if (!std::isfinite(v) || std::fabs(v) > 1e15) v = 0;
  // floor, unlike the clock's trunc, sends -0.5 to -1, one second before 1970.
  std::time_t t = static_cast<std::time_t>(std::floor(v));
  std::tm local{};
  // A time the local calendar cannot represent gives an empty string.
  if (!localtime_r(&t, &local)) return "";
  char buf[64];
  const char* format = type == 1 ? "%Y-%m-%d %H:%M:%S" : "%m-%d";
  // Both formats fit well within 64 bytes; if one did not, strftime would return 0 and the result
  // would be empty.
  size_t n = std::strftime(buf, sizeof buf, format, &local);
  return std::string(buf, n);
}

std::string ToolClassController::theNSDateToTurnString(const std::string& date) {
  std::tm local{};
  std::istringstream in(date);
  in >> std::get_time(&local, "%Y-%m-%d %H:%M:%S");
  if (in.fail()) return "";
  // -1 lets mktime decide whether daylight saving applies, since the text carries no zone or DST
  // flag.
  local.tm_isdst = -1;
  std::time_t t = std::mktime(&local);
  char buf[64];
  // "%f" writes six decimals, so 0 becomes "0.000000".
  std::snprintf(buf, sizeof buf, "%f", static_cast<double>(t));
  return buf;
}

std::shared_ptr<ui::Label> ToolClassController::creatLabelsize(const gfx::Rect& size,
                                                               const std::string& title, int font,
                                                               int location, gfx::Color color) {
  auto label = std::make_shared<ui::Label>(size);
  label->setText(title);
  label->setFont(text::Font::systemFont(font));
  label->setTextAlignment(location == 1   ? ui::TextAlignment::Left
                          : location == 2 ? ui::TextAlignment::Center
                                          : ui::TextAlignment::Right);
  label->setTextColor(color);
  return label;
}

double ToolClassController::setTitle(const std::string& title, gfx::Size titlesize, int titlefont) {
  // Only the height is wanted: the measure that looks for line breaks only where they change it.
  return std::floor(text::boundingHeight(title, titlesize, text::Font::systemFont(titlefont)));
}

std::shared_ptr<ui::Button> ToolClassController::creatButtontype(int type, const gfx::Rect& size,
                                                                 const std::string& title, int font,
                                                                 gfx::Color color) {
  auto button = std::make_shared<ui::Button>(size);
  button->buttonType = type == 2 ? ui::ButtonType::Custom : ui::ButtonType::System;
  button->setTitle(title, ui::StateNormal);
  button->setTitleColor(color, ui::StateNormal);
  button->setFont(text::Font::systemFont(font));
  return button;
}

gfx::ImageRef ToolClassController::OriginImage(const gfx::ImageRef& image, gfx::Size size) {
  if (!image) return nullptr;
  // The canvas takes the source image's scale so the result keeps its pixel density. The image is
  // stretched to fill `size`, and its aspect ratio is not kept.
  gfx::CairoContext canvas(size.width, size.height, image->scale());
  canvas.drawImage(*image, gfx::Rect(0, 0, size.width, size.height));
  return canvas.toImage();
}

}  // namespace velmor
