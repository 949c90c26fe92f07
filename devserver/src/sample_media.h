// The sample clips, covers and avatars: made with ffmpeg into <data>/media at start when missing, and
// referred to by the sample videos and users as /media/<name>.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace devserver {

struct ClipSpec {
  int width;
  int height;
  int hue;   // degrees, gives each clip its own colours
  int tone;  // Hz of the sound track
  int seconds;
};

// Varied sizes, so that the waterfall's cards differ in height; covers share their clip's size. Long
// enough to pause, seek and turn to full size before the end view comes.
inline constexpr ClipSpec kSampleClips[] = {
    {320, 180, 0, 440, 15},   {240, 240, 60, 523, 30},  {180, 320, 120, 330, 20},
    {320, 240, 180, 392, 24}, {240, 300, 240, 587, 18}, {288, 160, 300, 494, 27},
};
inline constexpr int kSampleClipCount = static_cast<int>(std::size(kSampleClips));
inline constexpr const char* kSampleAvatarColours[] = {"0xE57373", "0x64B5F6", "0x81C784", "0xFFB74D",
                                                       "0xBA68C8", "0x4DB6AC", "0xF06292", "0x90A4AE"};
inline constexpr int kSampleAvatarCount = static_cast<int>(std::size(kSampleAvatarColours));
// Written beside the clips; clips made to another recipe (older, shorter ones) are made again.
inline constexpr const char* kSampleClipRecipe = "clips 15-30 s, 10 fps, crf 35";

// Paths under the server's address (index from 1).
inline std::string sampleClipPath(int i) {
  return "/media/clip" + std::to_string(i) + ".mp4";
}
inline std::string sampleCoverPath(int i) {
  return "/media/cover" + std::to_string(i) + ".jpg";
}
inline std::string sampleAvatarPath(int i) {
  return "/media/avatar" + std::to_string(i) + ".jpg";
}

// Makes every missing sample file in `dir` with the given ffmpeg command, a few processes at a time.
// Without ffmpeg it logs that and returns; the server then serves without media.
// With `only`, just the file of that name (e.g. "clip1.mp4").
void makeSampleMedia(const std::filesystem::path& dir, const std::string& ffmpeg,
                     const std::function<void(const std::string&)>& log, const std::string& only = "");

}  // namespace devserver
