#pragma once

#include "player.h"

#include <QString>

#include <functional>

namespace quorlin {

// Animated GIF of a player: the frames from t = 0 for `seconds`, sampled
// every kGifSampleMs, each LED pixel as `scale` x `scale` pixels, equal
// consecutive frames merged into one with the summed delay. Colours go
// through a fixed 3-3-2 palette, exact for the on/off colours of row-plane
// signs. Loops for ever. The file is replaced only once it is complete.
inline constexpr int kGifSampleMs = 40;

struct GifResult {
    bool ok = false;
    QString error;
    int frames = 0; // frames written after merging
};

GifResult WritePlayerGif(const Player& player, const QString& path, int seconds, int scale,
                         const std::function<void(int, int)>& progress = {});

// The palette index of a colour and the colour of an index.
int GifPaletteIndex(QRgb c);
QRgb GifPaletteColour(int index);

} // namespace quorlin
