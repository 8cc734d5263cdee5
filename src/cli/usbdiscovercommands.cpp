/*
 * Runs two command-line commands by executing the window's jobs synchronously through a JobService
 * in inline mode. CmdExportUsb loads a project, selects one screen by group and screen number, and
 * runs the USB export job into a named folder or the single mounted removable drive. It then
 * reports the job's messages, its status and the sizes of the export files found. CmdDiscover
 * builds a DiscoveryAsk for a serial search or for a network search of one address or one range,
 * runs the discovery job, and prints each line found. While a search runs, InterruptScope routes
 * SIGINT and SIGTERM to a shared atomic flag that the job is given as its cancel flag.
 */
#include "clicommon.h"

#include "jobs/jobs.h"
#include "jobs/jobservice.h"

#include "comm/discovery.h"
#include "comm/gencomm.h"
#include "comm/usbexport.h"
#include "lang/genformfun.h"
#include "lang/ownlabels.h"
#include "model/startup.h"

#include <QFileInfo>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <system_error>

namespace quorlin::cli {
namespace {

// Lock-free, so the handler may set it; the search job reads it as its
// cancel flag.
std::atomic<bool> interrupted{false};
// The build fails where the flag would need a lock, because a signal handler may only touch
// lock-free atomics.
static_assert(std::atomic<bool>::is_always_lock_free);

// Only sets the flag; the handler does no output or cleanup itself, which is left to the job and
// to CmdDiscover after the job returns.
void OnInterrupt(int) {
    interrupted = true;
}

// Ctrl-C ends a search after the probe under way, so that a temporary
// address is still removed; restored when the search is over.
class InterruptScope {
public:
    // Clears any earlier interrupt first, so a Ctrl-C from a previous search does not cancel this
    // one. The handlers in place before are saved for the destructor.
    InterruptScope() {
        interrupted = false;
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &oldInt_);
        sigaction(SIGTERM, &action, &oldTerm_);
    }
    // Puts back both saved handlers, so after the search SIGINT and SIGTERM act as they did before
    // the scope began.
    ~InterruptScope() {
        sigaction(SIGINT, &oldInt_, nullptr);
        sigaction(SIGTERM, &oldTerm_, nullptr);
    }
    // Copying is deleted because each copy would restore the saved handlers again when destroyed.
    InterruptScope(const InterruptScope&) = delete;
    InterruptScope& operator=(const InterruptScope&) = delete;

private:
    struct sigaction oldInt_ {};
    struct sigaction oldTerm_ {};
};

// An absent option parses the fallback's text, so IntOption(args, "--group", 1) with no --group
// yields 1. A value that is not a 32-bit integer prints a message and yields nullopt, which the
// callers treat as a usage error.
std::optional<int> IntOption(QStringList& args, const QString& name, int fallback) {
    bool ok = true;
    const QString v = TakeOption(args, name, QString::number(fallback), &ok);
    const std::optional<int> n = ParseInt32(v.trimmed());
    if (!ok || !n) {
        Err(QStringLiteral("%1 needs a number.").arg(name));
        return std::nullopt;
    }
    return n;
}

const char kExportUsage[] = "usage: quorlin-cli export-usb PROJECT [--group N] [--screen N] "
                            "[--dir DIR]\n"
                            "  without --dir the files go to the one removable drive mounted";

const char kDiscoverUsage[] =
    "usage: quorlin-cli discover --udp IP | --udp-range A.B.C. [--local-port N] "
    "[--interface IF]\n"
    "       quorlin-cli discover --serial DEVICE|all [--from A] [--to B]\n"
    "  a network search outside the PC's networks adds a temporary address to the wired\n"
    "  interface (or --interface) for the search and removes it afterwards";

} // namespace

int CmdExportUsb(QStringList args) {
    bool ok = true;
    const QString dir = TakeOption(args, QStringLiteral("--dir"), {}, &ok);
    // Both numbers are one-based on the command line; they become zero-based cursor indices below.
    const auto group = IntOption(args, QStringLiteral("--group"), 1);
    const auto screen = IntOption(args, QStringLiteral("--screen"), 1);
    const QString unknown = UnknownOption(args);
    // Any bad option, unknown option or wrong argument count returns 2; failures during the work
    // return 1.
    if (!ok || !group || !screen || args.size() != 1 || !unknown.isEmpty()) {
        if (!unknown.isEmpty())
            Err(OwnLabel(OperatorLanguage(), "cli.unknownOption").arg(unknown));
        Err(QString::fromLatin1(kExportUsage));
        return 2;
    }
    EditorController editor;
    Session& s = editor.session();
    s = MakeSession();
    QString messages;
    const bool loaded = LoadNamedProject(s, args[0], &messages);
    if (!messages.isEmpty())
        Err(messages);
    if (!loaded)
        return 1;
    // For example, --group 2 --screen 3 needs at least two groups and a second group whose
    // ScrCount() is 3 or more. This check runs before any folder is made.
    if (*group < 1 || *group > s.project.groups.size() || *screen < 1 ||
        *screen > s.project.groups[*group - 1].ScrCount()) {
        Err(QStringLiteral("The project has no screen %1 in group %2.").arg(*screen).arg(*group));
        return 1;
    }
    // A folder named on the command line is made as `mkdir -p` would make it;
    // one that cannot be made is named with the reason before anything is
    // rendered.
    if (!dir.isEmpty()) {
        std::error_code why;
        // The error_code overload reports a failure instead of throwing, and an existing folder is
        // not an error. The isDir check also rejects a path that exists as something other than a
        // folder.
        std::filesystem::create_directories(std::filesystem::path(dir.toStdString()), why);
        if (why || !QFileInfo(dir).isDir()) {
            Err(OwnLabel(s.Language, "cli.cannotMakeFolder")
                    .arg(dir, why ? QString::fromLocal8Bit(why.message())
                                  : OwnLabel(s.Language, "cli.notFolder")));
            return 1;
        }
    }
    // Selects the chosen screen in the session, zero-based, as a screen selection in the window
    // would.
    s.cursor.SelKind = SelScreen;
    s.cursor.CurGroup = *group - 1;
    s.cursor.CurScreen = *screen - 1;

    UsbExportOptions options;
    options.folder = dir;
    // Asked only when no single drive is found; the command line cannot ask,
    // so it says why it needs --dir and the export stops without writing.
    options.chooseFolder = [](const QString&) -> std::optional<QString> {
        const QList<RemovableDrive> drives = FindRemovableDrives();
        QStringList mounts;
        for (const RemovableDrive& d : drives)
            mounts << d.mountPoint;
        Err(drives.isEmpty()
                ? QStringLiteral("No removable drive is mounted; name the folder with --dir.")
                : QStringLiteral("Several removable drives are mounted (%1); name one with --dir.")
                      .arg(mounts.join(QStringLiteral(", "))));
        return std::nullopt;
    };

    // The window's export job, run here through the same service with a
    // progress line per transfer.
    JobService jobs(editor, JobRunner::Mode::Inline);
    QObject::connect(&jobs, &JobService::refused, [](const QString& text) { Err(text); });
    // Prints one line per transfer with the screen, the kind, number/total and the byte count; a
    // result is added only when it is negative.
    QObject::connect(&jobs, &JobService::transferred, [](const SendProgress& p) {
        Out(QStringLiteral("%1 %2 %3/%4: %5 bytes%6")
                .arg(p.screen, p.clockSet ? QStringLiteral("clock set") : QStringLiteral("picture"))
                .arg(p.number)
                .arg(p.total)
                .arg(p.bytes)
                .arg(p.result < 0 ? QStringLiteral(" (result %1)").arg(p.result) : QString()));
    });
    const std::shared_ptr<UsbExportJob> job = jobs.PrepareUsbExport(std::move(options));
    // A job that does not start ends the command with 1 before any messages or outcome are read.
    if (!jobs.Start(job))
        return 1;
    for (const QString& text : job->messages())
        Err(text.trimmed());
    const UsbExportOutcome& out = job->outcome();
    for (const QString& line : job->sendStatus())
        Err(line.trimmed());
    if (!out.error.isEmpty())
        Err(out.error);
    // Refused and Cancelled return 1 before the status and the file listing are printed; other
    // stops still report them.
    if (out.stop == UsbExportOutcome::Stop::Refused ||
        out.stop == UsbExportOutcome::Stop::Cancelled)
        return 1;
    if (!out.status.isEmpty())
        (out.ok() ? Out : Err)(out.status.trimmed());
    // Lists only those of the three export files that exist, with their sizes. out.folder is
    // joined to each name without a separator being added.
    if (!out.folder.isEmpty() && out.stop != UsbExportOutcome::Stop::FilesNotCreated) {
        const QStringList names = {QStringLiteral("tuxiang.qnu"), QStringLiteral("liebiao.qnu"),
                                   QStringLiteral("set.qnu")};
        for (const QString& name : names) {
            const QFileInfo f(out.folder + name);
            if (f.exists())
                Out(QStringLiteral("%1  %2 bytes").arg(f.filePath()).arg(f.size()));
        }
    }
    // An outcome that is not ok returns 1 even after its status and files were printed.
    return out.ok() ? 0 : 1;
}

int CmdDiscover(QStringList args) {
    bool ok = true;
    const QString udp = TakeOption(args, QStringLiteral("--udp"), {}, &ok);
    const QString range = TakeOption(args, QStringLiteral("--udp-range"), {}, &ok);
    const QString serial = TakeOption(args, QStringLiteral("--serial"), {}, &ok);
    const QString interfaceName = TakeOption(args, QStringLiteral("--interface"), {}, &ok);
    const QString from = TakeOption(args, QStringLiteral("--from"), QStringLiteral("1"), &ok);
    const QString to = TakeOption(args, QStringLiteral("--to"), QStringLiteral("10"), &ok);
    const auto localPort = IntOption(args, QStringLiteral("--local-port"), 11024);
    const QString unknown = UnknownOption(args);
    // Exactly one of --udp, --udp-range and --serial must be given: each non-empty test counts as
    // 1 in the sum. No positional argument is allowed.
    if (!ok || !localPort || !args.isEmpty() ||
        (!udp.isEmpty()) + (!range.isEmpty()) + (!serial.isEmpty()) != 1) {
        if (!unknown.isEmpty())
            Err(OwnLabel(OperatorLanguage(), "cli.unknownOption").arg(unknown));
        Err(QString::fromLatin1(kDiscoverUsage));
        return 2;
    }
    // The --udp value is checked before anything is set up; a refusal is a usage error with exit
    // code 2.
    if (const QString why = AddressRefusal(QStringLiteral("--udp"), udp, OperatorLanguage());
        !why.isEmpty()) {
        Err(why);
        return 2;
    }
    // "127.0.0" names the same network as "127.0.0.": the parts before the
    // dots are kept and the last one is scanned.
    QString network = range;
    // For example, "192.168.1" becomes "192.168.1.", while "192.168.1." and texts with any other
    // number of dots are left as given.
    if (network.count(QLatin1Char('.')) == 2 && !network.endsWith(QLatin1Char('.')))
        network += QLatin1Char('.');
    EditorController editor;
    Session& s = editor.session();
    s = MakeSession();
    const LabelTables& labels = s.labels;
    // Installed before the job is prepared and kept until the function returns, so a Ctrl-C at any
    // point in the search sets the flag.
    InterruptScope interrupt;

    DiscoveryAsk ask;
    if (!serial.isEmpty()) {
        if (serial == QLatin1String("all")) {
            ask.allPorts = true;
        } else {
            // A port number ("3", "COM3") goes through the port list, anything
            // else is a device path.
            const QString digits = serial.startsWith(QLatin1String("com"), Qt::CaseInsensitive)
                                       ? serial.mid(3)
                                       : serial;
            const std::optional<int> number = ParseInt32(digits);
            if (number && *number > 0)
                ask.portNumbers.append(*number);
            else
                ask.devices.append(serial);
        }
        // The from/to addresses apply only to the serial search; they default to 1 and 10.
        ask.firstAddress = ScanAddressFromText(from);
        ask.lastAddress = ScanAddressFromText(to);
    } else {
        ask.network = true;
        // Either the single --udp address or the normalized range prefix becomes the search text;
        // ask.range tells the job which one it is.
        ask.text = range.isEmpty() ? udp : network;
        ask.range = !range.isEmpty();
        ask.localPort = *localPort;
        ask.interfaceName = interfaceName;
    }
    // The window's search job, run here through the same service; Ctrl+C
    // cancels it as Cancel does there.
    JobService jobs(editor, JobRunner::Mode::Inline);
    QObject::connect(&jobs, &JobService::refused, [](const QString& text) { Err(text); });
    QObject::connect(&jobs, &JobService::discoveryFound, [](const QString& line) { Out(line); });
    const std::shared_ptr<DiscoveryJob> job = jobs.PrepareDiscovery(ask);
    if (!job)
        return 1;
    // The flag is handed over after preparing and before Start. Because the runner is inline, the
    // job's results can be read as soon as Start returns.
    jobs.setInterruptFlag(&interrupted);
    jobs.Start(job);
    const DiscoverySearch& search = job->search();
    const int count = job->count();
    if (search.network) {
        const NetworkScanOutcome& out = job->outcome();
        // A negative code means the network search did not run; it exits with 2, as the usage
        // errors do.
        if (out.code < 0) {
            Err(out.message.trimmed());
            return 2;
        }
        // Tells the operator that a temporary address was added to the adapter and removed again.
        if (out.move == AddressMove::Moved)
            Err(QStringLiteral("Searched with the temporary address %1 on %2 (removed again).")
                    .arg(out.temporaryAddress, out.adapter));
        if (!out.message.isEmpty())
            Err(out.message.trimmed());
        if (!out.detail.isEmpty())
            Err(QStringLiteral("(%1)").arg(out.detail));
    }
    // An interrupted search is still judged by its count, so controllers found before the
    // interrupt give exit code 0.
    if (interrupted)
        Err(QStringLiteral("Interrupted."));
    if (count == 0) {
        // When nothing was found, the label text is printed and the command exits with 1.
        Err(labels.Text(Lan::LanCheckscrstr, 8).trimmed());
        return 1;
    }
    return 0;
}

} // namespace quorlin::cli
