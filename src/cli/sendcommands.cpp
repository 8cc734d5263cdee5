/*
 * Sends a project's programme to LED controllers from the command line, through the same send job
 * the window uses. It parses flags and options, loads the project, points the cursor at the chosen
 * screen, group or all groups, and applies any link overrides to every screen in memory only.
 * JobService prepares the job on its own session and comm context. The frames are recounted there,
 * and the refusals are checked and the estimates printed before any port opens. A dry run then
 * renders and converts every picture and prints the plan; otherwise the job runs inline while
 * progress signals print per screen or per transfer, followed by the journal summary and the
 * outcome.
 */
#include "clicommon.h"

#include "comm/comsenddata.h"
#include "comm/failuretext.h"
#include "comm/picturecount.h"
#include "comm/picturedata.h"
#include "comm/transmission.h"
#include "jobs/jobs.h"
#include "jobs/jobservice.h"
#include "lang/genformfun.h"
#include "lang/ownlabels.h"
#include "model/startup.h"
#include "render/pictodata.h"
#include "render/renderitem.h"
#include "render/workbudget.h"

#include <QFileInfo>

#include <unistd.h>

#include <vector>

namespace quorlin::cli {
namespace {

const char kSendUsage[] =
    "usage: quorlin-cli send PROJECT [--group N] [--screen N | --all-screens | --all-groups]\n"
    "                        [--list-only | --dry-run | --changed-only] [LINK overrides]\n"
    "                        [--wait-ms N]\n"
    "                        [--at \"yyyy-MM-dd HH:mm:ss\"]\n"
    "  --group N, --screen N   1-based, default 1\n"
    "  --all-screens           every screen of the group\n"
    "  --all-groups            every screen of every group\n"
    "  --list-only             only the programme list of the screen (old spelling:\n"
    "                          --plan-only)\n"
    "  --dry-run               render, convert and check everything, print the plan\n"
    "                          and the size and time estimate; no port is opened\n"
    "  --changed-only          leave out the pictures and clock sets the controller's\n"
    "                          send journal shows it holds; the list always goes.\n"
    "                          Without a journal, or when the numbering changed,\n"
    "                          everything is sent\n"
    "  --at TIME               the time the clock fields and timers are drawn at\n"
    "LINK overrides replace the link of every screen sent:\n"
    "  --udp IP [--local-port N]                 (default: the screen's local port)\n"
    "  --serial DEVICE [--baud B] [--address A]  (default: the screen's baud rate and address)";

// Prints the optional error and the usage text on the error stream and returns 2.
int SendUsage(const QString& error) {
    if (!error.isEmpty())
        Err(error);
    Err(QString::fromLatin1(kSendUsage));
    return 2;
}

// An integer option; `present` tells whether it was given.
std::optional<int> IntOption(QStringList& args, const QString& name, int fallback, bool* present,
                             QString* error) {
    bool ok = true;
    const QString v = TakeOption(args, name, {}, &ok);
    if (present)
        *present = ok && !v.isNull();
    if (ok && v.isNull())
        return fallback;
    const std::optional<int> n = ok ? ParseInt32(v.trimmed()) : std::nullopt;
    if (!n)
        *error = QStringLiteral("%1 needs a number.").arg(name);
    return n;
}

// Milliseconds as seconds with one decimal; for example 1234 gives "1.2".
QString Seconds(qint64 ms) {
    return QString::number(double(ms) / 1000.0, 'f', 1);
}

// Takes 0-based indexes. With `listOnly` set, the estimate counts only the programme list being
// sent.
void PrintEstimate(const Session& s, const CommContext& ctx, int group, int screen, bool listOnly) {
    const TGroupParam& g = s.project.groups[group];
    const SendEstimate e = EstimateSend(s, ctx, group, screen, listOnly);
    // The bound names the waits the send would really give each answer.
    const QString how =
        e.network ? QStringLiteral("over the network (%1 datagrams, each answered before the "
                                   "next; up to %2 s if every answer took its whole wait)")
                        .arg(e.answers)
                        .arg(Seconds(e.worstMs))
                  : QStringLiteral("at %1 baud (line %2 s, answers %3 s; up to %4 s if every "
                                   "answer took its whole wait)")
                        .arg(e.baud)
                        .arg(Seconds(e.lineMs), Seconds(e.answerMs), Seconds(e.worstMs));
    Out(QStringLiteral("%1 / %2: %3 pictures, %4 clock sets (%5 records), %6 list blocks; "
                       "%7 bytes, about %8 s %9")
            .arg(g.GroupName, g.screens[screen].ScrName)
            .arg(e.pictures)
            .arg(e.clockSets)
            .arg(e.clockRecords)
            .arg(e.listBlocks)
            .arg(e.bytes)
            .arg(Seconds(e.Milliseconds()), how));
}

// Everything a send does before the port: the check, the frame counts,
// every picture rendered and converted, the clock records and the list;
// printed as the plan, with the estimate. Exit code 1 when the check refuses
// or a picture cannot be converted.
int DryRun(Session& s, CommContext& ctx, bool allGroups, bool allScreens) {
    // Messages from the send check go straight to the error stream.
    SendEnv env{s, ctx};
    env.message = [](const QString& text) { Err(text); };
    const RenderContext rc = RenderContextFor(s, ctx);
    int failures = 0;
    for (int g = 0; g < s.project.groups.size(); ++g) {
        if (!allGroups && g != s.cursor.CurGroup)
            continue;
        const bool everyScreen = allGroups || allScreens;
        // Passing -1 checks every screen of the group. A negative result refuses, and stops the
        // dry run at once with code 1.
        if (CheckGroupForSend(env, g, everyScreen ? -1 : s.cursor.CurScreen) < 0)
            return 1;
        TGroupParam& grp = s.project.groups[g];
        const PictureNumbers numbers(grp);
        // Every picture of the group is converted once per selected screen, because the plane
        // count and the layout selector come from each screen's card.
        for (int i = 0; i < grp.ScrCount(); ++i) {
            if (!everyScreen && i != s.cursor.CurScreen)
                continue;
            const TScrParam& scr = grp.screens[i];
            // Colour sign 0, 1 or 2 gives 1, 2 or 3 planes.
            const int planes = scr.CardParam.ScrColorSign + 1;
            const int selector = LayoutSelector(ModelCode(scr.CardParam.ScrCardMode));
            for (const PictureNumbers::Picture& pic : numbers.Pictures()) {
                const TPageParam& page = grp.pages[pic.page];
                const TItemScrParam& area = page.areas[pic.area];
                const TItemParam& item = area.items[pic.item];
                // Items of a type above 2 are skipped and get no picture line.
                if (item.ItemType > 2)
                    continue;
                QImage picture = RenderItemFrame(rc, grp, page, area, item, pic.frame);
                // As in a real send, only the first frame of the first item gets the clock fields.
                if (pic.item == 0 && pic.frame == 0)
                    DrawClockFieldsOver(rc, grp, page, area, item, true, &picture);
                const PictureData data = PreparePicture(picture, picture.width(), picture.height(),
                                                        planes, selector, ctx.ColorSetValue);
                // An empty buffer means the conversion failed. The failure is counted and the run
                // goes on, so every picture is still listed.
                const bool ok = !data.buffer.isEmpty();
                failures += ok ? 0 : 1;
                Out(QStringLiteral("%1 / %2: picture %3/%4: %5, area %6, item %7, frame %8, "
                                   "%9 x %10, %11")
                        .arg(grp.GroupName, scr.ScrName)
                        .arg(pic.number)
                        .arg(numbers.Total())
                        .arg(page.pagename)
                        .arg(pic.area + 1)
                        .arg(pic.item + 1)
                        .arg(pic.frame + 1)
                        .arg(picture.width())
                        .arg(picture.height())
                        .arg(ok ? QStringLiteral("%1 chunks").arg(data.chunks)
                                : QStringLiteral("cannot be converted")));
            }
            for (const PictureNumbers::ClockSet& set : numbers.ClockSets())
                Out(QStringLiteral("%1 / %2: clock set %3/%4: %5, area %6, item %7, %8 fields")
                        .arg(grp.GroupName, scr.ScrName)
                        .arg(set.number)
                        .arg(numbers.Total())
                        .arg(grp.pages[set.page].pagename)
                        .arg(set.area + 1)
                        .arg(set.item + 1)
                        .arg(grp.pages[set.page].areas[set.area].items[set.item].ClockCount()));
            // Each screen's plan ends with its full estimate, pictures included.
            PrintEstimate(s, ctx, g, i, false);
        }
    }
    // Any failed conversion makes the whole dry run exit with 1, after the complete plan has been
    // printed.
    if (failures > 0) {
        Err(QStringLiteral("%1 picture(s) cannot be converted.").arg(failures));
        return 1;
    }
    Out(QStringLiteral("Dry run: nothing was sent."));
    return 0;
}

QString StateWord(ScreenSendState state, int language) {
    switch (state) {
    case ScreenSendState::Waiting:
        return OwnLabel(language, "send.stateWaiting");
    case ScreenSendState::Sending:
        return OwnLabel(language, "send.stateSending");
    case ScreenSendState::Done:
        return OwnLabel(language, "send.stateDone");
    case ScreenSendState::Failed:
        return OwnLabel(language, "send.stateFailed");
    case ScreenSendState::Cancelled:
        return OwnLabel(language, "send.stateCancelled");
    }
    // A state value outside the five cases gives an empty word.
    return {};
}

// "g / s2: picture 3 of 9, sending"
QString ScreenLine(const Session& s, const ScreenSendProgress& p, int language) {
    QString line = s.project.groups[p.group].GroupName + QStringLiteral(" / ") + p.screenName +
                   QStringLiteral(": ");
    // The picture position appears only once the screen knows its total.
    if (p.total > 0)
        line += OwnLabel(language, "send.rowPicture").arg(p.picture).arg(p.total) +
                QStringLiteral(", ");
    line += StateWord(p.state, language);
    // A changed-only send says per screen what it left out.
    if (const QString leftOut = DescribeLeftOut(p.journal, language);
        p.state == ScreenSendState::Done && !leftOut.isEmpty())
        line += QStringLiteral(" (") + leftOut + QLatin1Char(')');
    return line;
}

QString Summary(const std::vector<ScreenSendProgress>& screens, int language) {
    // Waiting and Sending screens are counted in the total but in none of the three counts.
    int done = 0, failed = 0, cancelled = 0;
    for (const ScreenSendProgress& p : screens) {
        done += p.state == ScreenSendState::Done ? 1 : 0;
        failed += p.state == ScreenSendState::Failed ? 1 : 0;
        cancelled += p.state == ScreenSendState::Cancelled ? 1 : 0;
    }
    return OwnLabel(language, "send.summary")
        .arg(screens.size())
        .arg(done)
        .arg(failed)
        .arg(cancelled);
}

} // namespace

int CmdSend(QStringList args) {
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        Out(QString::fromLatin1(kSendUsage));
        return 0;
    }
    // The flags are taken before the options, so neither can be mistaken for another option's
    // value.
    const bool allScreens = TakeFlag(args, QStringLiteral("--all-screens"));
    const bool allGroups = TakeFlag(args, QStringLiteral("--all-groups"));
    // --plan-only is the old spelling of --list-only.
    const bool listOnly = TakeFlag(args, QStringLiteral("--list-only"));
    // Either spelling sets planOnly; `listOnly` is only used to compute it.
    const bool planOnly = TakeFlag(args, QStringLiteral("--plan-only")) || listOnly;
    const bool dryRun = TakeFlag(args, QStringLiteral("--dry-run"));
    const bool changedOnly = TakeFlag(args, QStringLiteral("--changed-only"));
    bool ok = true;
    const QString udp = TakeOption(args, QStringLiteral("--udp"), {}, &ok);
    const QString serial = TakeOption(args, QStringLiteral("--serial"), {}, &ok);
    const QString atText = TakeOption(args, QStringLiteral("--at"), {}, &ok);
    if (!ok)
        return SendUsage(QStringLiteral("An option lacks its value."));
    QString error;
    bool hasScreen = false, hasLocalPort = false, hasBaud = false, hasAddress = false;
    // All IntOption calls write to the same `error`, so when several fail, the last one's message
    // is shown.
    const auto group = IntOption(args, QStringLiteral("--group"), 1, nullptr, &error);
    const auto screen = IntOption(args, QStringLiteral("--screen"), 1, &hasScreen, &error);
    const auto localPort =
        IntOption(args, QStringLiteral("--local-port"), 0, &hasLocalPort, &error);
    const auto baud = IntOption(args, QStringLiteral("--baud"), 0, &hasBaud, &error);
    const auto address = IntOption(args, QStringLiteral("--address"), 0, &hasAddress, &error);
    // A wait of -1 is the default when --wait-ms is absent.
    const auto waitMs = IntOption(args, QStringLiteral("--wait-ms"), -1, nullptr, &error);
    if (!group || !screen || !localPort || !baud || !address || !waitMs)
        return SendUsage(error);
    if (const QString unknown = UnknownOption(args); !unknown.isEmpty())
        return SendUsage(OwnLabel(OperatorLanguage(), "cli.unknownOption").arg(unknown));
    if (const QString why = AddressRefusal(QStringLiteral("--udp"), udp, OperatorLanguage());
        !why.isEmpty()) {
        Err(why);
        return 2;
    }
    if (args.size() != 1 || args[0].startsWith(QLatin1String("--")))
        return SendUsage(args.isEmpty() ? QStringLiteral("Name the project file.")
                                        : QStringLiteral("Unexpected \"%1\".").arg(args.last()));
    // The bools add up as 0 or 1, so this counts how many of the three choices were given.
    if (hasScreen + allScreens + allGroups > 1)
        return SendUsage(
            QStringLiteral("Give at most one of --screen, --all-screens, --all-groups."));
    if (planOnly && (allScreens || allGroups))
        return SendUsage(QStringLiteral("--list-only sends the list of one screen."));
    if (planOnly + dryRun + changedOnly > 1)
        return SendUsage(
            QStringLiteral("Give only one of --list-only, --dry-run, --changed-only."));
    // Empty values count as absent for --udp and --serial in every check from here on.
    if (!udp.isEmpty() && !serial.isEmpty())
        return SendUsage(QStringLiteral("Give either --udp or --serial."));
    if ((hasLocalPort && udp.isEmpty()) || ((hasBaud || hasAddress) && serial.isEmpty()))
        return SendUsage(QStringLiteral("--local-port goes with --udp, --baud and --address with "
                                        "--serial."));

    QDateTime at;
    if (!atText.isEmpty()) {
        at = QDateTime::fromString(atText, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!at.isValid())
            return SendUsage(
                QStringLiteral("--at takes \"yyyy-MM-dd HH:mm:ss\", not \"%1\".").arg(atText));
    }

    // The session belongs to the editor, so the JobService built on it below reads this project
    // and cursor.
    EditorController editor;
    Session& s = editor.session();
    s = MakeSession();
    QString messages;
    const bool loaded = LoadNamedProject(s, args[0], &messages);
    if (!messages.isEmpty())
        Err(messages);
    if (!loaded)
        return 1;
    // With --all-groups the --group value is ignored and not checked.
    if (!allGroups && (*group < 1 || *group > s.project.groups.size())) {
        Err(QStringLiteral("The project has no group %1.").arg(*group));
        return 1;
    }
    if (!allGroups && !allScreens &&
        (*screen < 1 || *screen > s.project.groups[*group - 1].ScrCount())) {
        Err(QStringLiteral("The project has no screen %1 in group %2.").arg(*screen).arg(*group));
        return 1;
    }
    s.cursor.SelKind = SelScreen;
    // The cursor's -1 stands for every group or every screen of the group.
    s.cursor.CurGroup = allGroups ? -1 : *group - 1;
    s.cursor.CurScreen = allGroups || allScreens ? -1 : *screen - 1;
    // The overrides only live in this run; the project file is not written.
    for (TGroupParam& g : s.project.groups)
        for (TScrParam& scr : g.screens) {
            TScrSendParam& p = scr.SendParam;
            if (!udp.isEmpty()) {
                p.ScrSendMode = 1;
                p.ScrIP = udp;
                if (hasLocalPort)
                    p.ScrPort = *localPort;
            } else if (!serial.isEmpty()) {
                p.ScrSendMode = 0;
                if (hasBaud)
                    p.ScrBps = *baud;
                if (hasAddress)
                    p.ScrAddress = *address;
            }
        }

    // The window's send job, run here through the same service.
    JobService jobs(editor, JobRunner::Mode::Inline);
    LinkOverrides overrides;
    overrides.waitMs = *waitMs;
    overrides.serialDevice = serial;
    if (at.isValid())
        overrides.now = [at] { return at; };
    jobs.setOverrides(overrides);
    QObject::connect(&jobs, &JobService::refused, [](const QString& text) { Err(text); });
    // Every send keeps the controllers' journals; only --changed-only reads them.
    const std::shared_ptr<SendJob> job =
        jobs.PrepareSend(planOnly     ? SendKind::Plan
                         : allGroups  ? SendKind::AllGroups
                         : allScreens ? SendKind::Group
                                      : SendKind::Screen,
                         changedOnly, [](const QString& text) { Out(text); });
    // The estimates and the dry run read the job's own session and comm context, not `s`.
    Session& sent = job->session();
    CommContext& ctx = job->comm();

    // The estimate counts the frames as the send will count them.
    const RenderContext rc = RenderContextFor(sent, ctx);
    for (int g = 0; g < sent.project.groups.size(); ++g) {
        if (!allGroups && g != sent.cursor.CurGroup)
            continue;
        TGroupParam& grp = sent.project.groups[g];
        QStringList cuts;
        // A plan-only send carries no pictures, so frames are not recounted for it.
        if (!planOnly)
            RecountFrames(rc, grp, &cuts);
        for (const QString& cut : std::as_const(cuts))
            Out(cut);
        // Refused before any estimate or port: nothing is sent.
        for (const QString& why : {PictureCountRefusal(grp, sent.Language),
                                   planOnly ? QString() : SendWorkRefusal(grp, sent.Language)})
            if (!why.isEmpty()) {
                Err(why);
                return 1;
            }
        for (int i = 0; i < grp.ScrCount(); ++i)
            if (allGroups || allScreens || i == sent.cursor.CurScreen)
                PrintEstimate(sent, ctx, g, i, planOnly);
    }

    // The dry run starts after the estimates and never calls Start, so no port is opened.
    if (dryRun)
        return DryRun(sent, ctx, allGroups, allScreens);

    // Several screens at once: on a terminal one line per screen whenever it
    // moves on, instead of the lines per picture; otherwise a summary at the end.
    const bool terminal = ::isatty(STDOUT_FILENO) == 1;
    const int language = s.Language;
    std::vector<ScreenSendProgress> screens(job->rows().size());
    // Progress is kept per job row. Rows out of range are ignored, and a line is printed only on a
    // terminal when the state or picture changes.
    QObject::connect(&jobs, &JobService::screenProgressed, [&](const ScreenSendProgress& p) {
        if (p.row < 0 || p.row >= static_cast<int>(screens.size()))
            return;
        ScreenSendProgress& last = screens[p.row];
        const bool moved = p.state != last.state || p.picture != last.picture;
        last = p;
        if (terminal && moved)
            Out(ScreenLine(sent, p, language));
    });
    // On a terminal with screen rows, the per-screen lines replace the per-transfer lines below.
    const bool perScreen = terminal && !screens.empty();
    int transfers = 0, unchanged = 0;
    QObject::connect(&jobs, &JobService::transferred, [&, perScreen](const SendProgress& p) {
        // Transfers are counted even when their lines are not printed, for the changed-only
        // summary.
        ++transfers;
        unchanged += p.unchanged ? 1 : 0;
        if (perScreen)
            return;
        const QString what = p.unchanged ? OwnLabel(language, "journal.unchanged")
                                         : QStringLiteral("%1 bytes").arg(p.bytes);
        // For example, "picture 3/9 s2: 1024 bytes". The result code is appended only when it is
        // negative.
        Out(QStringLiteral("%1 %2/%3 %4: %5%6")
                .arg(p.clockSet ? QStringLiteral("clock set") : QStringLiteral("picture"))
                .arg(p.number)
                .arg(p.total)
                .arg(p.screen, what)
                .arg(p.result < 0 ? QStringLiteral(" (result code %1)").arg(p.result) : QString()));
    });
    if (!jobs.Start(job))
        return 1;
    for (const QString& m : job->result().messages)
        Err(m);
    // The first number counts what was sent and the second what was left out; 9 transfers with 6
    // unchanged give 3 and 6.
    if (changedOnly)
        Out(OwnLabel(language, "journal.summary").arg(transfers - unchanged).arg(unchanged));
    // Off a terminal no per-screen lines were printed, so several screens get one summary at the
    // end.
    if (!terminal && screens.size() > 1)
        Out(Summary(screens, language));
    const CommandOutcome& out = job->result().outcome;
    for (const QString& line : job->result().sendStatus)
        Out(line);
    // An outcome that never ran means no screen was sent.
    if (!out.ran) {
        Err(QStringLiteral("Nothing to send."));
        return 1;
    }
    if (out.code != 0) {
        // A refused check has said why already.
        if (!out.status.isEmpty()) {
            // The failure line combines a message from label table 2, the result code and, when
            // there is one, the described reason.
            const QString reason = DescribeFailure(job->result().failure, s.Language);
            Err(QStringLiteral("%1 (result code %2)%3")
                    .arg(s.labels.Text(Lan::LanShowMessageStr2, 2).trimmed())
                    .arg(out.code)
                    .arg(reason.isEmpty() ? QString() : QStringLiteral(": ") + reason));
        }
        return 1;
    }
    Out(out.status.trimmed());
    return 0;
}

} // namespace quorlin::cli
