#pragma once
// The one way into the report screen, for every screen that offers a report; the screen itself is
// reached through the scene table, so no screen includes another.

#include <string>

#include "platform/ui/ViewController.h"

namespace velmor {

// The way into the report screen from every screen: signed out, "Login" is pushed (false comes
// back); otherwise "complaint" is pushed on `screen`'s stack with the kind and ids set.
bool openComplaint(ui::ViewController& screen, const std::string& type, const std::string& video_id,
                   const std::string& comment_id = "");

}  // namespace velmor
