#include "clicommon.h"

#include "render/fontmap.h"

#include <QGuiApplication>

namespace {

const char kUsage[] =
    "usage: quorlin-cli COMMAND ...\n"
    "  dump PROJECT                          print the whole project as JSON\n"
    "  resave IN OUT                         read a project and write it again\n"
    "  language-files DIR [--with-traditional]\n"
    "                                        write the language files into DIR\n"
    "  render PROJECT --out DIR [--group N] [--at \"yyyy-MM-dd HH:mm:ss\"]\n"
    "                                        every frame and page as PNG files\n"
    "  power on|off LINK\n"
    "  time [--adjust SECONDS] LINK\n"
    "  brightness LEVEL LINK\n"
    "  schedule --on HH:MM --off HH:MM [--rule 0|1] LINK\n"
    "  params read [--json] LINK             print the controller's parameters\n"
    "  params write LINK                     send the screen's stored card parameters (needs "
    "--project)\n"
    "  network [--new-ip IP] [--new-port N] [--new-address N] [--new-baud B] LINK\n"
    "  screen PROJECT [--group G] [--screen S] [--udp IP [--local-port N] |\n"
    "         --serial PORT [--baud B] [--address A]] [--size WxH] [--colour 0|1|2]\n"
    "         [--card-mode 0|1|2] [--card-type NAME|INDEX] [--usb 0|1]\n"
    "                                        show or set a screen's link and card\n"
    "  param-password                        new advanced-settings password from stdin\n"
    "  send PROJECT [--group N] [--screen N | --all-screens | --all-groups]\n"
    "       [--list-only | --dry-run]\n"
    "       [--udp IP [--local-port N] | --serial DEVICE [--baud B] [--address A]]\n"
    "                                        send the programme to the screens\n"
    "  export-usb PROJECT [--group N] [--screen N] [--dir DIR]\n"
    "                                        write the screen's USB export files\n"
    "  edit PROJECT [--group G] [--page P] [--area A] [--item I] [--text TEXT | --rtf FILE]\n"
    "       [--picture FILE | --table WORKBOOK] [--effect 0..21] [--speed 1..16] [--stay 0..255]\n"
    "                                        change one item and write the project back\n"
    "  discover --udp IP | --udp-range A.B.C. [--local-port N] [--interface IF]\n"
    "  discover --serial DEVICE|all [--from A] [--to B]\n"
    "                                        list the controllers that answer\n"
    "LINK := --project FILE [--group N] [--screen N]     (1-based, default 1; the screen's own "
    "link)\n"
    "      | --udp IP [--local-port N]                   (default local port 11024)\n"
    "      | --serial DEVICE [--baud B] [--address A]    (default 38400, address 1)\n"
    "--wait-ms N overrides the reply wait time.";

} // namespace

int main(int argc, char* argv[]) {
    quorlin::PrepareLedFonts();
    // Text is drawn without a display; the offscreen platform serves unless
    // the caller chose another.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quorlin"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quorlin"));
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h")) {
        quorlin::cli::Out(QString::fromLatin1(kUsage));
        return args.isEmpty() ? 2 : 0;
    }
    const QString command = args.takeFirst();
    using namespace quorlin::cli;
    if (command == QLatin1String("dump"))
        return CmdDump(args);
    if (command == QLatin1String("resave"))
        return CmdResave(args);
    if (command == QLatin1String("language-files"))
        return CmdLanguageFiles(args);
    if (command == QLatin1String("render"))
        return CmdRender(args);
    if (command == QLatin1String("export-usb"))
        return CmdExportUsb(args);
    if (command == QLatin1String("discover"))
        return CmdDiscover(args);
    if (command == QLatin1String("send"))
        return CmdSend(args);
    if (command == QLatin1String("screen"))
        return CmdScreen(args);
    if (command == QLatin1String("param-password"))
        return CmdParamPassword(args);
    if (command == QLatin1String("edit"))
        return CmdEdit(args);
    for (const char* c : {"power", "time", "brightness", "schedule", "params", "network"})
        if (command == QLatin1String(c))
            return CmdControl(command, args);
    Err(QStringLiteral("Unknown command \"%1\".\n").arg(command) + QString::fromLatin1(kUsage));
    return 2;
}
