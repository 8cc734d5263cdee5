/*
 * Converts between the model's colour indices and TextColorTable entries, and packs or unpacks the
 * effect and running-border flag of a ShowMode value.
 */
#include "itemstyle.h"

namespace quorlin {

QRgb TextColor(int index) {
    if (index < 0 || index >= static_cast<int>(TextColorTable.size()))
        return TextColorTable[0];
    return TextColorTable[static_cast<size_t>(index)];
}

int TextColorIndex(QRgb color, int fallback) {
    // Sets full alpha so that a colour given without alpha still matches the opaque table entries.
    const QRgb rgb = color | 0xFF000000u;
    for (size_t i = 0; i < TextColorTable.size(); ++i)
        if (TextColorTable[i] == rgb)
            return static_cast<int>(i);
    return fallback;
}

int ComposeShowMode(int effect, bool runningBorder) {
    // For example, effect 3 with the running border gives 3 + 128 = 131.
    return effect % 128 + (runningBorder ? 128 : 0);
}

int EffectOf(int ShowMode) {
    return ShowMode & 127;
}

bool RunningBorderOf(int ShowMode) {
    return (ShowMode & 128) != 0;
}

} // namespace quorlin
