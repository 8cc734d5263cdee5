/*
 * Decodes a received programme list into JSON. Block 0 is the header, the next pageCount blocks
 * are pages, and the areaCount blocks after them are areas. Each decoder walks complete fixed-size
 * records with u8 and u16, and appends any mismatch in shape to one shared problems array instead
 * of stopping. A partial record at the end of a block is skipped and only the length problem is
 * reported. The result always lists every block's length; "problems" appears only when there are
 * any.
 */
#include "programmelist.h"

#include "cardprotocol.h"

#include <QJsonArray>

namespace quorlin {

namespace {

using card::u16;
using card::u8;

QJsonObject headerToJson(const QByteArray& block, QJsonArray& problems) {
    QJsonObject header;
    // A header must be ten 0xFF bytes and a page count; otherwise it gives an empty object and
    // nothing further is read from it.
    if (block.size() < 11 || block.first(10) != QByteArray(10, '\xFF')) {
        problems.append(QStringLiteral("header block does not begin with ten FF and a count"));
        return header;
    }
    const int pages = u8(block, 10);
    header.insert(QStringLiteral("pages"), pages);
    // Each page takes 3 bytes after the 11-byte prefix, so 2 pages need 17 bytes. The loop below
    // still decodes whatever complete records exist.
    if (block.size() != 11 + 3 * pages)
        problems.append(QStringLiteral("header block length %1, expected %2")
                            .arg(block.size())
                            .arg(11 + 3 * pages));
    QJsonArray times;
    // Each record is a page byte and a 16-bit show time; `at + 3 <= size` stops before any
    // incomplete tail.
    for (qsizetype at = 11; at + 3 <= block.size(); at += 3)
        times.append(QJsonObject{{QStringLiteral("page"), u8(block, at)},
                                 {QStringLiteral("showtime"), u16(block, at + 1)}});
    header.insert(QStringLiteral("pageTimes"), times);
    return header;
}

QJsonObject pageToJson(const QByteArray& block, int page, QJsonArray& problems) {
    QJsonObject result{{QStringLiteral("page"), page}};
    if (block.isEmpty()) {
        problems.append(QStringLiteral("page block %1 is empty").arg(page));
        return result;
    }
    // An area count byte, then 9 bytes per area (area byte, then left, top, width and height at 16
    // bits each), so 3 areas need 28 bytes.
    const int areas = u8(block, 0);
    if (block.size() != 1 + 9 * areas)
        problems.append(QStringLiteral("page block %1 length %2, expected %3")
                            .arg(page)
                            .arg(block.size())
                            .arg(1 + 9 * areas));
    QJsonArray list;
    for (qsizetype at = 1; at + 9 <= block.size(); at += 9)
        list.append(QJsonObject{{QStringLiteral("area"), u8(block, at)},
                                {QStringLiteral("left"), u16(block, at + 1)},
                                {QStringLiteral("top"), u16(block, at + 3)},
                                {QStringLiteral("width"), u16(block, at + 5)},
                                {QStringLiteral("height"), u16(block, at + 7)}});
    result.insert(QStringLiteral("areas"), list);
    return result;
}

QJsonObject areaToJson(const QByteArray& block, int area, const QSet<int>& clockSets,
                       QJsonArray& problems) {
    if (block.size() % 6 != 0)
        problems.append(QStringLiteral("area block %1 length %2 is not a multiple of 6")
                            .arg(area)
                            .arg(block.size()));
    QJsonArray entries;
    // Each 6-byte entry is a 16-bit picture, an effect byte, two timing bytes and a count byte;
    // "hex" keeps the raw six bytes for inspection.
    for (qsizetype at = 0; at + 6 <= block.size(); at += 6) {
        const int effect = u8(block, at + 2);
        QJsonObject entry{
            {QStringLiteral("picture"), u16(block, at)},
            {QStringLiteral("effect"), effect},
            {QStringLiteral("count"), u8(block, at + 5)},
            {QStringLiteral("hex"), QString::fromLatin1(block.mid(at, 6).toHex(' '))}};
        // Animation runs carry 0x40 in the effect byte and a 16-bit frame
        // time where other entries have speed and stay time.
        if (effect & 0x40) {
            entry.insert(QStringLiteral("frameTime"), u16(block, at + 3));
        } else {
            entry.insert(QStringLiteral("speed"), u8(block, at + 3));
            entry.insert(QStringLiteral("stay"), u8(block, at + 4));
        }
        // Marks the entry only when its picture is in clockSets and the effect's low seven bits
        // are zero, which is the animation flag ignored.
        if (clockSets.contains(u16(block, at)) && (effect & 0x7F) == 0)
            entry.insert(QStringLiteral("clockSet"), true);
        entries.append(entry);
    }
    return QJsonObject{{QStringLiteral("area"), area}, {QStringLiteral("entries"), entries}};
}

} // namespace

QJsonObject programmeListToJson(const QList<QByteArray>& blocks, int pageCount, int areaCount,
                                const QSet<int>& clockSets) {
    QJsonObject result;
    QJsonArray problems;
    QJsonArray lengths;
    for (const QByteArray& block : blocks)
        lengths.append(block.size());
    result.insert(QStringLiteral("blockLengths"), lengths);
    // For example, 2 pages and 3 areas expect 6 blocks. A different number is only reported;
    // decoding goes on with what is there.
    if (blocks.size() != 1 + pageCount + areaCount)
        problems.append(QStringLiteral("%1 blocks for %2 pages and %3 areas")
                            .arg(blocks.size())
                            .arg(pageCount)
                            .arg(areaCount));
    if (!blocks.isEmpty())
        result.insert(QStringLiteral("header"), headerToJson(blocks.first(), problems));

    QJsonArray pages;
    // The check against blocks.size() lets a short list decode the blocks it has. Pages are
    // numbered from 1.
    for (int p = 0; p < pageCount && 1 + p < blocks.size(); ++p)
        pages.append(pageToJson(blocks[1 + p], p + 1, problems));
    result.insert(QStringLiteral("pages"), pages);

    QJsonArray areas;
    // Area blocks start right after the page blocks, at index 1 + pageCount, and are numbered from
    // 1.
    for (int a = 0; a < areaCount && 1 + pageCount + a < blocks.size(); ++a)
        areas.append(areaToJson(blocks[1 + pageCount + a], a + 1, clockSets, problems));
    result.insert(QStringLiteral("areaBlocks"), areas);
    if (!problems.isEmpty())
        result.insert(QStringLiteral("problems"), problems);
    return result;
}

} // namespace quorlin
