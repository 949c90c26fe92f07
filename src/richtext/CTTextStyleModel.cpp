/*
 * Builds the two feed description styles from one helper, feedStyle, which fills a new model with
 * the settings they share. cardStyle and rowStyle differ only in the font size and line spacing
 * they pass. Each call returns a fresh model, so a caller can change its copy without affecting
 * another's.
 */
#include "src/richtext/CTTextStyleModel.h"

namespace velmor {

namespace {
// What every feed sets alike; only the font size and the line spacing differ.
std::shared_ptr<CTTextStyleModel> feedStyle(double fontSize, double lineSpace) {
  auto s = std::make_shared<CTTextStyleModel>();
  s->font = text::Font::systemFont(fontSize);
  // Emoji placeholders get a 22-point box, smaller than the model's default of 25; tag and link
  // icons keep the default of 14.
  s->faceSize = {22, 22};
  s->tagImgSize = {14, 14};
  s->faceOffset = 6;
  s->lineSpace = lineSpace;
  s->numberOfLines = -1;
  s->highlightBackgroundRadius = 4;
  s->highlightBackgroundAdjustHeight = 3;
  s->highlightBackgroundOffset = 2.5;
  s->highlightBackgroundColor = gfx::Color::rgb(201, 229, 242);
  s->atColor = gfx::Color::rgb(202, 158, 126);
  s->subjectColor = gfx::Color::rgb(202, 158, 126);
  s->keyColor = gfx::Color::rgb(62, 104, 162);
  s->emailColor = gfx::Color::rgb(62, 104, 162);
  s->phoneColor = gfx::Color::rgb(62, 104, 162);
  s->urlColor = gfx::Color::rgb(62, 104, 162);
  s->textColor = gfx::Color::rgb(98, 98, 98);
  s->urlUnderLine = true;
  s->emailUnderLine = true;
  s->phoneUnderLine = true;
  return s;
}
}  // namespace

std::shared_ptr<CTTextStyleModel> CTTextStyleModel::cardStyle() {
  return feedStyle(13, 4);
}
std::shared_ptr<CTTextStyleModel> CTTextStyleModel::rowStyle() {
  return feedStyle(15, 1);
}

}  // namespace velmor
