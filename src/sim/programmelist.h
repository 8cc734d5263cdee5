#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QSet>

namespace quorlin {

// Reads a received programme list (header block, page blocks, area blocks)
// into JSON for list.json. Blocks that do not have the expected shape are
// reported under "problems" instead of being guessed at.
QJsonObject programmeListToJson(const QList<QByteArray>& blocks, int pageCount, int areaCount,
                                const QSet<int>& clockSets);

} // namespace quorlin
