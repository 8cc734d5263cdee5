#pragma once

#include <QByteArray>
#include <QImage>

namespace quorlin {

// Bytes a host sends for one picture of the given size and layout, and the
// number of 512-byte chunks that carry them.
qint64 ledBytesToSend(int width, int height, int modelCode, int colours);
qint64 ledChunkCount(int width, int height, int modelCode, int colours);

// Turns received LED data back into a picture. Planes missing from `data`
// (a short transfer, or the dropped low grey planes) read as zero bits.
QImage decodeLedData(const QByteArray& data, int width, int height, int modelCode, int colours);

} // namespace quorlin
