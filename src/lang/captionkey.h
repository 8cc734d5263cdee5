#pragma once

#include "labeltables.h"

#include <QString>

namespace quorlin {

// Where a caption comes from: an entry of a label table, or a key of the
// program's own texts (ownlabels.h). A key, not a text, so that whoever shows
// it shows it in the language of the moment. An empty key names nothing.
struct CaptionKey {
    Lan table = Lan::LanLabelStr;
    int index = -1;
    const char* own = nullptr;

    constexpr CaptionKey() = default;
    constexpr CaptionKey(Lan t, int i) : table(t), index(i) {}
    constexpr CaptionKey(const char* ownKey) : own(ownKey) {}

    bool empty() const { return !own && index < 0; }
    // The caption in `language`, taken from `labels` for a label-table entry.
    QString Text(const LabelTables& labels, int language) const;
    bool operator==(const CaptionKey& other) const;
};

} // namespace quorlin
