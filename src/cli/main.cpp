/*
 * Sets up process-wide state (memory, the toolkit message filter, LED fonts, the offscreen
 * platform) before creating the QGuiApplication, then dispatches the first argument by exact name
 * to a handler in kCommands. Alone, --version prints the version. No arguments print the overview
 * and exit 2, while --help or -h print it and exit 0. A --help straight after a command prints
 * that command's help unless the command has ownHelp, in which case the handler receives it. An
 * unknown command prints an error with the overview and exits 2.
 */
#include "clicommon.h"

#include "model/processmemory.h"
#include "render/fontmap.h"

#include <QGuiApplication>

#include <cstdio>
#include <iterator>

namespace {

using namespace quorlin::cli;

// Appended to the full overview and to the help of every command marked takesLink.
const char kLinkLines[] =
    "LINK := --project FILE [--group N] [--screen N]     (1-based, default 1; the screen's own "
    "link)\n"
    "      | --udp IP [--local-port N]                   (default local port 11024)\n"
    "      | --serial DEVICE [--baud B] [--address A]    (default 38400, address 1)\n"
    "--wait-ms N overrides the reply wait time.";

// Adapts CmdControl, which takes its list by value, to the handler pointer type of kCommands.
int Control(const QString& command, const QStringList& args) {
    return CmdControl(command, args);
}

// Every command with its lines of the overview. `--help` after a command prints
// these lines, unless the command explains itself at more length (`ownHelp`).
const struct Command {
    const char* name;
    const char* usage;
    // Handlers receive the command name so that CmdControl and CmdStructure can tell which of
    // their commands was called; the other lambdas ignore it.
    int (*run)(const QString& command, const QStringList& args);
    // Makes the command's help end with kLinkLines.
    bool takesLink = false;
    // Passes --help through to the handler instead of printing the usage lines.
    bool ownHelp = false;
} kCommands[] = {
    {"dump", "dump PROJECT                          print the whole project as JSON\n",
     [](const QString&, const QStringList& a) { return CmdDump(a); }},
    {"resave", "resave IN OUT                         read a project and write it again\n",
     [](const QString&, const QStringList& a) { return CmdResave(a); }},
    {"language-files",
     "language-files DIR [--with-traditional]\n"
     "                                        write the language files into DIR\n",
     [](const QString&, const QStringList& a) { return CmdLanguageFiles(a); }},
    {"render",
     "render PROJECT --out DIR [--group N] [--at \"yyyy-MM-dd HH:mm:ss\"]\n"
     "                                        every frame and page as PNG files\n",
     [](const QString&, const QStringList& a) { return CmdRender(a); }},
    {"power", "power on|off LINK\n", Control, true},
    {"time", "time [--adjust SECONDS] LINK\n", Control, true},
    {"brightness", "brightness LEVEL LINK\n", Control, true},
    {"schedule", "schedule --on HH:MM --off HH:MM [--rule 0|1] LINK\n", Control, true},
    {"params",
     "params read [--json] LINK             print the controller's parameters\n"
     "  params write LINK                     send the screen's stored card parameters (needs "
     "--project)\n",
     Control, true},
    {"network", "network [--new-ip IP] [--new-port N] [--new-address N] [--new-baud B] LINK\n",
     Control, true},
    {"screen",
     "screen PROJECT [--group G] [--screen S] [--udp IP [--local-port N] |\n"
     "         --serial PORT [--baud B] [--address A]] [--size WxH] [--colour 0|1|2]\n"
     "         [--card-mode 0|1|2] [--card-type NAME|INDEX] [--usb 0|1]\n"
     "                                        show or set a screen's link and card\n",
     [](const QString&, const QStringList& a) { return CmdScreen(a); }, false, true},
    {"param-password",
     "param-password                        new advanced-settings password from stdin\n",
     [](const QString&, const QStringList& a) { return CmdParamPassword(a); }},
    {"send",
     "send PROJECT [--group N] [--screen N | --all-screens | --all-groups]\n"
     "       [--list-only | --dry-run | --changed-only] [--wait-ms N]\n"
     "       [--at \"yyyy-MM-dd HH:mm:ss\"]\n"
     "       [--udp IP [--local-port N] | --serial DEVICE [--baud B] [--address A]]\n"
     "                                        send the programme to the screens\n",
     [](const QString&, const QStringList& a) { return CmdSend(a); }, false, true},
    {"export-usb",
     "export-usb PROJECT [--group N] [--screen N] [--dir DIR]\n"
     "                                        write the screen's USB export files\n",
     [](const QString&, const QStringList& a) { return CmdExportUsb(a); }},
    {"edit",
     "edit PROJECT [--group G] [--page P] [--area A] [--item I] [--text TEXT | --rtf FILE]\n"
     "       [--picture FILE | --table WORKBOOK] [--effect 0..21] [--speed 1..16] [--stay "
     "0..255]\n"
     "                                        change one item and write the project back\n",
     [](const QString&, const QStringList& a) { return CmdEdit(a); }},
    {"new", "new PROJECT [--force]                 an empty project file\n",
     [](const QString&, const QStringList& a) { return CmdNew(a); }},
    {"add",
     "add group PROJECT\n"
     "  add screen PROJECT [--group G]\n"
     "  add page PROJECT [--group G] [--page P] [--template 1..16]\n"
     "  add area PROJECT [--group G] [--page P] [--area A] --split left-right|top-bottom\n"
     "  add item PROJECT [--group G] [--page P] [--area A] [--item I]\n"
     "       --type text|picture|table|clock [--text TEXT] [--picture FILE]\n"
     "       [--table WORKBOOK] [--clock analogue|digital|two-lines|three-lines]\n"
     "                                        add to a project and write it back\n",
     [](const QString& c, const QStringList& a) { return CmdStructure(c, a); }},
    {"remove",
     "remove group|screen|page|area|item|clock PROJECT [--group G] [--screen S]\n"
     "       [--page P] [--area A] [--item I] [--field F]\n"
     "                                        remove what the options name and write the\n"
     "                                        project back\n",
     [](const QString& c, const QStringList& a) { return CmdStructure(c, a); }},
    {"preview",
     "preview PROJECT [--group G] [--screen S] [--page P] --seconds N --out FILE.gif\n"
     "          [--at \"yyyy-MM-dd HH:mm:ss\"] [--scale K]\n"
     "                                        an animated GIF of the programme as played\n",
     [](const QString&, const QStringList& a) { return CmdPreview(a); }, false, true},
    {"discover",
     "discover --udp IP | --udp-range A.B.C. [--local-port N] [--interface IF]\n"
     "  discover --serial DEVICE|all [--from A] [--to B]\n"
     "                                        list the controllers that answer\n",
     [](const QString&, const QStringList& a) { return CmdDiscover(a); }},
};

// Each usage string is prefixed with two spaces; its own later lines are already indented to line
// up under that prefix.
QString Overview() {
    QString text = QStringLiteral("usage: quorlin-cli COMMAND ...\n"
                                  "  --version                             print the program's "
                                  "version\n");
    for (const Command& c : kCommands)
        text += QStringLiteral("  ") + QString::fromLatin1(c.usage);
    return text + QString::fromLatin1(kLinkLines);
}

QString CommandHelp(const Command& c) {
    // Uses the same usage string as the overview, so both stay in step.
    QString text = QStringLiteral("usage: quorlin-cli ") + QString::fromLatin1(c.usage);
    if (c.takesLink)
        text += QString::fromLatin1(kLinkLines);
    // Drops the trailing newline that every usage string ends with.
    return text.trimmed();
}

bool IsHelp(const QString& arg) {
    return arg == QLatin1String("--help") || arg == QLatin1String("-h");
}

// The toolkit's notes on its own set-up (a missing XDG_RUNTIME_DIR, font
// fallbacks, the platform plugin) are meant for its developers and would mix
// with the command's output; only its reports of real failures are shown.
// QT_LOGGING_RULES brings them all back for whoever debugs.
void QuietToolkitNotes(QtMsgType type, const QMessageLogContext&, const QString& text) {
    // Drops debug, info and warning messages. Qt still aborts after a fatal message once this
    // handler returns.
    if (type != QtCriticalMsg && type != QtFatalMsg)
        return;
    // Written straight to stderr, bypassing Err, in the local 8-bit encoding.
    const QByteArray line = text.toLocal8Bit() + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
}

} // namespace

int main(int argc, char* argv[]) {
    // Called before the QGuiApplication exists.
    quorlin::KeepFreedMemory();
    // Setting QT_LOGGING_RULES leaves Qt's default handler in place, so every note is shown.
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qInstallMessageHandler(QuietToolkitNotes);
    quorlin::PrepareLedFonts();
    // Text is drawn without a display; the offscreen platform serves unless
    // the caller chose another.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // QSettings locates its storage by these names, so the settings MakeSession reads depend on
    // them being set first.
    QCoreApplication::setApplicationName(QStringLiteral("Quorlin"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quorlin"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORLIN_VERSION));
    // Drops the program name.
    QStringList args = app.arguments().mid(1);
    // --version counts only when it stands alone; with anything after it, it is looked up as a
    // command and reported as unknown.
    if (args.size() == 1 && args[0] == QLatin1String("--version")) {
        Out(QStringLiteral("quorlin-cli ") + QCoreApplication::applicationVersion());
        return 0;
    }
    if (args.isEmpty() || IsHelp(args[0])) {
        Out(Overview());
        // No arguments is a usage error (2); an explicit request for help succeeds (0).
        return args.isEmpty() ? 2 : 0;
    }
    const QString command = args.takeFirst();
    for (const Command& c : kCommands) {
        if (command != QLatin1String(c.name))
            continue;
        // Help counts only as the first word after the command; later in the list it is left to
        // the handler.
        if (!c.ownHelp && !args.isEmpty() && IsHelp(args[0])) {
            Out(CommandHelp(c));
            return 0;
        }
        return c.run(command, args);
    }
    Err(QStringLiteral("Unknown command \"%1\".\n").arg(command) + Overview());
    return 2;
}
