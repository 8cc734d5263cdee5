/*
 * Decodes LED data back into a picture; each row of each colour plane takes b = ceil(width / 8)
 * bytes, most significant bit leftmost, and the planes of a row follow one another. For width 10,
 * b is 2, so row 1, plane 2 of three starts at byte (3 * 1 + 2) * 2 = 10.
 */
#include "playdata.h"

#include <algorithm>
#include <array>

namespace quorlin {

QImage DecodeLedPicture(const QByteArray& data, int width, int height, int selector, int planes) {
    // Sizes beyond 8192 or below 1 give a null image instead of a huge allocation.
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192)
        return {};
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    planes = std::clamp(planes, 1, 3);
    const bool grey = selector == 3 || selector == 4;
    const qint64 b = (qint64(width) - 1) / 8 + 1;
    const qint64 plane = qint64(height) * b * planes;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    const qint64 size = data.size();
    auto bitAt = [&](qint64 offset, int x) {
        if (offset < 0 || offset >= size)
            return 0;
        return (bytes[offset] >> (7 - x % 8)) & 1;
    };
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            std::array<int, 3> rgb{0, 0, 0};
            for (int c = 0; c < planes; ++c) {
                const qint64 rowOffset = (qint64(planes) * y + c) * b + x / 8;
                if (grey) {
                    int value = 0;
                    // Grey layers lie `plane` bytes apart; layer e weighs 128 >> e, so layers 0
                    // and 7 set give 129.
                    for (int e = 0; e < 8; ++e)
                        value |= bitAt(e * plane + rowOffset, x) << (7 - e);
                    rgb[c] = value;
                } else {
                    rgb[c] = bitAt(rowOffset, x) ? 255 : 0;
                }
            }
            line[x] = qRgb(rgb[0], rgb[1], rgb[2]);
        }
    }
    return image;
}

} // namespace quorlin
