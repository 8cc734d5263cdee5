#pragma once

// Test inputs made by the programs that make such files in the wild:
// ImageMagick for pictures and animations, exiv2 for a photo's EXIF
// orientation, LibreOffice Writer for rich text. All are Debian packages of
// the build's list (scripts/ensure-deps.sh).

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

namespace quorlin::producers {

// ImageMagick's `convert`, the packaged one first.
inline QString ConvertProgram() {
    const QString packaged =
        QStandardPaths::findExecutable(QStringLiteral("convert"), {QStringLiteral("/usr/bin")});
    return packaged.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("convert"))
                              : packaged;
}

// Runs `convert args...`; the last argument is the file it writes, perhaps
// after the format to write it in ("GIF:name"). Empty
// text on success, else what went wrong.
inline QString Convert(const QStringList& args) {
    const QString program = ConvertProgram();
    if (program.isEmpty())
        return QStringLiteral("ImageMagick's convert is not installed");
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(120000))
        return QStringLiteral("convert did not finish");
    // The output may carry the format to write: "BMP3:/tmp/x.gif".
    QString written = args.value(args.size() - 1);
    if (const qsizetype colon = written.indexOf(QLatin1Char(':'));
        colon > 0 && !written.left(colon).contains(QLatin1Char('/')))
        written = written.mid(colon + 1);
    if (p.exitCode() != 0 || !QFileInfo::exists(written))
        return QStringLiteral("convert %1: %2")
            .arg(args.join(QLatin1Char(' ')), QString::fromLocal8Bit(p.readAll()));
    return {};
}

// Sets the EXIF orientation of a JPEG as a camera or phone writes it.
inline QString SetExifOrientation(const QString& jpeg, int orientation) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("exiv2"));
    if (program.isEmpty())
        return QStringLiteral("exiv2 is not installed");
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program,
            {QStringLiteral("-M"),
             QStringLiteral("set Exif.Image.Orientation Short %1").arg(orientation), jpeg});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("exiv2: ") + QString::fromLocal8Bit(p.readAll());
    return {};
}

// LibreOffice converts `source` into `format` (a filter's extension) in
// `outDir`, with a private profile. The converted file, or empty.
inline QString ConvertWithOffice(const QString& source, const QString& format,
                                 const QString& outDir, QString* log = nullptr) {
    QTemporaryDir profile;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(
        QStringLiteral("soffice"),
        {QStringLiteral("--headless"), QStringLiteral("--norestore"),
         QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
         QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), outDir, source});
    p.waitForFinished(120000);
    if (log)
        *log = QString::fromLocal8Bit(p.readAll());
    const QString out =
        QDir(outDir).filePath(QFileInfo(source).completeBaseName() + QLatin1Char('.') + format);
    return QFileInfo::exists(out) ? out : QString();
}

} // namespace quorlin::producers
