// Checks on uploaded files: JPEG and MP4 signatures, image size, client file names.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace devserver {

// Width and height of a JPEG image, or nothing when the bytes are not one.
std::optional<std::pair<int, int>> jpegSize(const std::string& bytes);
// Sides beyond this are not a picture anybody uploads as a cover or an avatar.
inline constexpr int kMaxImageSide = 8192;
// The size of a JPEG whose declared size is plausible and whose data decode without a fault;
// nothing otherwise. The header alone can claim any size.
std::optional<std::pair<int, int>> decodedJpegSize(const std::string& bytes);
// An ISO media file (MP4): a box of type "ftyp" first.
bool looksLikeMp4(const std::string& bytes);
// A client's file name is only ever checked, never used as a path: no folders, no "..", no controls.
bool safeFileName(const std::string& name);

}  // namespace devserver
