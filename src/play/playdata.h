#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>

namespace quorlin {

// What a sign holds after a programme transfer: the pictures by number
// (decoded from their LED data, area-sized), the clock sets by number (their
// records in frame order; an empty record was never received) and the
// programme list blocks (header, page blocks, area blocks). The sender builds
// it from a project, the virtual controller from what it received; both then
// play the same way.
struct PlayData {
    QMap<int, QImage> pictures;
    QMap<int, QList<QByteArray>> clockSets;
    QList<QByteArray> listBlocks;
    // The face and default size (points) the sign draws clock values with.
    // A controller has its font built in; the program's preview and the
    // playback give it the program's default font of the current language, so
    // that the values drawn over a picture cover those rendered into it.
    QString clockFace = QStringLiteral("宋体");
    int clockPoints = 12;
    // The sign's colour planes (1 red, 2 red and green, 3 full colour): clock
    // values and hands show only the colours the sign has, as the pictures do.
    int planes = 3;
};

// LED data back to a picture by the layout selector (2 row planes, 3 eight
// grey planes, 4 the first five grey planes, the rest reading as zero bits)
// with `planes` colour planes (1 red, 2 red and green, 3 full colour). Bytes
// beyond `data` read as zero, so a short transfer shows black where it ends.
QImage DecodeLedPicture(const QByteArray& data, int width, int height, int selector, int planes);

} // namespace quorlin
