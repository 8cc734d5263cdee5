#include "clicommon.h"

#include "comm/comsenddata.h"
#include "comm/controlcommands.h"
#include "edit/cardparams.h"
#include "edit/screenlink.h"
#include "jobs/jobs.h"
#include "jobs/jobservice.h"
#include "lang/genformfun.h"
#include "lang/ownlabels.h"
#include "model/projectfile.h"
#include "model/projectjson.h"
#include "model/projectops.h"
#include "model/startup.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <climits>

namespace quorlin::cli {
namespace {

// A session aimed at one screen and the link overrides, from the LINK
// options; the job service runs the command on it.
struct LinkArgs {
    // Owns the session the job service works on.
    EditorController editor;
    // Bound to the editor's session, so assigning to it (as TakeLink does with MakeSession) fills
    // the session the JobService later sees.
    Session& session = editor.session();
    LinkOverrides overrides;
    QString projectPath; // empty unless --project
};

// A number option within [lo, hi]; anything else is refused with the range,
// so that a mistyped value never reaches a controller as some other number.
std::optional<int> IntOption(QStringList& args, const QString& name, int fallback, int lo, int hi,
                             QString* error) {
    // `given` must be read before TakeOption removes the option. The fallback is never
    // range-checked, so an absent --wait-ms yields its fallback -1 although the range is
    // 0..600000.
    bool ok = true;
    const bool given = args.contains(name);
    const QString v = TakeOption(args, name, QString::number(fallback), &ok);
    // The fallback goes through the same parse as a typed value. An option given without a value
    // (ok false), or text ParseInt32 refuses, fails here even when the option was absent.
    const std::optional<int> n = ParseInt32(v.trimmed());
    if (!ok || !n || (given && (*n < lo || *n > hi))) {
        *error = QStringLiteral("%1 needs a number from %2 to %3.").arg(name).arg(lo).arg(hi);
        return std::nullopt;
    }
    return n;
}

// A clock correction of more than a year is a typing error.
constexpr int kYearSeconds = 366 * 86400;

// The baud rates the controllers know.
std::optional<int> BaudOption(QStringList& args, const QString& name, int fallback,
                              QString* error) {
    // Checked only against a given value, so a fallback such as the screen's stored ScrBps in
    // `network` passes unchecked.
    static const int kRates[] = {9600, 19200, 38400, 57600, 115200};
    const bool given = args.contains(name);
    // The range is left wide open so that only the list below decides. For example, --baud 4800
    // passes here and is refused at the next check.
    const auto n = IntOption(args, name, fallback, 0, INT_MAX, error);
    if (!n)
        return n;
    if (given && std::find(std::begin(kRates), std::end(kRates), *n) == std::end(kRates)) {
        *error = QStringLiteral("%1 needs one of 9600, 19200, 38400, 57600, 115200.").arg(name);
        return std::nullopt;
    }
    return n;
}

// Takes the LINK options out of `args`. Returns false with `error` when they
// are missing, contradictory or name nothing that exists.
bool TakeLink(QStringList& args, LinkArgs& link, QString* error) {
    // One shared `ok`: any of the three options present without a value fails the lot.
    bool ok = true;
    const QString project = TakeOption(args, QStringLiteral("--project"), {}, &ok);
    const QString udp = TakeOption(args, QStringLiteral("--udp"), {}, &ok);
    const QString serial = TakeOption(args, QStringLiteral("--serial"), {}, &ok);
    if (!ok) {
        *error = QStringLiteral("An option lacks its value.");
        return false;
    }
    // Each non-empty value counts as 1, so the sum is 1 only when exactly one way of naming the
    // screen was given.
    if ((!project.isEmpty()) + (!udp.isEmpty()) + (!serial.isEmpty()) != 1) {
        *error = QStringLiteral(
            "Name the screen with exactly one of --project FILE, --udp IP or --serial DEVICE.");
        return false;
    }
    *error = AddressRefusal(QStringLiteral("--udp"), udp, OperatorLanguage());
    if (!error->isEmpty())
        return false;
    // Every number option is taken before any result is checked, so each is removed from `args`
    // even after an earlier one failed. The 1-based group and screen are bounded first by the
    // fixed limits and later by the project.
    const auto group =
        IntOption(args, QStringLiteral("--group"), 1, 1, TProject::kGroupLimit, error);
    const auto screen =
        IntOption(args, QStringLiteral("--screen"), 1, 1, TGroupParam::kScreenCapacity, error);
    const auto localPort = IntOption(args, QStringLiteral("--local-port"), 11024, 1, 65535, error);
    const auto baud = BaudOption(args, QStringLiteral("--baud"), 38400, error);
    const auto address = IntOption(args, QStringLiteral("--address"), 1, 0, 65535, error);
    const auto waitMs = IntOption(args, QStringLiteral("--wait-ms"), -1, 0, 600000, error);
    if (!group || !screen || !localPort || !baud || !address || !waitMs)
        return false;

    // Replaces the editor's session wholesale; everything below fills this fresh session.
    link.session = MakeSession();
    Session& s = link.session;
    if (!project.isEmpty()) {
        if (!LoadNamedProject(s, project, error))
            return false;
        link.projectPath = s.ProjectFile;
        // The 1-based numbers are checked against the project's real groups and screen count. For
        // example, --group 2 on a one-group project is refused.
        if (*group < 1 || *group > s.project.groups.size() || *screen < 1 ||
            *screen > s.project.groups[*group - 1].ScrCount()) {
            *error = QStringLiteral("The project has no screen %1 in group %2.")
                         .arg(*screen)
                         .arg(*group);
            return false;
        }
    } else {
        // A stand-in project of one group with one screen on the given link.
        TGroupParam g;
        g.GroupName = QStringLiteral("cli");
        TScrParam sc = NewScreen(QStringLiteral("cli"), 0, 0);
        if (!udp.isEmpty()) {
            sc.SendParam.ScrSendMode = 1;
            sc.SendParam.ScrIP = udp;
            sc.SendParam.ScrPort = *localPort;
        } else {
            sc.SendParam.ScrSendMode = 0;
            sc.SendParam.ScrBps = *baud;
            sc.SendParam.ScrAddress = *address;
            // The device name is not part of the screen; it reaches the job only through the
            // overrides.
            link.overrides.serialDevice = serial;
        }
        g.screens.append(sc);
        s.project.groups = {g};
    }
    // The cursor is 0-based, so the defaults (group 1, screen 1) select index 0 of each.
    s.cursor.SelKind = SelScreen;
    s.cursor.CurGroup = *group - 1;
    s.cursor.CurScreen = *screen - 1;
    if (!project.isEmpty() && !serial.isEmpty())
        link.overrides.serialDevice = serial;
    // Passed on unchanged, including the -1 fallback when --wait-ms was absent.
    link.overrides.waitMs = *waitMs;
    return true;
}

// Writes the project back when the command changed the screen.
int StoreScreen(LinkArgs& link, const TScrParam& before) {
    const TScrParam* after = link.session.CurrentScreen();
    if (!link.projectPath.isEmpty() && after && !(*after == before)) {
        // Writing back a project the reader could not take in whole would
        // silently drop what it skipped; the controller has changed, so say
        // what the file should now hold instead.
        if (!link.session.StoredLossless) {
            Out(QStringLiteral("%1 was not updated: it holds content this program does not keep. "
                               "Change screen %2 there by hand: address %3, IP %4, port %5, "
                               "baud %6.")
                    .arg(link.projectPath, after->ScrName)
                    .arg(after->SendParam.ScrAddress)
                    .arg(after->SendParam.ScrIP)
                    .arg(after->SendParam.ScrPort)
                    .arg(after->SendParam.ScrBps));
            // Reports success: the controller did change, and the message tells the operator what
            // to copy into the file.
            return 0;
        }
        QString error;
        // On a write failure the exit code becomes 1 even though the controller took the command.
        if (!WriteProjectFile(link.session.project, link.projectPath, &error)) {
            Err(error);
            return 1;
        }
        Out(QStringLiteral("Updated %1").arg(link.projectPath));
    }
    return 0;
}

// Prints the outcome and stores what the job merged into the screen. A
// schedule or a brightness is the screen's setting even when the controller
// did not take it (the window keeps it too, for the next try), so it is
// stored whatever the answer; the exit code still tells the failure.
int Finish(LinkArgs& link, const CommandOutcome& out, const TScrParam& before) {
    // `ran` false covers the empty outcome RunJob returns when the job was not prepared or not
    // started.
    if (!out.ran) {
        Err(QStringLiteral("No screen to send to."));
        return 1;
    }
    if (!out.ok()) {
        Err(QStringLiteral("%1 (result code %2)").arg(out.status.trimmed()).arg(out.code));
        // The store's own exit code is dropped; the command's failure decides the result.
        StoreScreen(link, before);
        return 1;
    }
    Out(out.status.trimmed());
    return StoreScreen(link, before);
}

// Always returns false; callers ignore it and pick their own exit code.
bool ControlUsage(const QString& error, const char* usage) {
    if (!error.isEmpty())
        Err(error);
    Err(QString::fromLatin1(usage));
    return false;
}

// The short LINK form printed after control usage errors.
const char kLinkUsage[] = "LINK := --project FILE [--group N] [--screen N] | --udp IP "
                          "[--local-port N] | --serial DEVICE [--baud B] "
                          "[--address A]; --wait-ms N overrides the reply wait time";

// Accepts one or two digits on each side after trimming: "7:5" gives (7, 5), while "24:00", "7:60"
// and an empty string are refused. An absent --on or --off therefore fails.
std::optional<std::pair<int, int>> HourMinute(const QString& text) {
    static const QRegularExpression re(QStringLiteral(R"(^(\d{1,2}):(\d{1,2})$)"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const int h = m.captured(1).toInt(), mi = m.captured(2).toInt();
    if (h > 23 || mi > 59)
        return std::nullopt;
    return std::make_pair(h, mi);
}

// Runs the command through the job service, as the window does, on the
// session's current screen; what it stored in the screen is merged back.
// `refused` is set when the service would not run it (it said why).
CommandOutcome RunJob(LinkArgs& link, const ControlRequest& request, QByteArray* block = nullptr,
                      bool* refused = nullptr) {
    // Inline mode runs the job to its end within Start, so the outcome can be read as soon as
    // Start returns.
    JobService jobs(link.editor, JobRunner::Mode::Inline);
    jobs.setOverrides(link.overrides);
    bool wasRefused = false;
    // Connected before PrepareControl so that a refusal raised while preparing is both printed and
    // noted.
    QObject::connect(&jobs, &JobService::refused, [&wasRefused](const QString& text) {
        wasRefused = true;
        Err(text);
    });
    const std::shared_ptr<ControlJob> job = jobs.PrepareControl(request);
    // Reports only refusals made during PrepareControl; one raised later by Start is printed but
    // not flagged.
    if (refused)
        *refused = wasRefused;
    if (!job || !jobs.Start(job))
        return {};
    // The raw block the controller returned, used by `params read`.
    if (block)
        *block = job->block();
    return job->outcome();
}

} // namespace

int CmdControl(const QString& command, QStringList args) {
    LinkArgs link;
    QString error;
    // The commands' own options; anything else that looks like an option is
    // named as unknown rather than as the stray value after it.
    static const char* const kOwnOptions[] = {"--adjust",   "--on",          "--off",
                                              "--rule",     "--json",        "--new-ip",
                                              "--new-port", "--new-address", "--new-baud"};
    // Scans before TakeLink removes anything, so a mistyped option is named even when it stands
    // next to a valid one. Values that do not start with "--" are skipped.
    for (const QString& a : args) {
        if (!a.startsWith(QLatin1String("--")))
            continue;
        static const char* const kLinkOptions[] = {"--project", "--udp",     "--serial",
                                                   "--group",   "--screen",  "--local-port",
                                                   "--baud",    "--address", "--wait-ms"};
        const auto named = [&a](const char* o) { return a == QLatin1String(o); };
        if (std::none_of(std::begin(kOwnOptions), std::end(kOwnOptions), named) &&
            std::none_of(std::begin(kLinkOptions), std::end(kLinkOptions), named)) {
            // Exit 2 like any other usage error.
            ControlUsage(OwnLabel(OperatorLanguage(), "cli.unknownOption").arg(a), kLinkUsage);
            return 2;
        }
    }
    if (!TakeLink(args, link, &error)) {
        ControlUsage(error, kLinkUsage);
        return 2;
    }
    Session& s = link.session;
    // The copy that StoreScreen later compares against to decide whether the project file needs
    // rewriting.
    const TScrParam before = *s.CurrentScreen();
    // Set only by `params read`: the screen as it stands after the read replaces `before`, so what
    // the read merged in never counts as a change and the file is left alone.
    std::optional<TScrParam> readBack;
    CommandOutcome out;

    // By now TakeLink has removed the LINK options, so only the word on or off may remain.
    if (command == QLatin1String("power")) {
        if (args.size() != 1 ||
            (args[0] != QLatin1String("on") && args[0] != QLatin1String("off"))) {
            ControlUsage({}, "usage: quorlin-cli power on|off LINK");
            return 2;
        }
        out = RunJob(
            link, {args[0] == QLatin1String("on") ? ControlKind::PowerOn : ControlKind::PowerOff});
    } else if (command == QLatin1String("time")) {
        // Bounded by ±31,622,400 seconds; any word left over after taking --adjust is a usage
        // error.
        const auto adjust =
            IntOption(args, QStringLiteral("--adjust"), 0, -kYearSeconds, kYearSeconds, &error);
        if (!adjust || !args.isEmpty()) {
            ControlUsage(error, "usage: quorlin-cli time [--adjust SECONDS] LINK");
            return 2;
        }
        ControlRequest r{ControlKind::Time};
        r.adjustSeconds = *adjust;
        out = RunJob(link, r);
    } else if (command == QLatin1String("brightness")) {
        // The whole 0..255 byte range is accepted even though the panel itself offers only 1..16.
        const std::optional<int> level = args.size() == 1 ? ParseInt32(args[0]) : std::nullopt;
        if (!level || *level < 0 || *level > 255) {
            ControlUsage(
                {}, "usage: quorlin-cli brightness LEVEL LINK   (LEVEL 0..255, the panel offers "
                    "1..16)");
            return 2;
        }
        ControlRequest r{ControlKind::Brightness};
        r.level = *level;
        out = RunJob(link, r);
    } else if (command == QLatin1String("schedule")) {
        // Rule text is compared literally, so only "0" or "1" passes; "01" is refused.
        bool ok = true;
        const auto on = HourMinute(TakeOption(args, QStringLiteral("--on"), {}, &ok));
        const auto off = HourMinute(TakeOption(args, QStringLiteral("--off"), {}, &ok));
        const QString rule = TakeOption(args, QStringLiteral("--rule"), QStringLiteral("0"), &ok);
        if (!ok || !on || !off || (rule != QLatin1String("0") && rule != QLatin1String("1")) ||
            !args.isEmpty()) {
            ControlUsage({},
                         "usage: quorlin-cli schedule --on HH:MM --off HH:MM [--rule 0|1] LINK");
            return 2;
        }
        ControlRequest r{ControlKind::Schedule};
        r.onHour = on->first;
        r.onMinute = on->second;
        r.offHour = off->first;
        r.offMinute = off->second;
        r.rule = rule.toInt();
        out = RunJob(link, r);
    } else if (command == QLatin1String("params")) {
        // Taken before the word check so that --json does not count as a leftover argument.
        const bool json = TakeFlag(args, QStringLiteral("--json"));
        if (args.size() != 1 ||
            (args[0] != QLatin1String("read") && args[0] != QLatin1String("write"))) {
            ControlUsage(
                {},
                "usage: quorlin-cli params read [--json] LINK | params write --project FILE ...");
            return 2;
        }
        if (args[0] == QLatin1String("read")) {
            QByteArray block;
            out = RunJob(link, {ControlKind::ReadParams}, &block);
            // A block read is only printed; the project file stays as it is.
            if (const TScrParam* read = s.CurrentScreen())
                readBack = *read;
            // On failure nothing is printed here; Finish reports the status and the result code.
            if (out.ok()) {
                const std::optional<TScrCardParam> card = DecodeParamBlock(block);
                QJsonObject o;
                o.insert(QStringLiteral("block"), QString::fromLatin1(block.toHex(' ')));
                // A one-card project is serialised so that the card's fields come out with the
                // same JSON names ProjectToJson uses. The first element of CardTypes.ScrCardParams
                // is that card.
                if (card) {
                    TProject p;
                    p.cards.count = 1;
                    p.cards.entries[0] = *card;
                    o.insert(QStringLiteral("ScrCardParam"),
                             ProjectToJson(p)[QStringLiteral("CardTypes")]
                                 .toObject()[QStringLiteral("ScrCardParams")]
                                 .toArray()[0]);
                }
                // Without --json, the block line is followed by one "key value" line per card
                // field. A block that does not decode prints only the block line.
                if (json) {
                    Out(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented)));
                } else {
                    Out(QStringLiteral("block %1").arg(o[QStringLiteral("block")].toString()));
                    const QJsonObject c = o[QStringLiteral("ScrCardParam")].toObject();
                    for (auto it = c.begin(); it != c.end(); ++it)
                        if (it.key() != QLatin1String("ScrCardName"))
                            Out(QStringLiteral("%1 %2").arg(it.key()).arg(it.value().toInt()));
                }
            }
        } else {
            if (link.projectPath.isEmpty()) {
                ControlUsage(
                    QStringLiteral("params write sends the screen's stored card parameters: it "
                                   "needs --project."),
                    kLinkUsage);
                return 2;
            }
            ControlRequest r{ControlKind::WriteParams};
            r.card = s.CurrentScreen()->CardParam;
            r.cardType = s.CurrentScreen()->ScrType;
            bool refused = false;
            out = RunJob(link, r, nullptr, &refused);
            // The service has already said why, so Finish is skipped to avoid a second "No screen"
            // message.
            if (refused)
                return 1;
        }
    } else if (command == QLatin1String("network")) {
        // Each --new-* option defaults to the screen's current value, so only the options given
        // change anything.
        const TScrSendParam& p = s.CurrentScreen()->SendParam;
        bool ok = true;
        NetworkChange change;
        const bool newIpGiven = args.contains(QStringLiteral("--new-ip"));
        change.newIp = TakeOption(args, QStringLiteral("--new-ip"), p.ScrIP, &ok);
        const auto port =
            IntOption(args, QStringLiteral("--new-port"), p.ScrPort, 1, 65535, &error);
        const auto address =
            IntOption(args, QStringLiteral("--new-address"), p.ScrAddress, 0, 65535, &error);
        const auto baud = BaudOption(args, QStringLiteral("--new-baud"), p.ScrBps, &error);
        // Only a typed IP is checked; the stored IP used as the default is sent as it is.
        if (ok && newIpGiven && !IsIpv4Text(change.newIp)) {
            error = AddressRefusal(QStringLiteral("--new-ip"), change.newIp, s.Language);
            ok = false;
        }
        if (!ok || !port || !address || !baud || !args.isEmpty()) {
            ControlUsage(error,
                         "usage: quorlin-cli network [--new-ip IP] [--new-port N] [--new-address "
                         "N] [--new-baud B] LINK");
            return 2;
        }
        change.newPort = *port;
        change.newAddress = *address;
        change.newBaud = *baud;
        ControlRequest r{ControlKind::Network};
        r.change = change;
        out = RunJob(link, r);
    } else {
        // main dispatches only the six control names here, so this branch prints nothing.
        return 2;
    }
    // For `params read` the post-read screen stands in for `before`, so an unchanged screen writes
    // nothing.
    return Finish(link, out, readBack ? *readBack : before);
}

} // namespace quorlin::cli
