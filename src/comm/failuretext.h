#pragma once

#include "commcontext.h"

#include <QString>

namespace quorlin {

// The reason of a failure in words, in `language` (0 Simplified Chinese,
// 1 English, 2 Traditional Chinese): what was expected and what came. Empty
// when nothing was recorded.
QString DescribeFailure(const CommFailure& f, int language);

// A status line with the reason after it ("<line>: <reason>"); the line as
// it is when nothing was recorded.
QString WithReason(const QString& line, const CommFailure& f, int language);

} // namespace quorlin
