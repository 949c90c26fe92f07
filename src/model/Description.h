#pragma once
// The bound on a video's description, applied where a reply is read.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velmor {

// The most UTF-16 units of a video's description that any screen is given. The app lets nobody write
// more than 150 characters, but the server sends the description with its markup around every tag,
// mention and link (<tag type='..' value='..'>..</tag>, <a href='..'>..</a>), and another client may
// count differently: 4096 leaves room for all of that many times over, while a text of that length
// still parses and lays out in well under a millisecond. Anything longer is no description a person
// wrote, and every screen would pay for all of it.
inline constexpr size_t kMaxDescriptionUnits = 4096;

// `text` as it is when it has at most kMaxDescriptionUnits UTF-16 units; else its longest prefix that
// ends between two characters (grapheme clusters) followed by "…", kMaxDescriptionUnits units at most.
std::string boundedDescription(std::string text);

// The most bytes of a description's text in a reply's JSON that a reader needs: more than
// kMaxDescriptionUnits units even when each is written as a six-byte \u escape, so boundedDescription
// makes the same of them as of the whole text.
inline constexpr size_t kMaxDescriptionJsonBytes = 32 << 10;
static_assert(kMaxDescriptionJsonBytes >= 6 * (kMaxDescriptionUnits + 1));

// A reply's bytes with each description (`video_describe`, `video_nontag_desc`) longer than
// kMaxDescriptionJsonBytes there cut short, so that no reader copies or parses more of it than it
// shows; nullopt when none is that long. Read from these bytes, every screen shows what it would show
// from the whole reply.
std::optional<std::string> withLongDescriptionsCut(std::string_view reply);

}  // namespace velmor
