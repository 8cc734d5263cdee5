#pragma once

#include <QByteArray>
#include <QImage>

namespace quorlin {

// One picture ready for transfer: its LED data and how much of it goes out in
// 512-byte chunks.
struct PictureData {
    QByteArray buffer;
    int bytesToSend = 0;
    int chunks = 1;
};

inline constexpr int kPictureChunkSize = 512;

// The bytes of one picture that go out, by the layout selector:
// 2 height x planes x (width / 8), 3 height x 8 x planes x B,
// 4 height x 5 x planes x B, with B = (width - 1) / 8 + 1. The size estimate
// and the transfer both count with this; 0 for an empty picture.
qint64 PictureSendBytes(int width, int height, int planes, int selector);
// (bytes - 1) / 512 + 1, at least 1.
int PictureChunkCount(qint64 bytes);

// Converts the bitmap by the layout selector (2 row planes, 3 eight grey
// planes, 4 the first five grey planes) and works out the bytes to send.
PictureData PreparePicture(const QImage& bitmap, int width, int height, int planes, int selector,
                           int threshold);

// Chunk i (0-based): always a full 512 bytes, zero where the buffer ends.
QByteArray PictureChunk(const PictureData& data, int i);

} // namespace quorlin
