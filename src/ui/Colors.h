#pragma once
// The app's colours that many screens share.

#include "platform/graphics/Geometry.h"

namespace velmor {

// The accent: buttons, selected tabs, the title bar.
inline const gfx::Color kAccent = gfx::Color::rgb(244, 186, 11);

}  // namespace velmor
