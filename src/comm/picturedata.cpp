#include "picturedata.h"

#include "render/pictodata.h"

#include <cstring>

namespace quorlin {

PictureData PreparePicture(const QImage& bitmap, int width, int height, int planes, int selector,
                           int threshold) {
    PictureData d;
    if (width <= 0 || height <= 0 || planes <= 0) {
        d.buffer.clear();
        d.bytesToSend = 0;
        d.chunks = 1;
        return d;
    }
    const long long b = (width - 1) / 8 + 1;
    long long send = 0;
    if (selector == 3 || selector == 4) {
        d.buffer = BitmapToGreyPlanes(bitmap, width, height, planes);
        send = static_cast<long long>(height) * (selector == 3 ? 8 : 5) * planes * b;
    } else {
        d.buffer = BitmapToRowPlanes(bitmap, width, height, planes, threshold);
        send = static_cast<long long>(height) * planes * (width / 8);
    }
    d.bytesToSend = static_cast<int>(send);
    d.chunks = d.bytesToSend > 0 ? (d.bytesToSend - 1) / kPictureChunkSize + 1 : 1;
    return d;
}

QByteArray PictureChunk(const PictureData& data, int i) {
    QByteArray chunk(kPictureChunkSize, '\0');
    const qsizetype start = static_cast<qsizetype>(i) * kPictureChunkSize;
    if (start < data.buffer.size()) {
        const qsizetype n = std::min<qsizetype>(kPictureChunkSize, data.buffer.size() - start);
        std::memcpy(chunk.data(), data.buffer.constData() + start, static_cast<size_t>(n));
    }
    return chunk;
}

} // namespace quorlin
