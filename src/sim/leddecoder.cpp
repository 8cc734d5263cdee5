/*
 * Computes the size and 512-byte chunk count of a picture's LED data per model code, and maps the
 * model code to a selector for DecodeLedPicture.
 */
#include "leddecoder.h"

#include "play/playdata.h"

namespace quorlin {

namespace {

qint64 bytesPerRow(int width) {
    // Rounds up to whole bytes: width 65 needs 9.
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
    // Other model codes drop a trailing partial byte: width 65 gives 8 bytes a row.
    return qint64(height) * colours * (width / 8);
}

qint64 ledChunkCount(int width, int height, int modelCode, int colours) {
    const qint64 bytes = ledBytesToSend(width, height, modelCode, colours);
    // Empty data still counts one chunk; 1025 bytes take 3.
    return bytes <= 0 ? 1 : (bytes - 1) / 512 + 1;
}

QImage decodeLedData(const QByteArray& data, int width, int height, int modelCode, int colours) {
    // One decoder for the saved pictures and for playback, so both agree.
    const int selector = modelCode == 0xC0 ? 3 : modelCode == 0xC1 ? 4 : 2;
    return DecodeLedPicture(data, width, height, selector, colours);
}

} // namespace quorlin
