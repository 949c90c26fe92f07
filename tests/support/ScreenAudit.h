#pragma once
// What a person meets on a screen, checked all at once: for the key window as it stands, every
// visible, enabled control and every row is reached by the hit test at the centre of its visible
// part (or lies under a layer over the whole window), lies inside the window and inside each of its
// parents (up to the scroll view or picker wheel it turns in), no two rows of a list overlap, and
// every label's text fits its box (a label limited to a number of lines may end in "…", as a label
// limited so is meant to). Each fault names the views concerned.

#include <string>
#include <vector>

#include "platform/ui/EventGenerator.h"

namespace testsupport {

std::vector<std::string> auditScreen(ui::EventGenerator& touch);

}  // namespace testsupport
