#pragma once

#include <QString>

namespace quorlin {

// Texts the program shows beyond the 39 label tables, in the three languages
// (0 Simplified Chinese, 1 English, 2 Traditional Chinese). `key` names an
// entry of the table in ownlabels.cpp; an unknown key gives the key itself so
// that a typo shows instead of an empty message. Any other language number
// gives the English text.
QString OwnText(const char* key, int language);

} // namespace quorlin
