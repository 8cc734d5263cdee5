#include "officeconvert.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace quorlin {

namespace {

QString FindProgram(const OfficeOptions& options) {
    if (options.program.contains(QLatin1Char('/')))
        return QFileInfo(options.program).isExecutable() ? options.program : QString();
    if (options.searchPath.isNull())
        return QStandardPaths::findExecutable(options.program);
    return QStandardPaths::findExecutable(options.program,
                                          options.searchPath.split(QLatin1Char(':')));
}

// LibreOffice's launcher starts the real office as a child; both live in the
// process group made at start so that a time-out ends them together.
void KillGroup(const QProcess& process) {
    const qint64 pid = process.processId();
    if (pid > 0)
        ::kill(-pid_t(pid), SIGKILL);
}

// Settings of the private profile. A workbook saved without the results of its
// formulas (xlsxwriter writes 0 for every one, and LibreOffice keeps cached
// results of OOXML and ODF files unless told otherwise) shows what the
// formulas give only when LibreOffice recalculates on load: 0 means always.
const char kProfileSettings[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="ODFRecalcMode" oor:op="fuse"><value>0</value></prop></item>
</oor:items>
)";

bool WriteProfile(const QString& profile) {
    const QString user = QDir(profile).filePath(QStringLiteral("user"));
    if (!QDir().mkpath(user))
        return false;
    QFile f(QDir(user).filePath(QStringLiteral("registrymodifications.xcu")));
    const qint64 size = qint64(sizeof kProfileSettings) - 1;
    return f.open(QIODevice::WriteOnly) && f.write(kProfileSettings, size) == size;
}

} // namespace

OfficeResult ConvertToFlatOds(const QString& workbook, const QString& outDir,
                              const OfficeOptions& options) {
    OfficeResult result;
    const QFileInfo source(workbook);
    if (!source.exists() || !source.isFile()) {
        result.failure = OfficeFailure::FileMissing;
        return result;
    }
    if (source.size() > kMaxWorkbookBytes) {
        result.failure = OfficeFailure::TooLarge;
        return result;
    }
    const QString program = FindProgram(options);
    if (program.isEmpty()) {
        result.failure = OfficeFailure::Missing;
        return result;
    }

    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/quorlin-office-XXXXXX"));
    if (!work.isValid()) {
        result.failure = OfficeFailure::Unreadable;
        result.detail = work.errorString();
        return result;
    }
    // A fixed name: nothing of the operator's path reaches LibreOffice's
    // command line, where a leading "-" or a URL scheme would change its meaning.
    const QString suffix = source.suffix().toLower();
    const QString copy = work.filePath(QStringLiteral("workbook.") + suffix);
    if (!QFile::copy(workbook, copy)) {
        result.failure = OfficeFailure::Unreadable;
        result.detail = QStringLiteral("copy failed");
        return result;
    }
    const QString converted = work.filePath(QStringLiteral("out"));
    QDir().mkpath(converted);
    const QString profile = work.filePath(QStringLiteral("profile"));
    if (!WriteProfile(profile)) {
        result.failure = OfficeFailure::Unreadable;
        result.detail = QStringLiteral("cannot write the LibreOffice profile");
        return result;
    }

    QProcess process;
    process.setProgram(program);
    process.setArguments({
        QStringLiteral("--headless"),
        QStringLiteral("--norestore"),
        QStringLiteral("--nolockcheck"),
        QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
        QStringLiteral("--convert-to"),
        QStringLiteral("fods"),
        QStringLiteral("--outdir"),
        converted,
        copy,
    });
    process.setWorkingDirectory(work.path());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    process.start();
    if (!process.waitForStarted(std::max(1000, options.timeoutMs))) {
        result.failure = OfficeFailure::Missing;
        result.detail = process.errorString();
        return result;
    }
    const bool finished = process.waitForFinished(std::max(1, options.timeoutMs));
    // Whatever the launcher left running is ended as well.
    KillGroup(process);
    if (!finished) {
        process.waitForFinished(5000);
        result.failure = OfficeFailure::TimedOut;
        return result;
    }
    result.detail = QString::fromLocal8Bit(process.readAll().left(4000)).trimmed();

    const QString made = QDir(converted).filePath(QStringLiteral("workbook.fods"));
    if (!QFileInfo(made).isFile()) {
        result.failure = OfficeFailure::Unreadable;
        return result;
    }
    const QString target = QDir(outDir).filePath(QStringLiteral("workbook.fods"));
    QFile::remove(target);
    if (!QFile::rename(made, target) && !QFile::copy(made, target)) {
        result.failure = OfficeFailure::Unreadable;
        result.detail = QStringLiteral("cannot move the result into ") + outDir;
        return result;
    }
    result.output = target;
    return result;
}

} // namespace quorlin
