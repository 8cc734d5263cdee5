#pragma once

#include <QString>

namespace quorlin {

// Texts the program shows beyond the label tables, in the three languages
// (0 Simplified Chinese, 1 English, 2 Traditional Chinese, the numbering of
// the language files). Keys are plain identifiers; %1, %2 ... are filled by
// the caller with QString::arg.

// The text of `key` in `language` (English for a number outside 0..2); the
// key itself when the table has no such entry.
QString OwnLabel(int language, const char* key);

// Every key of the table, in table order (for the tests).
int OwnLabelCount();
const char* OwnLabelKey(int i);

} // namespace quorlin
