/*
 * Puts a table workbook into one picture item of a saved project from the command line.
 * CmdEditTable takes its options and loads the project named by the one remaining argument. It
 * then walks group, page, area and item by their one-based numbers and hands the item to
 * SetItemTable. The project is written back only when that call succeeded. SetItemTable renders
 * the workbook through TableToPicture and then resets the item's frame and page fields.
 */
#include "clicommon.h"

#include "lang/ownlabels.h"
#include "model/projectfile.h"
#include "model/startup.h"
#include "render/tabletopicture.h"

#include <QFileInfo>

namespace quorlin::cli {

bool SetItemTable(Session& s, TItemParam& item, const QString& workbook) {
    // Only items of type 2 take a table; any other type is refused before the workbook is read.
    if (item.ItemType != 2) {
        Err(OwnLabel(s.Language, "table.cliNotPicture").arg(item.ItemName));
        return false;
    }
    // The absolute path is both what is rendered and what is stored in item.text, so the stored
    // path does not depend on the directory the command was started from.
    const QString path = QFileInfo(workbook).absoluteFilePath();
    Out(OwnLabel(s.Language, "table.busy"));
    QString message;
    if (!TableToPicture(item, path, OfficeOptions{}, s.Language, &message)) {
        Err(message);
        return false;
    }
    if (!message.isEmpty())
        Out(message); // drawn, but cut to the limits
    // What choosing the file in the panel leaves: one picture, no frame list.
    item.text = path;
    item.GifFrameStr.clear();
    item.GifFrameTime.clear();
    item.txtPageCount = 0;
    item.currimg = 0;
    Out(OwnLabel(s.Language, "table.cliDone").arg(item.ItemName, path));
    return true;
}

int CmdEditTable(QStringList args) {
    bool ok = true;
    const QString table = TakeOption(args, QStringLiteral("--table"), QString(), &ok);
    const int group = TakeOption(args, QStringLiteral("--group"), QStringLiteral("1"), &ok).toInt();
    const int page = TakeOption(args, QStringLiteral("--page"), QStringLiteral("1"), &ok).toInt();
    const int area = TakeOption(args, QStringLiteral("--area"), QStringLiteral("1"), &ok).toInt();
    const int index = TakeOption(args, QStringLiteral("--item"), QStringLiteral("1"), &ok).toInt();
    // Exactly one positional argument, the project, must remain after the options are taken. Exit
    // code 2 marks a usage error; 1 marks a failure of the work itself.
    if (!ok || args.size() != 1 || table.isEmpty()) {
        Err(QStringLiteral("usage: quorlin-cli edit PROJECT --table FILE [--group N] [--page N] "
                           "[--area N] [--item N]"));
        return 2;
    }
    Session s = MakeSession();
    if (!QFileInfo(args[0]).isFile()) {
        Err(OwnLabel(s.Language, "table.cliNoProject").arg(args[0]));
        return 1;
    }
    s.ProjectFile = QFileInfo(args[0]).absoluteFilePath();
    SilentDialogs dialogs;
    const bool loaded = LoadProject(s, dialogs);
    for (const QString& m : dialogs.messages)
        Err(m);
    if (!loaded)
        return 1;
    // Each level is looked up only when the one above it was found. A missing level leaves item
    // null, and the four numbers are reported as given.
    TGroupParam* g =
        s.project.groups.size() >= group && group > 0 ? &s.project.groups[group - 1] : nullptr;
    TPageParam* p = g ? g->pages.at(page - 1) : nullptr;
    TItemScrParam* a = p ? p->areas.at(area - 1) : nullptr;
    TItemParam* item = a ? a->items.at(index - 1) : nullptr;
    if (!item) {
        Err(OwnLabel(s.Language, "table.cliNoItem").arg(group).arg(page).arg(area).arg(index));
        return 1;
    }
    if (!SetItemTable(s, *item, table))
        return 1;
    QString error;
    // Reached only after the item changed; a render failure returns earlier and leaves the project
    // file untouched.
    if (!WriteProjectFile(s.project, s.ProjectFile, &error)) {
        Err(error);
        return 1;
    }
    Out(OwnLabel(s.Language, "table.cliSaved").arg(s.ProjectFile));
    return 0;
}

} // namespace quorlin::cli
