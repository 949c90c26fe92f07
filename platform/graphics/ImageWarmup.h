#pragma once
// Decoding named pictures ahead of their first frame.

namespace gfx {

// Decodes, on the calling thread, the pixels of every named picture (Image::named) asked for so far
// that are not decoded yet. The app runs it on a thread of its own once its first screens are built,
// so that their first frame finds its pictures ready; a picture the main thread asks for meanwhile is
// waited for, not decoded twice.
void decodeNamedImages();

}  // namespace gfx
