#include "tabletopicture.h"

#include "tabledraw.h"
#include "tablesheet.h"

#include "lang/ownlabels.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace quorlin {

bool IsTablePath(const QString& path) {
    const QString suffix = QFileInfo(path.trimmed()).suffix().toLower();
    return suffix == QLatin1String("xls") || suffix == QLatin1String("xlsx") ||
           suffix == QLatin1String("ods") || suffix == QLatin1String("fods");
}

namespace {

TableFailure FromOffice(OfficeFailure f) {
    switch (f) {
    case OfficeFailure::None:
        return TableFailure::None;
    case OfficeFailure::Missing:
        return TableFailure::OfficeMissing;
    case OfficeFailure::TimedOut:
        return TableFailure::TimedOut;
    case OfficeFailure::Unreadable:
        return TableFailure::Unreadable;
    case OfficeFailure::TooLarge:
        return TableFailure::TooLarge;
    case OfficeFailure::FileMissing:
        return TableFailure::FileMissing;
    }
    return TableFailure::Unreadable;
}

void DrawFrom(const QString& fods, TablePicture& result) {
    QFile file(fods);
    if (!file.open(QIODevice::ReadOnly)) {
        result.failure = TableFailure::Unreadable;
        result.detail = file.errorString();
        return;
    }
    TableSheet sheet;
    if (!ReadFlatOds(file, &sheet, &result.detail)) {
        result.failure = TableFailure::Unreadable;
        return;
    }
    if (sheet.Rows() == 0 || sheet.Columns() == 0) {
        result.failure = TableFailure::Empty;
        return;
    }
    result.image = DrawTable(sheet);
    result.truncated = sheet.truncated;
    QByteArray bmp;
    QBuffer buffer(&bmp);
    if (result.image.isNull() || !buffer.open(QIODevice::WriteOnly) ||
        !result.image.save(&buffer, "BMP")) {
        result.failure = TableFailure::Unreadable;
        result.image = QImage();
        return;
    }
    result.savestr = QString::fromLatin1(bmp.toBase64());
}

} // namespace

TablePicture MakeTablePicture(const QString& path, const OfficeOptions& options) {
    TablePicture result;
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        result.failure = TableFailure::FileMissing;
        return result;
    }
    if (info.suffix().toLower() == QLatin1String("fods")) {
        if (info.size() > kMaxWorkbookBytes)
            result.failure = TableFailure::TooLarge;
        else
            DrawFrom(path, result);
        return result;
    }
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/quorlin-table-XXXXXX"));
    if (!work.isValid()) {
        result.failure = TableFailure::Unreadable;
        result.detail = work.errorString();
        return result;
    }
    const OfficeResult converted = ConvertToFlatOds(path, work.path(), options);
    result.detail = converted.detail;
    result.failure = FromOffice(converted.failure);
    if (result.failure == TableFailure::None)
        DrawFrom(converted.output, result);
    return result;
}

QString TableFailureText(const TablePicture& picture, const QString& path, int language,
                         const OfficeOptions& options) {
    switch (picture.failure) {
    case TableFailure::None:
        return picture.truncated
                   ? OwnLabel(language, "table.truncated").arg(kMaxTableRows).arg(kMaxTableColumns)
                   : QString();
    case TableFailure::OfficeMissing:
        return OwnLabel(language, "table.officeMissing");
    case TableFailure::TimedOut:
        return OwnLabel(language, "table.timedOut").arg((options.timeoutMs + 999) / 1000);
    case TableFailure::Unreadable:
        return OwnLabel(language, "table.unreadable").arg(path);
    case TableFailure::TooLarge:
        return OwnLabel(language, "table.tooLarge").arg(kMaxWorkbookBytes >> 20).arg(path);
    case TableFailure::FileMissing:
        return OwnLabel(language, "table.fileMissing").arg(path);
    case TableFailure::Empty:
        return OwnLabel(language, "table.empty").arg(path);
    }
    return {};
}

bool TableToPicture(TItemParam& item, const QString& path, const OfficeOptions& options,
                    int language, QString* message) {
    const TablePicture picture = MakeTablePicture(path, options);
    if (message)
        *message = TableFailureText(picture, path, language, options);
    if (picture.failure != TableFailure::None)
        return false;
    item.savestr = picture.savestr;
    return true;
}

} // namespace quorlin
