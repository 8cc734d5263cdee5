#include "leddecoder.h"

#include <array>

namespace quorlin {

namespace {

bool greyLayout(int modelCode) {
    return modelCode == 0xC0 || modelCode == 0xC1;
}

qint64 bytesPerRow(int width) {
    return (qint64(width) - 1) / 8 + 1;
}

} // namespace

qint64 ledBytesToSend(int width, int height, int modelCode, int colours) {
    if (width <= 0 || height <= 0)
        return 0;
    const qint64 b = bytesPerRow(width);
    if (modelCode == 0xC0)
        return qint64(height) * 8 * colours * b;
    if (modelCode == 0xC1)
        return qint64(height) * 5 * colours * b;
    return qint64(height) * colours * (width / 8);
}

qint64 ledChunkCount(int width, int height, int modelCode, int colours) {
    const qint64 bytes = ledBytesToSend(width, height, modelCode, colours);
    return bytes <= 0 ? 1 : (bytes - 1) / 512 + 1;
}

QImage decodeLedData(const QByteArray& data, int width, int height, int modelCode, int colours) {
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    image.fill(Qt::black);
    const qint64 b = bytesPerRow(width);
    const qint64 plane = qint64(height) * b * colours;
    auto bitAt = [&](qint64 offset, int x) {
        if (offset < 0 || offset >= data.size())
            return 0;
        return (static_cast<unsigned char>(data[offset]) >> (7 - x % 8)) & 1;
    };

    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            std::array<int, 3> rgb{0, 0, 0};
            for (int c = 0; c < colours; ++c) {
                const qint64 rowOffset = (qint64(colours) * y + c) * b + x / 8;
                if (greyLayout(modelCode)) {
                    int value = 0;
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
