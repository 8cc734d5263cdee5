/*
 * Turns a caption key into display text, from OwnLabel for an own key or from the label tables
 * otherwise, and compares keys by their source.
 */
#include "captionkey.h"

#include "ownlabels.h"

#include <QByteArrayView>

namespace quorlin {

QString CaptionKey::Text(const LabelTables& labels, int language) const {
    if (own)
        return OwnLabel(language, own);
    return index < 0 ? QString() : labels.Text(table, index);
}

bool CaptionKey::operator==(const CaptionKey& other) const {
    if (own || other.own)
        return own && other.own && QByteArrayView(own) == QByteArrayView(other.own);
    // Two empty table keys are equal whatever table they carry.
    return index == other.index && (index < 0 || table == other.table);
}

} // namespace quorlin
