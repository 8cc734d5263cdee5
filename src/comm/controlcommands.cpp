/*
 * Carries out the operator's direct commands on the current screen. All of them but
 * SetColorThreshold go through Run, which picks the screen with ScreenForCommand, clears
 * ctx.LastFailure, opens the screen's link, runs a lambda on it, and turns the result into success
 * or failure text chosen by index from two message tables. The status callback gets that text. The
 * schedule and brightness lambdas write the screen's SendParam before sending, while the network
 * lambda writes it only after success. SetColorThreshold uses no link; it checks a number and
 * saves it to the settings file.
 */
#include "controlcommands.h"

#include "failuretext.h"

#include "lang/codepage.h"
#include "lang/genformfun.h"
#include "lang/inifile.h"

#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <arpa/inet.h>

namespace quorlin {
namespace {

QString Success(const Session& s, int i) {
    return s.labels.Text(Lan::LanShowMessageStr1, i);
}
QString Failure(const Session& s, int i) {
    return s.labels.Text(Lan::LanShowMessageStr2, i);
}

void Tell(const StatusCallback& status, const QString& text) {
    if (status)
        status(text);
}

// Runs `exchange` on the current screen's link and reports success text
// `index` of the success and failure tables.
template <typename F>
CommandOutcome Run(Session& s, CommContext& ctx, int index, bool showWorking,
                   const StatusCallback& status, F&& exchange) {
    // `out` starts with ran false and code 0, so a missing screen returns with no status text
    // reported.
    CommandOutcome out;
    TScrParam* screen = ScreenForCommand(s);
    if (!screen)
        return out;
    out.ran = true;
    if (showWorking)
        Tell(status, s.labels.Text(Lan::LanShowMessageStr0, 1));
    // Clearing the failure first means WithReason can only add a reason recorded during this
    // exchange.
    ctx.LastFailure = {};
    // The link is owned here and released when Run returns.
    const std::unique_ptr<Link> link = OpenLink(*screen, ctx);
    out.code = exchange(*screen, *link);
    // Only a negative code counts as failure; zero or a positive byte count gives the success
    // text.
    out.status = out.code < 0 ? WithReason(Failure(s, index), ctx.LastFailure, s.Language)
                              : Success(s, index);
    Tell(status, out.status);
    return out;
}

} // namespace

TScrParam* ScreenForCommand(Session& s) {
    TGroupParam* g = s.CurrentGroup();
    if (!g)
        return nullptr;
    // For example, a group with 3 screens and CurScreen -1 gets CurScreen 0; an empty group leaves
    // CurScreen unchanged.
    if (g->ScrCount() > 0 && s.cursor.CurScreen < 0)
        s.cursor.CurScreen = 0;
    return s.CurrentScreen();
}

CommandOutcome SwitchScreen(Session& s, CommContext& ctx, bool on, const StatusCallback& status) {
    // On and off use success/failure texts 4 and 5, and no working text is shown for them.
    return Run(s, ctx, on ? 4 : 5, false, status,
               [&](TScrParam&, Link& l) { return l.Power(ctx, on); });
}

CommandOutcome SetScreenTime(Session& s, CommContext& ctx, int adjustSeconds,
                             const StatusCallback& status) {
    return Run(s, ctx, 8, true, status,
               [&](TScrParam&, Link& l) { return l.SetTime(ctx, adjustSeconds); });
}

CommandOutcome SetScreenSchedule(Session& s, CommContext& ctx, int onHour, int onMinute,
                                 int offHour, int offMinute, int rule,
                                 const StatusCallback& status) {
    return Run(s, ctx, 0, true, status, [&](TScrParam& screen, Link& l) {
        // The schedule is stored before sending, so the screen keeps it even when the send fails.
        TScrSendParam& p = screen.SendParam;
        p.ScrAutoOpenHour = onHour;
        p.ScrAutoOpenMinute = onMinute;
        p.scrAutoCloseHour = offHour;
        p.scrAutoCloseMinute = offMinute;
        p.scrAutoScrRule = rule;
        return l.SetSchedule(ctx, onHour, onMinute, offHour, offMinute, rule);
    });
}

CommandOutcome SetScreenBrightness(Session& s, CommContext& ctx, int level,
                                   const StatusCallback& status) {
    return Run(s, ctx, 0, true, status, [&](TScrParam& screen, Link& l) {
        // Only the low byte is kept, e.g. 300 becomes 44, and the stored value is the one sent.
        screen.SendParam.scrSetLight = level & 0xFF;
        return l.SetBrightness(ctx, screen.SendParam.scrSetLight);
    });
}

CommandOutcome SetColorThreshold(Session& s, CommContext& ctx, const QString& text,
                                 const StatusCallback& status) {
    CommandOutcome out;
    // This command does not need a screen, so `ran` is set true at once.
    out.ran = true;
    Tell(status, s.labels.Text(Lan::LanShowMessageStr0, 1));
    const std::optional<int> value = ParseInt32(DigitsOnly(text));
    // The file write is tried only for a value in 0..254, because `||` stops early. The model and
    // ctx change only when that write succeeds.
    QString error;
    if (!value || *value < 0 || *value > 254 ||
        !WriteProfileString(s.paths.SettingsFile(), CodePage::Gbk, QStringLiteral("Setting"),
                            QStringLiteral("ColorSetValue"), QString::number(*value), &error)) {
        out.code = -1;
        out.status = Failure(s, 0);
    } else {
        s.settings.ColorSetValue = *value;
        ctx.ColorSetValue = *value;
        out.status = Success(s, 0);
    }
    Tell(status, out.status);
    return out;
}

CommandOutcome ReadScreenParams(Session& s, CommContext& ctx, QByteArray* block,
                                const StatusCallback& status) {
    return Run(s, ctx, 6, true, status,
               [&](TScrParam&, Link& l) { return l.ReadParams(ctx, block); });
}

CommandOutcome WriteScreenParams(Session& s, CommContext& ctx, const QByteArray& block,
                                 const StatusCallback& status) {
    return Run(s, ctx, 7, true, status,
               [&](TScrParam&, Link& l) { return l.WriteParams(ctx, block); });
}

CommandOutcome SetScreenNetwork(Session& s, CommContext& ctx, const NetworkChange& change,
                                const StatusCallback& status) {
    QString oldIp;
    CommandOutcome out = Run(s, ctx, 0, true, status, [&](TScrParam& screen, Link& l) {
        // The old IP is saved before the change so that both the old and the new address are
        // flushed afterwards.
        oldIp = screen.SendParam.ScrIP;
        const int r = l.SetNetwork(ctx, change);
        // A failed or refused change leaves all four screen values as they were.
        if (r >= 0) {
            TScrSendParam& p = screen.SendParam;
            p.ScrBps = change.newBaud;
            p.ScrAddress = change.newAddress;
            p.ScrIP = change.newIp;
            p.ScrPort = change.newPort;
        }
        return r;
    });
    // Without a screen there is nothing to flush and no wait.
    if (!out.ran)
        return out;
    // The controller answers from its new address at once; stale neighbour
    // entries for either address would send the next command to the old card.
    FlushNeighbourCache({oldIp, change.newIp});
    QThread::msleep(200);
    return out;
}

void FlushNeighbourCache(const QStringList& ips) {
    // Only these system directories are searched, not PATH; without the tool the flush is skipped.
    const QString ip = QStandardPaths::findExecutable(
        QStringLiteral("ip"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                               QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
    if (ip.isEmpty())
        return;
    for (const QString& text : ips) {
        // Only a well-formed unicast IPv4 address reaches the command line.
        in_addr a{};
        const QByteArray ascii = text.trimmed().toLatin1();
        // Text that is not a dotted IPv4 address is skipped.
        if (inet_pton(AF_INET, ascii.constData(), &a) != 1)
            continue;
        const quint32 host = ntohl(a.s_addr);
        if ((host >> 24) == 127 || host == 0xFFFFFFFFu || host == 0)
            continue;
        char canonical[INET_ADDRSTRLEN] = {};
        // The re-rendered form is what goes on the command line, not the caller's text.
        inet_ntop(AF_INET, &a, canonical, sizeof canonical);
        QProcess p;
        p.setProgram(ip);
        p.setArguments({QStringLiteral("neigh"), QStringLiteral("flush"), QStringLiteral("to"),
                        QString::fromLatin1(canonical)});
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start();
        // Each address waits up to 2 s and is killed after that; the exit status is ignored.
        if (!p.waitForFinished(2000))
            p.kill();
    }
}

} // namespace quorlin
