#pragma once
// The app's scenes: every storyboard identifier the screens open, registered once at start.

namespace velmor {

// Registers the factories of the built screens and declares the rest (they open as placeholders).
// Safe to call more than once.
void registerScenes();

}  // namespace velmor
