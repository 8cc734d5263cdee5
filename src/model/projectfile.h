#pragma once

#include "limits.h"
#include "scrparamunit.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorlin {

// What reading a project file gives: the groups and, when the file holds any
// card types, the card-type library. The caller's project is untouched until
// it takes the result, so a bad file never damages the open project.
struct ProjectReadResult {
    bool ok = false;
    QString error;        // why the file was refused
    QStringList warnings; // records dropped or counts lowered
    // The warnings that name something the project does not hold as the file
    // did (records beyond a count or a capacity, values brought into range):
    // writing the project back would lose it.
    QStringList losses;
    TProject project;
    bool hasCardTypes = false; // false: keep the library the caller has
};

// Parses a project document (UTF-16 with byte-order mark as written, or any
// encoding the XML declaration names). Messages are in `language` (0 Simplified
// Chinese, 1 English, 2 Traditional Chinese).
ProjectReadResult ParseProjectDocument(const QByteArray& data, int language = 1);
ProjectReadResult ReadProjectFile(const QString& path, int language = 1);

// The document as stored: UTF-16LE with a byte-order mark.
QByteArray SerializeProject(const TProject& project);
// Writes through a temporary file that replaces `path` only when complete, so
// a failed write leaves the previous file as it was. A project whose file
// would exceed `maxBytes` (the reader's limit) is refused before anything is
// written: saving it would leave a file that no one can open again.
bool WriteProjectFile(const TProject& project, const QString& path, QString* error,
                      int language = 1, std::int64_t maxBytes = kMaxProjectFileBytes);

// The date-time text of count-up and count-down references: "yyyy-MM-dd HH:mm:ss",
// the time left out at exactly midnight. `days` counts from 1899-12-30.
QString FormatPointDateTime(double days);
// Reads that form and the short forms Chinese-locale Windows writes
// ("yyyy/M/d H:mm:ss", "yyyy-M-d", with or without seconds).
std::optional<double> ParsePointDateTime(const QString& text);

} // namespace quorlin
