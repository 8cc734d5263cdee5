#include "clicommon.h"

#include "jobs/jobs.h"
#include "jobs/jobservice.h"

#include "edit/itemedit.h"
#include "lang/ownlabels.h"
#include "model/inputfile.h"
#include "model/projectfile.h"
#include "model/startup.h"
#include "render/tabletopicture.h"

#include <QFileInfo>

#include <optional>

namespace quorlin::cli {
namespace {

const char kEditUsage[] =
    "usage: quorlin-cli edit PROJECT [--group G] [--page P] [--area A] [--item I]\n"
    "       [--text TEXT | --rtf FILE] [--picture FILE | --table WORKBOOK] [--effect N] [--speed "
    "N]\n"
    "       [--stay N]";

// The value options of `edit` and the request field each fills; a new kind of
// content is one more row here and one more field of ItemEditRequest.
const struct {
    const char* option;
    std::optional<QString> ItemEditRequest::*field;
} kEditOptions[] = {
    {"--text", &ItemEditRequest::text},       {"--rtf", &ItemEditRequest::rtfFile},
    {"--picture", &ItemEditRequest::picture}, {"--table", &ItemEditRequest::table},
    {"--effect", &ItemEditRequest::effect},   {"--speed", &ItemEditRequest::speed},
    {"--stay", &ItemEditRequest::stay},
};

} // namespace

int CmdEdit(QStringList args) {
    bool ok = true;
    // 1-based on the command line, as the other commands count.
    ItemAddress at;
    const struct {
        const char* option;
        int* index;
    } address[] = {
        {"--group", &at.group}, {"--page", &at.page}, {"--area", &at.area}, {"--item", &at.item}};
    QStringList badNumbers;
    for (const auto& a : address) {
        const QString text = TakeOption(args, QLatin1String(a.option), QStringLiteral("1"), &ok);
        bool number = false;
        *a.index = text.toInt(&number) - 1;
        if (!number)
            badNumbers << QLatin1String(a.option) + QLatin1Char(' ') + text;
    }
    ItemEditRequest request;
    for (const auto& o : kEditOptions) {
        const QString value = TakeOption(args, QLatin1String(o.option), QString(), &ok);
        if (!value.isNull())
            request.*o.field = value;
    }
    if (!ok || args.size() != 1 || !badNumbers.isEmpty()) {
        if (!badNumbers.isEmpty())
            Err(badNumbers.join(QLatin1Char('\n')));
        Err(QString::fromLatin1(kEditUsage));
        return 2;
    }

    EditorController editor;
    Session& s = editor.session();
    s = MakeSession();
    // A device or a pipe named as content would be read forever.
    for (const std::optional<QString>* file :
         {&request.rtfFile, &request.picture, &request.table}) {
        if (!*file)
            continue;
        const QString refusal = InputFileRefusal(**file, s.Language);
        if (!refusal.isEmpty()) {
            Err(refusal);
            return 1;
        }
    }
    const QString path = args[0];
    if (!QFileInfo(path).isFile()) {
        Err(OwnLabel(s.Language, "cli.cannotRead").arg(path));
        return 1;
    }
    s.ProjectFile = QFileInfo(path).absoluteFilePath();
    SilentDialogs dialogs;
    if (!LoadProject(s, dialogs)) {
        for (const QString& m : dialogs.messages)
            Err(m);
        return 1;
    }
    if (!RefuseRewrite(s).isEmpty())
        return 1;
    if (request.table) {
        if (NeedsOffice(*request.table))
            Out(OwnLabel(s.Language, "table.busy"));
        // The window's table job draws the workbook, here with a LibreOffice
        // of its own that ends with the conversion.
        request.drawTable = [&editor](const QString& workbook) {
            JobService jobs(editor, JobRunner::Mode::Inline);
            return jobs.DrawTable(workbook);
        };
    }
    QString notice;
    const QString refusal = ApplyItemEditRequest(s, at, request, &notice);
    if (!refusal.isEmpty()) {
        Err(refusal);
        return 1;
    }
    if (!notice.isEmpty())
        Err(notice);
    // Written beside the project and renamed over it: a failed write leaves
    // the project as it was.
    if (!RefuseRewrite(s).isEmpty())
        return 1;
    QString error;
    if (!WriteProjectFile(s.project, s.ProjectFile, &error)) {
        Err(error);
        return 1;
    }
    Out(OwnLabel(s.Language, "cli.edited").arg(path));
    return 0;
}

} // namespace quorlin::cli
