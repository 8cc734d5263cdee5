/*
 * Sizes, converts and slices pictures for transfer in fixed 512-byte chunks.
 */
#include "picturedata.h"

#include "render/pictodata.h"

#include <cstring>

namespace quorlin {

qint64 PictureSendBytes(int width, int height, int planes, int selector) {
    if (width <= 0 || height <= 0 || planes <= 0)
        return 0;
    // b is the row width in bytes, rounded up. Example: width 20 gives 3, so selector 3 with
    // height 16 and one plane sends 16 x 8 x 3 = 384 bytes.
    const qint64 b = (width - 1) / 8 + 1;
    if (selector == 3 || selector == 4)
        return qint64(height) * (selector == 3 ? 8 : 5) * planes * b;
    // The other selectors count whole bytes only: width 20 gives 2 bytes per row and plane.
    return qint64(height) * planes * (width / 8);
}

int PictureChunkCount(qint64 bytes) {
    // Example: 512 bytes give 1 chunk, 513 give 2, and 0 still gives 1.
    return bytes > 0 ? static_cast<int>((bytes - 1) / kPictureChunkSize + 1) : 1;
}

PictureData PreparePicture(const QImage& bitmap, int width, int height, int planes, int selector,
                           int threshold) {
    PictureData d;
    if (width <= 0 || height <= 0 || planes <= 0)
        return d;
    if (selector == 3 || selector == 4)
        d.buffer = BitmapToGreyPlanes(bitmap, width, height, planes);
    else
        d.buffer = BitmapToRowPlanes(bitmap, width, height, planes, threshold);
    const qint64 send = PictureSendBytes(width, height, planes, selector);
    d.bytesToSend = static_cast<int>(send);
    d.chunks = PictureChunkCount(send);
    return d;
}

QByteArray PictureChunk(const PictureData& data, int i) {
    QByteArray chunk(kPictureChunkSize, '\0');
    const qsizetype start = static_cast<qsizetype>(i) * kPictureChunkSize;
    // A chunk past the buffer stays all zeros. Example: a 700-byte buffer fills 188 bytes of chunk
    // 1.
    if (start < data.buffer.size()) {
        const qsizetype n = std::min<qsizetype>(kPictureChunkSize, data.buffer.size() - start);
        std::memcpy(chunk.data(), data.buffer.constData() + start, static_cast<size_t>(n));
    }
    return chunk;
}

} // namespace quorlin
