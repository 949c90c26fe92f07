#pragma once
// What every target needs once per process: a private home for folders and defaults, a main run loop
// on a manual clock, and quiet logs.

#include <filesystem>
#include <string_view>

namespace fuzzing {

// Sets the process up on first use; cheap afterwards.
void ensurePlatform();
// An empty scratch folder of the target's own, emptied at each call (set-aside files would pile up).
std::filesystem::path freshScratch(std::string_view name);
// Writes bytes to a file; aborts when it cannot (the target would test nothing).
void writeBytes(const std::filesystem::path& file, std::string_view bytes);
// Stops the process when a property the target checks does not hold, so both builds report it.
void check(bool ok, const char* what);

}  // namespace fuzzing
