/*
 * Carries out the command-line new, add and remove commands on a project file. CmdNew writes an
 * emptied project to a path. CmdStructure works in stages: ParseRequest turns the arguments into a
 * Request, the project is loaded into an EditorController's session, and Select moves the cursor
 * as clicks on the two trees would. Change then runs inside one editor.Apply step, and the project
 * is written back. Exit codes are 0 on success, 2 for a malformed command line and 1 for a refusal
 * met while reading, checking, editing or writing. Messages formed here come from OwnLabel keys,
 * in the operator's or the session's language.
 */
#include "clicommon.h"

#include "jobs/jobs.h"
#include "jobs/jobservice.h"

#include "edit/clockfieldops.h"
#include "edit/editorcontroller.h"
#include "edit/itemedit.h"
#include "edit/templatepage.h"
#include "edit/treeedit.h"
#include "lang/genformfun.h"
#include "lang/ownlabels.h"
#include "model/inputfile.h"
#include "model/pagelayout.h"
#include "model/projectfile.h"
#include "model/startup.h"
#include "render/tabletopicture.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <optional>

namespace quorlin::cli {
namespace {

// Printed by CmdNew after a malformed command line, after the unknown-option message when there is
// one.
const char kNewUsage[] = "usage: quorlin-cli new PROJECT [--force]\n"
                         "  an empty project file; --force replaces a file that is there";

// Printed by StructureUsage after each parse refusal, and on its own for --help or -h.
const char kStructureUsage[] =
    "usage: quorlin-cli add group PROJECT\n"
    "       quorlin-cli add screen PROJECT [--group G]\n"
    "       quorlin-cli add page PROJECT [--group G] [--page P] [--template 1..16]\n"
    "       quorlin-cli add area PROJECT [--group G] [--page P] [--area A]\n"
    "                                    --split left-right|top-bottom\n"
    "       quorlin-cli add item PROJECT [--group G] [--page P] [--area A] [--item I]\n"
    "                                    --type text|picture|table|clock\n"
    "                                    [--text TEXT] [--picture FILE] [--table WORKBOOK]\n"
    "                                    [--clock analogue|digital|two-lines|three-lines]\n"
    "       quorlin-cli remove group|screen|page|area|item|clock PROJECT [--group G]\n"
    "                                    [--screen S] [--page P] [--area A] [--item I]\n"
    "                                    [--field F]\n"
    "  Indexes count from 1; a missing one is 1, except where something is added:\n"
    "  a page goes after page P, an item after item I, by default after the last.\n"
    "  remove names what it removes with its own option (remove page --page 2).\n"
    "  A clock goes on item I when --item is given, else on a new first text item.";

// The thing an add or remove command acts on; the typed word maps to it through Kinds.
enum class Kind { Group, Screen, Page, Area, Item, Clock };

// Built once on first call; ParseRequest uses it both to recognise the first argument and to turn
// it into a Kind.
const std::map<QString, Kind>& Kinds() {
    static const std::map<QString, Kind> kinds = {
        {QStringLiteral("group"), Kind::Group}, {QStringLiteral("screen"), Kind::Screen},
        {QStringLiteral("page"), Kind::Page},   {QStringLiteral("area"), Kind::Area},
        {QStringLiteral("item"), Kind::Item},   {QStringLiteral("clock"), Kind::Clock}};
    return kinds;
}

// The options each command takes; any other is a malformed command line.
QStringList OptionsOf(bool add, Kind kind) {
    // Add group takes no options, and every remove also takes its own index option as
    // OwnIndexOption names it. The add clock list is empty because ParseRequest refuses that
    // command before this is called.
    switch (kind) {
    case Kind::Group:
        return add ? QStringList{} : QStringList{QStringLiteral("--group")};
    case Kind::Screen:
        return add ? QStringList{QStringLiteral("--group")}
                   : QStringList{QStringLiteral("--group"), QStringLiteral("--screen")};
    case Kind::Page:
        return add ? QStringList{QStringLiteral("--group"), QStringLiteral("--page"),
                                 QStringLiteral("--template")}
                   : QStringList{QStringLiteral("--group"), QStringLiteral("--page")};
    case Kind::Area:
        return add ? QStringList{QStringLiteral("--group"), QStringLiteral("--page"),
                                 QStringLiteral("--area"), QStringLiteral("--split")}
                   : QStringList{QStringLiteral("--group"), QStringLiteral("--page"),
                                 QStringLiteral("--area")};
    case Kind::Item:
        return add ? QStringList{QStringLiteral("--group"),   QStringLiteral("--page"),
                                 QStringLiteral("--area"),    QStringLiteral("--item"),
                                 QStringLiteral("--type"),    QStringLiteral("--text"),
                                 QStringLiteral("--picture"), QStringLiteral("--table"),
                                 QStringLiteral("--clock")}
                   : QStringList{QStringLiteral("--group"), QStringLiteral("--page"),
                                 QStringLiteral("--area"), QStringLiteral("--item")};
    case Kind::Clock:
        return add ? QStringList{}
                   : QStringList{QStringLiteral("--group"), QStringLiteral("--page"),
                                 QStringLiteral("--area"), QStringLiteral("--item"),
                                 QStringLiteral("--field")};
    }
    // Reached only for a Kind value outside the enumerators; the empty list then refuses every
    // option.
    return {};
}

// The option that names what `remove` removes.
QString OwnIndexOption(Kind kind) {
    // ParseRequest requires this option on every remove, so a remove never falls back to the
    // default index 1 for the thing it deletes.
    switch (kind) {
    case Kind::Group:
        return QStringLiteral("--group");
    case Kind::Screen:
        return QStringLiteral("--screen");
    case Kind::Page:
        return QStringLiteral("--page");
    case Kind::Area:
        return QStringLiteral("--area");
    case Kind::Item:
        return QStringLiteral("--item");
    case Kind::Clock:
        return QStringLiteral("--field");
    }
    return {};
}

// Prints the reason, when there is one, then the usage. The 2 it returns is the malformed-command
// exit code, though ParseRequest drops it and returns false.
int StructureUsage(const QString& error) {
    if (!error.isEmpty())
        Err(error);
    Err(QString::fromLatin1(kStructureUsage));
    return 2;
}

// One word of a fixed list, as its index; the refusal names the list.
std::optional<int> Choice(const QString& option, const QString& value, const QStringList& words,
                          QString* error) {
    // Exact, case-sensitive match. Callers map the returned position; for example, top-bottom
    // gives 1, so leftRight becomes false.
    const qsizetype i = words.indexOf(value);
    if (i < 0) {
        *error = OwnLabel(OperatorLanguage(), "cli.oneOf")
                     .arg(option, words.join(QStringLiteral(", ")), value);
        return std::nullopt;
    }
    return int(i);
}

// The parsed command line of add or remove.
struct Request {
    bool add = true;
    Kind kind = Kind::Group;
    QString word; // the kind as typed
    QString project;
    // 1-based as typed, each when given.
    std::map<QString, int> index;
    int templateIndex = 0; // 0-based
    bool leftRight = true;
    int itemType = 1; // 1 text, 2 picture (and table), 3 clock
    // True only for --type table; the item is then added as type 2 and the workbook is drawn into
    // it.
    bool table = false;
    // Set only for --type clock, where the enumerator's value is the word's position in the
    // --clock list.
    ClockMenuEntry clock = ClockMenuEntry::Digital;
    // Text, picture and table taken from the command line; CmdStructure applies them to the new
    // item after the addition.
    ItemEditRequest content;

    // An absent option reads as 1, the first record, matching the usage's rule that a missing
    // index is 1.
    int At(const char* option) const {
        const auto it = index.find(QLatin1String(option));
        return it == index.end() ? 1 : it->second;
    }
    // Tells an absent option apart from one typed as 1; Select needs this to place additions after
    // the last record by default.
    bool Has(const char* option) const { return index.count(QLatin1String(option)) > 0; }
};

// Reads the command line; false with the exit code 2 when it is malformed
// (the reason printed).
bool ParseRequest(bool add, QStringList args, Request& r) {
    r.add = add;
    // With no kind at all, only the usage is printed.
    if (args.isEmpty()) {
        StructureUsage(QString());
        return false;
    }
    // Clock fields are added with an item (add item --type clock).
    if (!Kinds().count(args.first()) || (add && args.first() == QLatin1String("clock"))) {
        // The message lists the kinds the command accepts, naming clock only for remove.
        StructureUsage(OwnLabel(OperatorLanguage(), "cli.oneOf")
                           .arg(add ? QStringLiteral("add") : QStringLiteral("remove"),
                                add ? QStringLiteral("group, screen, page, area, item")
                                    : QStringLiteral("group, screen, page, area, item, clock"),
                                args.first()));
        return false;
    }
    r.word = args.first();
    // takeFirst drops the kind, so the loop below sees only options and the project path.
    r.kind = Kinds().at(args.takeFirst());
    const QStringList allowed = OptionsOf(add, r.kind);
    // Every option with its value, checked against what the command takes.
    std::map<QString, QString> values;
    QStringList rest;
    // Arguments not starting with -- are collected as positional; exactly one, the project, must
    // remain.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (!a.startsWith(QLatin1String("--"))) {
            rest << a;
            continue;
        }
        if (!allowed.contains(a)) {
            StructureUsage(OwnLabel(OperatorLanguage(), "cli.unknownOption").arg(a));
            return false;
        }
        // A repeated option, or one at the end with no value, is refused. The next argument is
        // taken as the value even if it starts with --, so --text --page stores --page as the
        // text.
        if (i + 1 >= args.size() || values.count(a)) {
            StructureUsage(OwnLabel(OperatorLanguage(), "cli.optionValue").arg(a));
            return false;
        }
        values[a] = args[++i];
    }
    // Zero or several positional arguments print only the usage.
    if (rest.size() != 1) {
        StructureUsage(QString());
        return false;
    }
    r.project = rest.first();
    QString error;
    // Numeric options are checked after the loop in this fixed order, so the first bad one in this
    // list is reported whatever the typed order.
    for (const char* option :
         {"--group", "--screen", "--page", "--area", "--item", "--field", "--template"}) {
        const auto it = values.find(QLatin1String(option));
        if (it == values.end())
            continue;
        // Surrounding spaces are trimmed; zero, negatives and non-numbers are refused, so every
        // stored index is at least 1.
        const std::optional<int> n = ParseInt32(it->second.trimmed());
        const bool isTemplate = QLatin1String(option) == QLatin1String("--template");
        // --template is also capped at kTemplateCount. For example, --template 3 passes and stores
        // templateIndex 2.
        if (!n || *n < 1 || (isTemplate && *n > kTemplateCount)) {
            StructureUsage(isTemplate ? OwnLabel(OperatorLanguage(), "cli.badValue")
                                            .arg(QLatin1String(option))
                                            .arg(1)
                                            .arg(kTemplateCount)
                                            .arg(it->second)
                                      : OwnLabel(OperatorLanguage(), "cli.badIndex")
                                            .arg(QLatin1String(option), it->second));
            return false;
        }
        if (isTemplate) {
            r.templateIndex = *n - 1;
        } else {
            r.index[QLatin1String(option)] = *n;
        }
    }
    // For example, remove page --group 2 without --page is refused here.
    if (!add && !values.count(OwnIndexOption(r.kind))) {
        StructureUsage(OwnLabel(OperatorLanguage(), "cli.needsOption")
                           .arg(QStringLiteral("remove ") + r.word, OwnIndexOption(r.kind)));
        return false;
    }
    if (add && r.kind == Kind::Area) {
        const auto split = values.find(QStringLiteral("--split"));
        if (split == values.end()) {
            StructureUsage(OwnLabel(OperatorLanguage(), "cli.needsOption")
                               .arg(QStringLiteral("add area"), QStringLiteral("--split")));
            return false;
        }
        const auto way =
            Choice(QStringLiteral("--split"), split->second,
                   {QStringLiteral("left-right"), QStringLiteral("top-bottom")}, &error);
        if (!way) {
            StructureUsage(error);
            return false;
        }
        r.leftRight = *way == 0;
    }
    if (add && r.kind == Kind::Item) {
        const auto type = values.find(QStringLiteral("--type"));
        if (type == values.end()) {
            StructureUsage(OwnLabel(OperatorLanguage(), "cli.needsOption")
                               .arg(QStringLiteral("add item"), QStringLiteral("--type")));
            return false;
        }
        const auto t = Choice(QStringLiteral("--type"), type->second,
                              {QStringLiteral("text"), QStringLiteral("picture"),
                               QStringLiteral("table"), QStringLiteral("clock")},
                              &error);
        if (!t) {
            StructureUsage(error);
            return false;
        }
        // Word positions 0..3 map to item types text 1, picture 2, table 2 and clock 3. So --type
        // table gives itemType 2 with table true.
        r.itemType = *t == 0 ? 1 : *t == 3 ? 3 : 2;
        r.table = *t == 2;
        // The content options that go with each type.
        const QString needed = r.table ? QStringLiteral("--table") : QString();
        const QStringList fitting = *t == 0   ? QStringList{QStringLiteral("--text")}
                                    : *t == 1 ? QStringList{QStringLiteral("--picture")}
                                    : *t == 2 ? QStringList{QStringLiteral("--table")}
                                              : QStringList{QStringLiteral("--clock")};
        // A content option of another type is refused; for example, --type text --picture a.png is
        // refused, naming --picture and text.
        for (const char* option : {"--text", "--picture", "--table", "--clock"})
            if (values.count(QLatin1String(option)) && !fitting.contains(QLatin1String(option))) {
                StructureUsage(OwnLabel(OperatorLanguage(), "cli.notWithType")
                                   .arg(QLatin1String(option), type->second));
                return false;
            }
        if (!needed.isEmpty() && !values.count(needed)) {
            StructureUsage(OwnLabel(OperatorLanguage(), "cli.needsOption")
                               .arg(QStringLiteral("add item --type ") + type->second, needed));
            return false;
        }
        if (const auto text = values.find(QStringLiteral("--text")); text != values.end())
            r.content.text = text->second;
        if (const auto picture = values.find(QStringLiteral("--picture")); picture != values.end())
            r.content.picture = picture->second;
        if (const auto table = values.find(QStringLiteral("--table")); table != values.end())
            r.content.table = table->second;
        if (*t == 3) {
            const auto clock = values.find(QStringLiteral("--clock"));
            if (clock == values.end()) {
                StructureUsage(
                    OwnLabel(OperatorLanguage(), "cli.needsOption")
                        .arg(QStringLiteral("add item --type clock"), QStringLiteral("--clock")));
                return false;
            }
            const auto entry = Choice(QStringLiteral("--clock"), clock->second,
                                      {QStringLiteral("analogue"), QStringLiteral("digital"),
                                       QStringLiteral("two-lines"), QStringLiteral("three-lines")},
                                      &error);
            if (!entry) {
                StructureUsage(error);
                return false;
            }
            r.clock = static_cast<ClockMenuEntry>(*entry);
        }
    }
    return true;
}

// Looks up a message in the session's language, whereas ParseRequest uses the operator's.
QString Own(const Session& s, const char* key) {
    return OwnLabel(s.Language, key);
}

// Points the cursor at what the request names, as clicks on the two trees
// would, after checking that each index exists. The refusal, or empty.
// `add` places the cursor where the window's Add puts the new record after
// it: the page or item to follow, or the area when there is none.
QString Select(Session& s, const Request& r) {
    // Each check compares a 0-based index with the current count, and each refusal gives the
    // 1-based index and that count.
    const TProject& pr = s.project;
    // Add group needs no place and leaves the cursor as loading left it.
    if (r.kind == Kind::Group && r.add)
        return {};
    const int g = r.At("--group") - 1;
    if (g >= pr.groups.size())
        return Own(s, "cli.noGroup").arg(g + 1).arg(pr.groups.size());
    const TGroupParam& group = pr.groups[g];
    if (r.kind == Kind::Group) {
        // A screen index of -1 selects the group itself.
        ClickScreenTree(s, g, -1);
        return {};
    }
    if (r.kind == Kind::Screen) {
        const int screen = r.At("--screen") - 1;
        // An added screen only needs its group selected, so only remove checks the screen index.
        if (!r.add && screen >= group.ScrCount())
            return Own(s, "cli.noScreen").arg(screen + 1).arg(group.ScrCount());
        ClickScreenTree(s, g, r.add ? -1 : screen);
        return {};
    }
    // Pages, areas, items and fields all sit under the group selected here.
    ClickScreenTree(s, g, -1);
    // A page is added after the last one unless --page names the one to follow.
    const int page = r.add && r.kind == Kind::Page && !r.Has("--page") ? group.PageCount() - 1
                                                                       : r.At("--page") - 1;
    // For example, a group of 3 pages with no --page gives page 2, so the new page follows page 3.
    // An empty group gives -1, which passes this check.
    if (page >= group.PageCount())
        return Own(s, "cli.noPage").arg(page + 1).arg(group.PageCount());
    if (r.kind == Kind::Page) {
        // With -1 nothing is clicked in the page tree, and the page goes into the group alone.
        if (page >= 0)
            ClickPageTree(s, page, -1, -1, -1);
        return {};
    }
    // Here page is at least 0: only an added page into an empty group gives -1, and that case
    // returned above.
    const TPageParam& p = group.pages[page];
    const int area = r.At("--area") - 1;
    if (area >= p.areas.size())
        return Own(s, "cli.noArea").arg(area + 1).arg(p.areas.size());
    if (r.kind == Kind::Area) {
        ClickPageTree(s, page, area, -1, -1);
        return {};
    }
    const TItemScrParam& a = p.areas[area];
    // An item is added after the last one unless --item names the one to
    // follow; a clock goes on a new first text item unless --item names one.
    int item = r.At("--item") - 1;
    // For example, an area of 4 items gives item 3 for a text item, or -1 for a clock, so no item
    // is selected.
    if (r.add && !r.Has("--item"))
        item = r.itemType == 3 ? -1 : a.itemcount() - 1;
    if (item >= a.itemcount())
        return Own(s, "cli.noItem").arg(item + 1).arg(a.itemcount());
    if (r.kind == Kind::Item) {
        ClickPageTree(s, page, area, item, -1);
        return {};
    }
    // Only remove clock reaches here, with the item from --item and the field from --field.
    const TItemParam& it = a.items[item];
    const int field = r.At("--field") - 1;
    if (field >= it.ClockCount())
        return Own(s, "cli.noField").arg(field + 1).arg(it.ClockCount());
    ClickPageTree(s, page, area, item, field);
    return {};
}

// What a refused addition ran into, when the operation gave no message: the
// limits of the place it was to go.
QString FullRefusal(const Session& s, const Request& r) {
    // Indexes come from At, so an absent option is reported as 1.
    switch (r.kind) {
    case Kind::Group:
        return Own(s, "cli.fullGroups").arg(TProject::kGroupLimit);
    case Kind::Screen:
        return Own(s, "cli.fullScreens").arg(r.At("--group")).arg(TGroupParam::kScreenCapacity);
    case Kind::Page:
        return Own(s, "cli.fullPages").arg(r.At("--group")).arg(TGroupParam::kPageLimit);
    case Kind::Area:
        return Own(s, "cli.fullAreas").arg(r.At("--page"));
    case Kind::Item:
    case Kind::Clock:
        return Own(s, "cli.fullItems").arg(r.At("--area"));
    }
    return {};
}

// The change itself, on the edit layer as the window's commands make it.
bool Change(Session& s, const Request& r, QString* refusal) {
    // Remove deletes whatever Select left selected.
    if (!r.add) {
        // The last area stays: a page is never without one.
        if (r.kind == Kind::Area && s.CurrentPage()->itemscrcount() <= 1) {
            *refusal = Own(s, "cli.lastArea").arg(r.At("--page"));
            return false;
        }
        return DeleteSelection(s);
    }
    switch (r.kind) {
    case Kind::Group:
        return AddGroup(s);
    case Kind::Screen:
        return AddScreen(s);
    case Kind::Page:
        // The limit is named below in the operator's language.
        if (s.CurrentGroup()->PageCount() >= TGroupParam::kPageLimit)
            return false;
        // Other refusals come back through refusal from AddTemplatePage.
        return AddTemplatePage(s, r.templateIndex, refusal);
    case Kind::Area:
        return SplitCurrentArea(s, r.leftRight);
    case Kind::Item:
        // A clock item comes from AddClockMenuFields. Each refusal it returns becomes one line,
        // and an empty list means success.
        if (r.itemType == 3) {
            const QStringList refused =
                AddClockMenuFields(s, r.clock, QDateTime::currentDateTime());
            *refusal = refused.join(QLatin1Char('\n'));
            return refused.isEmpty();
        }
        return AddItem(s, r.itemType, refusal);
    case Kind::Clock:
        // ParseRequest refuses add clock, so this case only falls through to false.
        break;
    }
    return false;
}

} // namespace

int CmdNew(QStringList args) {
    // --force may stand anywhere. Once it is taken, any other option is unknown and exactly one
    // path must remain.
    const bool force = TakeFlag(args, QStringLiteral("--force"));
    const QString unknown = UnknownOption(args);
    if (args.size() != 1 || !unknown.isEmpty()) {
        if (!unknown.isEmpty())
            Err(OwnLabel(OperatorLanguage(), "cli.unknownOption").arg(unknown));
        Err(QString::fromLatin1(kNewUsage));
        return 2;
    }
    Session s = MakeSession();
    const QString path = args[0];
    const QFileInfo info(path);
    // A folder or a device is never replaced, --force or not.
    if (info.exists() && !info.isFile()) {
        // kMaxProjectFileBytes >> 20 gives the size limit in whole mebibytes for the message.
        Err(Own(s, "read.notRegular").arg(path).arg(kMaxProjectFileBytes >> 20));
        return 1;
    }
    if (info.exists() && !force) {
        Err(Own(s, "cli.exists").arg(path));
        return 1;
    }
    // The card library is filled with the first group, as the window's New
    // leaves it.
    s.project.groups.clear();
    s.project.unknownXml.clear();
    QString error;
    // Written in the session's language; any failure message comes back through error.
    if (!WriteProjectFile(s.project, path, &error, s.Language)) {
        Err(error);
        return 1;
    }
    Out(Own(s, "cli.created").arg(path));
    return 0;
}

int CmdStructure(const QString& command, QStringList args) {
    // Help is looked for anywhere in the arguments, before parsing, and ends with exit 0.
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        Out(QString::fromLatin1(kStructureUsage));
        return 0;
    }
    Request r;
    if (!ParseRequest(command == QLatin1String("add"), args, r))
        return 2;

    // The session lives in the editor, which Apply changes; s is reset to a fresh session before
    // loading.
    EditorController editor;
    Session& s = editor.session();
    s = MakeSession();
    // Picture and table files are checked before the project is read, so a refused input file
    // leaves the project untouched.
    for (const std::optional<QString>* file : {&r.content.picture, &r.content.table}) {
        if (!*file)
            continue;
        const QString refusal = InputFileRefusal(**file, s.Language);
        if (!refusal.isEmpty()) {
            Err(refusal);
            return 1;
        }
    }
    // A missing path or a folder is refused here, before LoadProject.
    if (!QFileInfo(r.project).isFile()) {
        Err(OwnLabel(s.Language, "cli.cannotRead").arg(r.project));
        return 1;
    }
    // Stored as an absolute path; the final write goes to this path.
    s.ProjectFile = QFileInfo(r.project).absoluteFilePath();
    // Collects what dialogs would show; on a failed load, each collected message is printed.
    SilentDialogs dialogs;
    if (!LoadProject(s, dialogs)) {
        for (const QString& m : dialogs.messages)
            Err(m);
        return 1;
    }
    // A non-empty answer ends with exit 1 before any edit; the code here prints nothing itself.
    if (!RefuseRewrite(s).isEmpty())
        return 1;
    const QString where = Select(s, r);
    if (!where.isEmpty()) {
        Err(where);
        return 1;
    }
    QString refusal;
    // The change runs as one step on the live session. A false result prints the operation's
    // refusal or, when it gave none, the limits from FullRefusal.
    if (!editor.Apply(EditStep::Of(s, CaptionKey()),
                      [&](Session& live) { return Change(live, r, &refusal); })) {
        Err(refusal.isEmpty() ? FullRefusal(s, r) : refusal);
        return 1;
    }
    // The new item's content, as `edit` would write it there.
    if (r.add && r.kind == Kind::Item && r.itemType != 3) {
        // Clock items skip this block; their fields come with the addition itself.
        ItemEditRequest content = r.content;
        // NeedsOffice decides whether the busy notice is printed before drawing.
        if (content.table) {
            if (NeedsOffice(*content.table))
                Out(OwnLabel(s.Language, "table.busy"));
            // Drawing runs inline, through a JobService built on the same editor at each call.
            content.drawTable = [&editor](const QString& workbook) {
                JobService jobs(editor, JobRunner::Mode::Inline);
                return jobs.DrawTable(workbook);
            };
        }
        // With no text, picture or table nothing is applied, and the item stays as added.
        const bool any = content.text || content.picture || content.table;
        // The cursor, as the addition left it, gives the address the content is written to.
        const ItemAddress at{s.cursor.CurGroup, s.cursor.CurPage, s.cursor.CurArea,
                             s.cursor.CurItem};
        QString notice;
        const QString refused = any ? ApplyItemEditRequest(s, at, content, &notice) : QString();
        if (!refused.isEmpty()) {
            Err(refused);
            return 1;
        }
        // A notice is printed but does not change the exit code.
        if (!notice.isEmpty())
            Err(notice);
    }
    // Written beside the project and renamed over it: a failed write leaves
    // the project as it was.
    if (!RefuseRewrite(s).isEmpty())
        return 1;
    QString error;
    if (!WriteProjectFile(s.project, s.ProjectFile, &error, s.Language)) {
        Err(error);
        return 1;
    }
    // Success prints the path as typed, not the absolute one.
    Out(OwnLabel(s.Language, "cli.edited").arg(r.project));
    return 0;
}

} // namespace quorlin::cli
