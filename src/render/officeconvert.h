#pragma once

#include <QString>

namespace quorlin {

// How LibreOffice is started for a conversion. The defaults are what the
// program uses; tests shorten the time limit and change the search path.
struct OfficeOptions {
    QString program = QStringLiteral("soffice");
    // Whole conversion, start-up included; then the process group is killed.
    int timeoutMs = 60000;
    // Where `program` is looked for; empty means the PATH of the environment.
    QString searchPath;
};

enum class OfficeFailure {
    None,
    Missing,    // no LibreOffice on the search path, or it could not be started
    TimedOut,   // killed at the time limit
    Unreadable, // it ran but wrote no result (a damaged or foreign file)
    TooLarge,   // the workbook is beyond the size this program converts
    FileMissing // the workbook does not exist
};

struct OfficeResult {
    OfficeFailure failure = OfficeFailure::None;
    QString output; // the converted file, inside `outDir`
    QString detail; // what LibreOffice said, for the curious
};

// Workbooks beyond this size are not handed to LibreOffice.
constexpr qint64 kMaxWorkbookBytes = qint64(64) << 20;

// Converts `workbook` into flat OpenDocument ("fods") in the existing folder
// `outDir`. LibreOffice runs headless with a private user profile made and
// removed here, so that an instance the operator has open changes nothing; it
// sees a copy of the workbook under a fixed name, never the operator's path.
// Blocks up to options.timeoutMs; call it off the user-interface thread.
OfficeResult ConvertToFlatOds(const QString& workbook, const QString& outDir,
                              const OfficeOptions& options = {});

} // namespace quorlin
