#pragma once
// The parts the two video cells (the video row and my videos' card) build alike: the white card on
// the grey row, the named buttons, the grey counts, the like state and the tappable description.

#include <memory>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/TableView.h"
#include "src/model/Models.h"
#include "src/richtext/CTTextDisplayView.h"

namespace velmor::videoCell {

// The grey of the counts and secondary texts.
inline const gfx::Color kGrey = gfx::Color::rgb(98, 98, 98);

double screenWidth();

// Greys the row and returns the white card its content sits on (not yet added).
std::shared_ptr<ui::View> makeCard(ui::TableViewCell& cell);
// A button that tests and the reachability check find by `name`.
std::shared_ptr<ui::Button> makeButton(const char* name);
// A one-line grey label of `size` points.
std::shared_ptr<ui::Label> greyLabel(int size);
// The like button's picture and the like count, in the accent once the user liked the video.
void showLike(ui::Button& button, ui::Label& count, const PraiseModel& v);
// The description of `v` as rich text at `frame` in the cell's content, replacing the one a reused
// cell still holds; its spans report to the cell when it is their delegate.
std::shared_ptr<CTTextDisplayView> replaceDescription(ui::TableViewCell& cell, const gfx::Rect& frame,
                                                      const std::string& text);

}  // namespace velmor::videoCell
