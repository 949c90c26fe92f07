#pragma once
// The music lists shipped with the app: resources "music1" and "music2" of type "json" in the app
// bundle, each {"music": [{"resourceUrl", "name", "id"}, ...]} with a folder per track holding
// "audio.mp3" and "icon.png".

#include <filesystem>
#include <string>
#include <vector>

#include "platform/services/RecordingKit.h"

namespace velmor {

// The app bundle's root (the resources folder); tests point it elsewhere ("" restores it).
std::filesystem::path appBundlePath();
void setAppBundlePath(const std::filesystem::path& path);

// The kit's music items of the resource; a missing or unreadable list, or one without a `music`
// array, gives none, and items that are not objects are skipped.
std::vector<services::KitMusic> loadMusicList(const std::string& resource);

}  // namespace velmor
