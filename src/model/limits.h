#pragma once

// Largest values the program accepts from files, settings and edits. They keep
// every image, frame list and sum of sizes far from the 32-bit limit and within
// the memory of an ordinary PC: one area picture is at most 8192 x 8192 pixels
// (256 MB), an item at most 10 000 sub-pages or frames.

#include <cstdint>

namespace quorlin {

// Width and height of groups, screens, pages, areas, items and clock fields.
inline constexpr int kMaxSide = 8192;
// Sub-pages of a text item or frames of an animation.
inline constexpr int kMaxFrames = 10000;
// GIF decoding work: the pixels of the frames' rectangles over one file, all
// of which are decoded. Decoding runs at about 6 million pixels a second on
// one core of a small machine under the test build's checks, several times
// that without them, so one animation costs a few seconds at most. A screen
// recording, whose frames after the first hold only what changed, stays far
// below it; 32 M pixels is 1 frame of the largest decodable extent, or 436
// whole frames of 320 x 240.
inline constexpr std::int64_t kMaxGifWork = std::int64_t{1} << 25;
// Project files larger than this are refused before they are read.
inline constexpr std::int64_t kMaxProjectFileBytes = std::int64_t{256} << 20;
// Settings and language files larger than this are taken as missing.
inline constexpr std::int64_t kMaxProfileFileBytes = std::int64_t{4} << 20;

} // namespace quorlin
