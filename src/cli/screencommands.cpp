/*
 * Shows or edits the link and card settings of one screen in a project file, and sets the
 * advanced-settings password. The screen command takes every option first and checks each value,
 * collecting all refusals, before the project is read, so that a refusal leaves the file as it
 * was. With no setting given, it prints the screen's parameters. Otherwise it changes the
 * in-memory screen, runs the card-type and group-size steps through the session, writes the
 * project back to the same file and prints the result. Usage errors exit with 2, and load or write
 * failures with 1.
 */
#include "clicommon.h"

#include "edit/cardparams.h"
#include "edit/paramlock.h"
#include "lang/genformfun.h"
#include "lang/ownlabels.h"
#include "model/projectfile.h"
#include "model/startup.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <optional>

namespace quorlin::cli {
namespace {

// Longer passwords are refused: nobody types more, and the hash cost grows
// with the length.
constexpr int kMaxParamPasswordLength = 64;

const char kScreenUsage[] =
    "usage: quorlin-cli screen PROJECT [--group G] [--screen S] [SETTINGS]\n"
    "  without SETTINGS: shows the screen's link and card parameters\n"
    "  --group G, --screen S             1-based, default 1\n"
    "SETTINGS (the project is written back only when every value is valid):\n"
    "  --udp IP [--local-port N]         network link (local port 1..65535)\n"
    "  --serial PORT [--baud B] [--address A]\n"
    "                                    serial link: port number 1..255, baud 9600,\n"
    "                                    19200, 38400, 57600 or 115200, address 0..255\n"
    "  --size WxH                        screen size in dots, 8..8192 each\n"
    "  --colour 0|1|2                    one colour, two colours, full colour\n"
    "  --card-mode 0|1|2                 controller model\n"
    "  --card-type NAME|INDEX            display type of the card-type library\n"
    "  --usb 0|1                         write the parameter file with the USB export";

// Prints the optional error and the usage text on the error stream and returns 2, so callers can
// write `return ScreenUsage(...)`.
int ScreenUsage(const QString& error) {
    if (!error.isEmpty())
        Err(error);
    Err(QString::fromLatin1(kScreenUsage));
    return 2;
}

// A whole decimal number within [low, high]; nullopt otherwise.
std::optional<int> Bounded(const QString& text, int low, int high) {
    // At most nine digits keeps toInt within int. Signs, spaces and empty text fail the match;
    // leading zeros are allowed, so "0255" reads as 255.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    const int v = text.toInt();
    return v >= low && v <= high ? std::optional<int>(v) : std::nullopt;
}

bool IsIpv4(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString& p : parts)
        if (p.size() > 3 || !Bounded(p, 0, 255))
            return false;
    return true;
}

// Empty or all-blank label text prints as "(none)".
QString Item(const Session& s, Lan table, int index) {
    const QString t = s.labels.Text(table, index).trimmed();
    return t.isEmpty() ? QStringLiteral("(none)") : t;
}

// Takes 0-based group and screen indexes, which the caller has already checked against the
// project.
void Show(const Session& s, int group, int screen) {
    const TGroupParam& g = s.project.groups[group];
    const TScrParam& scr = g.screens[screen];
    const TScrSendParam& p = scr.SendParam;
    const TScrCardParam& c = scr.CardParam;
    Out(QStringLiteral("group %1 \"%2\", screen %3 \"%4\"")
            .arg(group + 1)
            .arg(g.GroupName)
            .arg(screen + 1)
            .arg(scr.ScrName));
    // Send mode 0 is shown as a serial link; any other value is shown as network.
    if (p.ScrSendMode == 0)
        Out(QStringLiteral("link: serial, port %1, %2 baud, address %3")
                .arg(p.ScrComPort)
                .arg(p.ScrBps)
                .arg(p.ScrAddress));
    else
        Out(QStringLiteral("link: network, %1, local port %2").arg(p.ScrIP).arg(p.ScrPort));
    Out(QStringLiteral("size: %1 x %2").arg(c.ScrWidth).arg(c.ScrHeight));
    Out(QStringLiteral("colour: %1 %2")
            .arg(c.ScrColorSign)
            .arg(Item(s, Lan::LanCardColorSignStr, c.ScrColorSign)));
    Out(QStringLiteral("card mode: %1 %2")
            .arg(c.ScrCardMode)
            .arg(Item(s, Lan::LanCardModeStr, c.ScrCardMode)));
    const TCardLibrary& lib = s.project.cards;
    // The index must lie below both the library count and kSlots. Indexes below kBuiltIn take
    // their name from the label table, and higher ones from the library entry; anything out of
    // range prints "(none)".
    const QString typeName =
        scr.ScrType >= 0 && scr.ScrType < std::min(lib.count, TCardLibrary::kSlots)
            ? (scr.ScrType < TCardLibrary::kBuiltIn ? Item(s, Lan::LanCardTypeStr, scr.ScrType)
                                                    : lib.entries[size_t(scr.ScrType)].ScrCardName)
            : QStringLiteral("(none)");
    Out(QStringLiteral("card type: %1 %2").arg(scr.ScrType).arg(typeName));
    Out(QStringLiteral("wiring: mode %1, OE %2, data %3, scan %4, rows %5, columns %6, "
                       "direction %7, row order %8, column order %9")
            .arg(c.ScrCols)
            .arg(c.ScrOESign)
            .arg(c.ScrDataSign)
            .arg(c.ScrScan)
            .arg(c.ScrRowS)
            .arg(c.ScrRow_F)
            .arg(c.ScrCol_F)
            .arg(c.ScrRowOrder)
            .arg(c.ScrColorOrder));
    Out(QStringLiteral("unit board: %1 x %2").arg(c.scrCardWidth).arg(c.scrCardHeight));
    Out(QStringLiteral("usb: %1").arg(p.SaveToUSB));
}

// The library entry named by `text`: its index, or the entry whose name in
// the list (the built-in names in the current language) is the text.
int CardTypeIndex(const Session& s, const QString& text) {
    // The list is built the way the card editor builds it, so indexes and names match what the
    // display-type list offers.
    CardEditorValues v;
    RefillCardTypeList(v, s.project.cards, s.labels);
    // A number is tried first: "3" picks entry 3 even if another entry is named "3". Only text
    // that is not an in-range index is matched by trimmed name.
    if (const std::optional<int> n = Bounded(text, 0, int(v.comDisTypeItems.size()) - 1))
        return *n;
    for (int i = 0; i < v.comDisTypeItems.size(); ++i)
        if (v.comDisTypeItems[i].trimmed() == text.trimmed())
            return i;
    return -1;
}

} // namespace

int CmdScreen(QStringList args) {
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        Out(QString::fromLatin1(kScreenUsage));
        return 0;
    }
    bool ok = true;
    // Every option goes through this lambda, so they all share `ok`, and one option without its
    // value refuses the command.
    const auto take = [&](const char* name) {
        return TakeOption(args, QString::fromLatin1(name), {}, &ok);
    };
    const QString groupText = take("--group");
    const QString screenText = take("--screen");
    const QString udp = take("--udp");
    const QString localPort = take("--local-port");
    const QString serial = take("--serial");
    const QString baud = take("--baud");
    const QString address = take("--address");
    const QString size = take("--size");
    const QString colour = take("--colour");
    const QString cardMode = take("--card-mode");
    const QString cardType = take("--card-type");
    const QString usb = take("--usb");
    if (!ok)
        return ScreenUsage(QStringLiteral("An option lacks its value."));
    if (const QString unknown = UnknownOption(args); !unknown.isEmpty())
        return ScreenUsage(OwnLabel(OperatorLanguage(), "cli.unknownOption").arg(unknown));
    if (args.size() != 1 || args[0].startsWith(QLatin1String("--")))
        return ScreenUsage(args.isEmpty() ? QStringLiteral("Name the project file.")
                                          : QStringLiteral("Unexpected \"%1\".").arg(args.last()));
    // Null means absent here, so even an empty --udp value counts as given.
    if (!udp.isNull() && !serial.isNull())
        return ScreenUsage(QStringLiteral("Give either --udp or --serial."));
    // The sub-options need their link: --local-port needs --udp, and --baud or --address need
    // --serial.
    if ((!localPort.isNull() && udp.isNull()) ||
        ((!baud.isNull() || !address.isNull()) && serial.isNull()))
        return ScreenUsage(QStringLiteral("--local-port goes with --udp, --baud and --address with "
                                          "--serial."));

    // Every value is checked before the project is read, so a refusal
    // leaves the file as it was.
    QStringList bad;
    // An absent option yields nullopt with no message; a present but invalid one yields nullopt
    // and appends its message, so every refusal is reported together.
    const auto check = [&bad](const QString& text, int low, int high, const char* what) {
        std::optional<int> v;
        if (!text.isNull()) {
            v = Bounded(text.trimmed(), low, high);
            if (!v)
                bad.append(QStringLiteral("%1 must be %2..%3, not \"%4\".")
                               .arg(QLatin1String(what))
                               .arg(low)
                               .arg(high)
                               .arg(text));
        }
        return v;
    };
    // These upper bounds are the model's limits, not this project's sizes; the real group and
    // screen are checked after the load.
    const auto group = check(groupText, 1, TProject::kGroupLimit, "--group");
    const auto screen = check(screenText, 1, TGroupParam::kScreenCapacity, "--screen");
    const auto port = check(localPort, 1, 65535, "--local-port");
    const auto comPort = check(serial, 1, 255, "--serial");
    // The range only filters the number; the list check below limits it to the five listed rates.
    const auto baudRate = check(baud, 1, 115200, "--baud");
    const auto addr = check(address, 0, 255, "--address");
    const auto colourIndex = check(colour, 0, 2, "--colour");
    const auto modeIndex = check(cardMode, 0, 2, "--card-mode");
    const auto usbFlag = check(usb, 0, 1, "--usb");
    if (!udp.isNull() && !IsIpv4(udp))
        bad.append(
            QStringLiteral("--udp needs an IPv4 address like 192.168.0.198, not \"%1\".").arg(udp));
    // Checked only when the number itself was valid, so a bad --baud gets one message, not two.
    if (baudRate && !QList<int>{9600, 19200, 38400, 57600, 115200}.contains(*baudRate))
        bad.append(QStringLiteral("--baud must be 9600, 19200, 38400, 57600 or 115200."));
    std::optional<int> width, height;
    if (!size.isNull()) {
        // Lower-casing accepts "256X64". Anything other than two parts, such as "256x64x2", leaves
        // width empty and is refused.
        const QStringList wh = size.toLower().split(QLatin1Char('x'));
        if (wh.size() == 2) {
            width = Bounded(wh[0].trimmed(), 8, 8192);
            height = Bounded(wh[1].trimmed(), 8, 8192);
        }
        if (!width || !height)
            bad.append(QStringLiteral("--size must be WxH with 8..8192 each, like 256x64, not "
                                      "\"%1\".")
                           .arg(size));
    }
    if (!bad.isEmpty()) {
        Err(bad.join(QLatin1Char('\n')));
        return 2;
    }

    Session s = MakeSession();
    if (!QFileInfo(args[0]).isFile()) {
        Err(QStringLiteral("No project file \"%1\".").arg(args[0]));
        return 1;
    }
    s.ProjectFile = QFileInfo(args[0]).absoluteFilePath();
    SilentDialogs dialogs;
    if (!LoadProject(s, dialogs)) {
        Err(dialogs.messages.join(QLatin1Char('\n')));
        return 1;
    }
    // --group and --screen default to 1. Valid values are at least 1, so both indexes are at least
    // 0 and only the upper bounds need checking here.
    const int g = group.value_or(1) - 1, i = screen.value_or(1) - 1;
    if (g >= s.project.groups.size() || i >= s.project.groups[g].ScrCount()) {
        Err(QStringLiteral("The project has no screen %1 in group %2.").arg(i + 1).arg(g + 1));
        return 1;
    }
    // The later editing calls receive only the session, so the cursor is what names this screen to
    // them.
    s.cursor.SelKind = SelScreen;
    s.cursor.CurGroup = g;
    s.cursor.CurScreen = i;
    // --local-port, --baud and --address alone cannot reach this point without their link option,
    // so they need no term of their own.
    const bool changes = !udp.isNull() || !serial.isNull() || !size.isNull() || colourIndex ||
                         modeIndex || !cardType.isNull() || usbFlag;
    if (!changes) {
        Show(s, g, i);
        return 0;
    }

    TScrParam& scr = s.project.groups[g].screens[i];
    TScrSendParam& p = scr.SendParam;
    // --udp switches to the network link (mode 1); the stored local port is kept unless
    // --local-port was given.
    if (!udp.isNull()) {
        p.ScrSendMode = 1;
        p.ScrIP = udp;
        if (port)
            p.ScrPort = *port;
    }
    // `comPort` is set only for a valid --serial, which switches to the serial link (mode 0). Baud
    // and address change only when they are given.
    if (comPort) {
        p.ScrSendMode = 0;
        p.ScrComPort = *comPort;
        if (baudRate)
            p.ScrBps = *baudRate;
        if (addr)
            p.ScrAddress = *addr;
    }
    if (usbFlag)
        p.SaveToUSB = *usbFlag;
    if (colourIndex)
        scr.CardParam.ScrColorSign = *colourIndex;
    if (modeIndex)
        scr.CardParam.ScrCardMode = *modeIndex;
    if (!cardType.isNull()) {
        const int type = CardTypeIndex(s, cardType);
        // The project is already loaded but not yet written, so this refusal leaves the file
        // unchanged and drops the changes made above.
        if (type < 0) {
            Err(QStringLiteral("The card-type library has no type \"%1\".").arg(cardType));
            return 2;
        }
        // As a pick in the display-type list followed by a store.
        CardEditorValues v;
        ShowCardEditor(s, v);
        SelectCardType(s, v, type);
        scr.ScrType = type;
    }
    // Width and height are always valid together, because either being invalid was refused before
    // the load.
    if (width) {
        scr.CardParam.ScrWidth = *width;
        scr.CardParam.ScrHeight = *height;
        // Storing a screen size may make the group follow its first screen's size, or may be
        // refused; a refusal exits with 2 before anything is written.
        const GroupSizeFollow follow = CheckGroupSizeAfterStore(s);
        if (!follow.error.isEmpty()) {
            Err(follow.error);
            return 2;
        }
        if (follow.resized)
            Out(QStringLiteral("The group follows its first screen: %1 x %2.")
                    .arg(s.project.groups[g].width)
                    .arg(s.project.groups[g].height));
    }
    // A non-empty answer from RefuseRewrite stops the command with 1 and the file is not written.
    if (!RefuseRewrite(s).isEmpty())
        return 1;
    QString error;
    if (!WriteProjectFile(s.project, s.ProjectFile, &error)) {
        Err(error);
        return 1;
    }
    // The parameters are printed after a successful write, so they show what the file now holds.
    Show(s, g, i);
    return 0;
}

int CmdParamPassword(QStringList args) {
    if (!args.isEmpty()) {
        Err(QStringLiteral("usage: quorlin-cli param-password   (reads the new password of the "
                           "advanced card settings from standard input, one line)"));
        return 2;
    }
    // Read from standard input so that the password never stands in the
    // command line or the shell history; no more of it than the longest
    // password taken, as the hash runs thousands of rounds over all of it.
    QTextStream in(stdin);
    // Reads at most one character past the limit, so a 65-character line is seen as too long
    // without reading the rest of the input.
    const QString password = in.readLine(kMaxParamPasswordLength + 1);
    // An empty line and an immediate end of input both give an empty string and change nothing.
    if (password.isEmpty()) {
        Err(QStringLiteral("The password is empty; nothing was changed."));
        return 1;
    }
    // The session is made only after the line is read; it supplies the language of the message and
    // the path of the settings file.
    const Session s = MakeSession();
    if (password.size() > kMaxParamPasswordLength) {
        Err(OwnLabel(s.Language, "guard.passwordLength").arg(kMaxParamPasswordLength));
        return 1;
    }
    QString error;
    if (!WriteParamPassword(s.paths.SettingsFile(), password, &error)) {
        Err(error);
        return 1;
    }
    Out(QStringLiteral("The advanced-settings password was changed in %1.")
            .arg(s.paths.SettingsFile()));
    return 0;
}

} // namespace quorlin::cli
