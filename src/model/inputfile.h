#pragma once

#include <QString>

#include <cstdint>

namespace quorlin {

// Largest document, picture or workbook the program opens on the operator's
// word; a sign's content is far smaller, and anything larger would only make
// a project nothing can open.
inline constexpr std::int64_t kMaxInputFileBytes = std::int64_t{64} << 20;

// Why `path` is not opened: it is missing, not a regular file (a device, a
// pipe, a folder: reading those may never end) or larger than `maxBytes`.
// Empty when it may be opened. The file itself is not opened.
QString InputFileRefusal(const QString& path, int language,
                         std::int64_t maxBytes = kMaxInputFileBytes);

} // namespace quorlin
