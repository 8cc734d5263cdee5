#pragma once

#include <QString>
#include <QStringView>

namespace quorlin {

// Texts the program shows beyond the label tables: tool-bar tooltips, job
// progress and refusals. Every entry exists in Simplified Chinese (built in),
// English and Traditional Chinese; `language` is the loaded language number
// (0 Simplified, 1 English, 2 Traditional; any other number gives English).
// An unknown key gives the key itself, so a missing entry shows up in testing.
QString OwnLabel(int language, QStringView key);

// True when the key is in the table (for the tests that check every key).
bool HasOwnLabel(QStringView key);

} // namespace quorlin
