#include "officeconvert.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace quorlin {

namespace {

QString FindProgram(const OfficeOptions& options) {
    if (options.program.contains(QLatin1Char('/')))
        return QFileInfo(options.program).isExecutable() ? options.program : QString();
    if (options.searchPath.isNull())
        return QStandardPaths::findExecutable(options.program);
    return QStandardPaths::findExecutable(options.program,
                                          options.searchPath.split(QLatin1Char(':')));
}

// LibreOffice's launcher starts the real office as a child; both live in the
// process group made at start so that a time-out ends them together.
void KillGroup(const QProcess& process) {
    const qint64 pid = process.processId();
    if (pid > 0)
        ::kill(-pid_t(pid), SIGKILL);
}

// Settings of the private profile. A workbook saved without the results of its
// formulas (xlsxwriter writes 0 for every one, and LibreOffice keeps cached
// results of OOXML and ODF files unless told otherwise) shows what the
// formulas give only when LibreOffice recalculates on load: 0 means always.
const char kProfileSettings[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="ODFRecalcMode" oor:op="fuse"><value>0</value></prop></item>
</oor:items>
)";

bool WriteProfile(const QString& profile) {
    const QString user = QDir(profile).filePath(QStringLiteral("user"));
    if (!QDir().mkpath(user))
        return false;
    QFile f(QDir(user).filePath(QStringLiteral("registrymodifications.xcu")));
    const qint64 size = qint64(sizeof kProfileSettings) - 1;
    return f.open(QIODevice::WriteOnly) && f.write(kProfileSettings, size) == size;
}

// The converter the instance is driven by: it connects to the instance's
// pipe (waiting while LibreOffice starts), loads the workbook hidden with
// macros and external links off, and stores it as flat OpenDocument.
// Exit codes: 0 done, 2 no connection, 3 not loaded, 4 not stored, 5 no UNO.
const char kConverterScript[] = R"(import sys, time
try:
    import uno
    from com.sun.star.beans import PropertyValue
    from com.sun.star.connection import NoConnectException
except Exception as e:
    print(e)
    sys.exit(5)


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def main():
    pipe, source, target, wait = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext(
        "com.sun.star.bridge.UnoUrlResolver", local)
    deadline = time.monotonic() + wait
    while True:
        try:
            ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
            break
        except NoConnectException:
            if time.monotonic() > deadline:
                return 2
            time.sleep(0.05)
    desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
    try:
        doc = desktop.loadComponentFromURL(
            uno.systemPathToFileUrl(source), "_blank", 0,
            (prop("Hidden", True), prop("ReadOnly", True),
             prop("MacroExecutionMode", 0), prop("UpdateDocMode", 0)))
    except Exception as e:
        print(e)
        return 3
    if doc is None:
        return 3
    try:
        doc.storeToURL(uno.systemPathToFileUrl(target),
                       (prop("FilterName", "OpenDocument Spreadsheet Flat XML"),))
    except Exception as e:
        print(e)
        return 4
    finally:
        try:
            doc.close(True)
        except Exception:
            pass
    return 0


sys.exit(main())
)";

enum class WaitEnd { Finished, TimedOut, Cancelled, Abandoned };

// Waits for `process` in short steps so that Cancel and the time limit act
// at once; `useful` false (the instance died under it) abandons the wait.
WaitEnd WaitFor(QProcess& process, const QDeadlineTimer& deadline, const std::atomic<bool>* cancel,
                const std::function<bool()>& useful = {}) {
    for (;;) {
        if (process.state() == QProcess::NotRunning)
            return WaitEnd::Finished;
        if (cancel && cancel->load())
            return WaitEnd::Cancelled;
        if (deadline.hasExpired())
            return WaitEnd::TimedOut;
        if (useful && !useful())
            return WaitEnd::Abandoned;
        const qint64 left = std::max<qint64>(1, deadline.remainingTime());
        if (process.waitForFinished(int(std::min<qint64>(100, left))))
            return WaitEnd::Finished;
    }
}

// The checks and the private copy every conversion starts with.
struct Prepared {
    std::unique_ptr<QTemporaryDir> work;
    QString copy;    // the workbook under its fixed name
    QString program; // LibreOffice's launcher
};

bool Prepare(const QString& workbook, const OfficeOptions& options, Prepared& p,
             OfficeResult& result) {
    const QFileInfo source(workbook);
    if (!source.exists() || !source.isFile()) {
        result.failure = OfficeFailure::FileMissing;
        return false;
    }
    if (source.size() > kMaxWorkbookBytes) {
        result.failure = OfficeFailure::TooLarge;
        return false;
    }
    p.program = FindProgram(options);
    if (p.program.isEmpty()) {
        result.failure = OfficeFailure::Missing;
        return false;
    }
    p.work = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                             QStringLiteral("/quorlin-office-XXXXXX"));
    if (!p.work->isValid()) {
        result.failure = OfficeFailure::Unreadable;
        result.detail = p.work->errorString();
        return false;
    }
    // A fixed name: nothing of the operator's path reaches LibreOffice's
    // command line, where a leading "-" or a URL scheme would change its meaning.
    const QString suffix = source.suffix().toLower();
    p.copy = p.work->filePath(QStringLiteral("workbook.") + suffix);
    if (!QFile::copy(workbook, p.copy)) {
        result.failure = OfficeFailure::Unreadable;
        result.detail = QStringLiteral("copy failed");
        return false;
    }
    return true;
}

// Moves the converted file into `outDir`.
void Deliver(const QString& made, const QString& outDir, OfficeResult& result) {
    if (!QFileInfo(made).isFile()) {
        result.failure = OfficeFailure::Unreadable;
        return;
    }
    const QString target = QDir(outDir).filePath(QStringLiteral("workbook.fods"));
    QFile::remove(target);
    if (!QFile::rename(made, target) && !QFile::copy(made, target)) {
        result.failure = OfficeFailure::Unreadable;
        result.detail = QStringLiteral("cannot move the result into ") + outDir;
        return;
    }
    result.output = target;
}

QString ProfileArgument(const QString& profile) {
    return QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString();
}

// One LibreOffice for this conversion alone, with a profile of its own.
OfficeResult ConvertOnce(const Prepared& p, const QString& outDir, const OfficeOptions& options,
                         const QDeadlineTimer& deadline) {
    OfficeResult result;
    const QString converted = p.work->filePath(QStringLiteral("out"));
    QDir().mkpath(converted);
    const QString profile = p.work->filePath(QStringLiteral("profile"));
    if (!WriteProfile(profile)) {
        result.failure = OfficeFailure::Unreadable;
        result.detail = QStringLiteral("cannot write the LibreOffice profile");
        return result;
    }

    QProcess process;
    process.setProgram(p.program);
    process.setArguments({
        QStringLiteral("--headless"),
        QStringLiteral("--norestore"),
        QStringLiteral("--nolockcheck"),
        ProfileArgument(profile),
        QStringLiteral("--convert-to"),
        QStringLiteral("fods"),
        QStringLiteral("--outdir"),
        converted,
        p.copy,
    });
    process.setWorkingDirectory(p.work->path());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    process.start();
    if (!process.waitForStarted(std::max(1000, options.timeoutMs))) {
        result.failure = OfficeFailure::Missing;
        result.detail = process.errorString();
        return result;
    }
    const WaitEnd end = WaitFor(process, deadline, options.cancel);
    // Whatever the launcher left running is ended as well.
    KillGroup(process);
    if (end != WaitEnd::Finished) {
        process.waitForFinished(5000);
        result.failure =
            end == WaitEnd::Cancelled ? OfficeFailure::Cancelled : OfficeFailure::TimedOut;
        return result;
    }
    result.detail = QString::fromLocal8Bit(process.readAll().left(4000)).trimmed();
    Deliver(QDir(converted).filePath(QStringLiteral("workbook.fods")), outDir, result);
    return result;
}

} // namespace

OfficeResult ConvertToFlatOds(const QString& workbook, const QString& outDir,
                              const OfficeOptions& options) {
    if (options.instance)
        return options.instance->Convert(workbook, outDir, options);
    OfficeResult result;
    Prepared p;
    if (!Prepare(workbook, options, p, result))
        return result;
    return ConvertOnce(p, outDir, options, QDeadlineTimer(std::max(1, options.timeoutMs)));
}

// ---- The instance kept between conversions ----------------------------------

OfficeInstance::OfficeInstance() = default;

OfficeInstance::~OfficeInstance() {
    Close();
}

bool OfficeInstance::AliveLocked() {
    if (pid_ <= 0)
        return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == 0)
        return true;
    // The launcher is gone (LibreOffice crashed or was killed): whatever it
    // left of its group goes too.
    ::kill(-pid_, SIGKILL);
    pid_ = 0;
    home_.reset();
    return false;
}

void OfficeInstance::KillLocked() {
    if (pid_ > 0) {
        ::kill(-pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = 0;
    }
    home_.reset();
}

bool OfficeInstance::StartLocked(const QString& program, const OfficeOptions& options,
                                 QString* detail) {
    (void)options;
    home_ = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                            QStringLiteral("/quorlin-office-XXXXXX"));
    const QString profile = home_->filePath(QStringLiteral("profile"));
    script_ = home_->filePath(QStringLiteral("convert.py"));
    QFile script(script_);
    const qint64 size = qint64(sizeof kConverterScript) - 1;
    if (!home_->isValid() || !WriteProfile(profile) || !script.open(QIODevice::WriteOnly) ||
        script.write(kConverterScript, size) != size) {
        *detail = QStringLiteral("cannot write the LibreOffice profile");
        home_.reset();
        return false;
    }
    script.close();
    // A name nobody else guesses: the pipe reaches a LibreOffice that opens files.
    pipeName_ = QStringLiteral("quorlin-%1-%2")
                    .arg(::getpid())
                    .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    const QStringList args = {
        program,
        QStringLiteral("--headless"),
        QStringLiteral("--invisible"),
        QStringLiteral("--nologo"),
        QStringLiteral("--norestore"),
        QStringLiteral("--nolockcheck"),
        QStringLiteral("--nodefault"),
        QStringLiteral("--accept=pipe,name=%1;urp;StarOffice.ComponentContext").arg(pipeName_),
        ProfileArgument(profile),
    };
    std::vector<QByteArray> bytes;
    for (const QString& a : args)
        bytes.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    const QByteArray cwd = QFile::encodeName(home_->path());

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.constData());
    // Its own process group, so that ending it ends every process it started.
    posix_spawnattr_setpgroup(&attr, 0);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        *detail = QString::fromLocal8Bit(::strerror(rc));
        home_.reset();
        return false;
    }
    pid_ = pid;
    ++starts_;
    return true;
}

OfficeResult OfficeInstance::Convert(const QString& workbook, const QString& outDir,
                                     const OfficeOptions& options) {
    std::lock_guard<std::mutex> one(convert_);
    busy_ = true;
    struct Idle {
        std::atomic<bool>& busy;
        ~Idle() { busy = false; }
    } idle{busy_};

    OfficeResult result;
    Prepared p;
    if (!Prepare(workbook, options, p, result))
        return result;
    const QDeadlineTimer deadline(std::max(1, options.timeoutMs));
    if (!QFileInfo(options.python).isExecutable())
        return ConvertOnce(p, outDir, options, deadline);

    const QString made = p.work->filePath(QStringLiteral("workbook.fods"));
    // A LibreOffice that died since the last conversion is started again;
    // one that dies during this one's start gets a second chance.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QString script, pipe;
        pid_t group = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (closed_) {
                result.failure = OfficeFailure::Cancelled;
                return result;
            }
            if (!AliveLocked() && !StartLocked(p.program, options, &result.detail)) {
                result.failure = OfficeFailure::Missing;
                return result;
            }
            script = script_;
            pipe = pipeName_;
            group = pid_;
        }
        QProcess client;
        client.setProgram(options.python);
        const qint64 waitMs = std::max<qint64>(1, deadline.remainingTime());
        client.setArguments({script, pipe, p.copy, made, QString::number(waitMs / 1000.0)});
        // Its own UNO, not whatever the environment points Python at.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("PYTHONHOME"));
        env.remove(QStringLiteral("PYTHONPATH"));
        client.setProcessEnvironment(env);
        client.setWorkingDirectory(p.work->path());
        client.setProcessChannelMode(QProcess::MergedChannels);
        client.setStandardInputFile(QProcess::nullDevice());
        client.setChildProcessModifier([] { ::setpgid(0, 0); });
        client.start();
        if (!client.waitForStarted(5000))
            return ConvertOnce(p, outDir, options, deadline);
        const WaitEnd end = WaitFor(client, deadline, options.cancel, [this, group] {
            std::lock_guard<std::mutex> lock(mutex_);
            return !closed_ && pid_ == group && AliveLocked();
        });
        KillGroup(client);
        client.waitForFinished(5000);
        const QString said = QString::fromLocal8Bit(client.readAll().left(4000)).trimmed();
        if (end == WaitEnd::Cancelled || end == WaitEnd::TimedOut) {
            // What LibreOffice was doing is abandoned with it.
            Shutdown();
            result.failure =
                end == WaitEnd::Cancelled ? OfficeFailure::Cancelled : OfficeFailure::TimedOut;
            return result;
        }
        if (end == WaitEnd::Abandoned) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (closed_) {
                result.failure = OfficeFailure::Cancelled;
                return result;
            }
            continue;
        }
        const int code = client.exitStatus() == QProcess::NormalExit ? client.exitCode() : -1;
        if (code == 5)
            // Python without UNO: LibreOffice on its own, as the command line does.
            return ConvertOnce(p, outDir, options, deadline);
        if (code == 0) {
            Deliver(made, outDir, result);
            return result;
        }
        result.detail = said;
        bool alive;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            alive = pid_ == group && AliveLocked();
        }
        if (!alive && attempt == 0 && code == 2)
            continue;
        // The workbook could not be read, or LibreOffice crashed on it (the
        // next conversion starts it again).
        result.failure = OfficeFailure::Unreadable;
        return result;
    }
    result.failure = OfficeFailure::Unreadable;
    return result;
}

void OfficeInstance::Shutdown() {
    std::lock_guard<std::mutex> lock(mutex_);
    KillLocked();
}

bool OfficeInstance::ShutdownIfIdle() {
    if (busy_)
        return false;
    std::unique_lock<std::mutex> one(convert_, std::try_to_lock);
    if (!one.owns_lock())
        return false;
    Shutdown();
    return true;
}

void OfficeInstance::Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    KillLocked();
}

pid_t OfficeInstance::processGroup() {
    std::lock_guard<std::mutex> lock(mutex_);
    return AliveLocked() ? pid_ : 0;
}

QString OfficeInstance::profileFolder() {
    std::lock_guard<std::mutex> lock(mutex_);
    return home_ ? home_->filePath(QStringLiteral("profile")) : QString();
}

int OfficeInstance::starts() {
    std::lock_guard<std::mutex> lock(mutex_);
    return starts_;
}

} // namespace quorlin
