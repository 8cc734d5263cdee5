#include "officeconvert.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <poll.h>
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

namespace {

// How long the keeper may take to start LibreOffice and say so, and to clean
// up once told to: Python's start, not LibreOffice's.
constexpr int kKeeperMs = 10000;

// Whether `python` can import uno: the reason it cannot, or empty. Tried
// once per process and interpreter, as the answer does not change while the
// program runs and the try costs a Python start.
QString UnoMissing(const QString& python) {
    static std::mutex mutex;
    static std::map<QString, QString> known;
    std::lock_guard<std::mutex> lock(mutex);
    if (const auto it = known.find(python); it != known.end())
        return it->second;
    QString reason;
    if (!QFileInfo(python).isExecutable()) {
        reason = QStringLiteral("%1 is not there").arg(python);
    } else {
        QProcess probe;
        probe.setProcessChannelMode(QProcess::MergedChannels);
        probe.setStandardInputFile(QProcess::nullDevice());
        probe.start(python,
                    {QStringLiteral("-I"), QStringLiteral("-c"), QStringLiteral("import uno")});
        if (!probe.waitForStarted(kKeeperMs)) {
            reason = QStringLiteral("%1 cannot be started (%2)").arg(python, probe.errorString());
        } else if (!probe.waitForFinished(kKeeperMs)) {
            probe.kill();
            probe.waitForFinished(kKeeperMs);
            reason =
                QStringLiteral("%1 did not answer within %2 s").arg(python).arg(kKeeperMs / 1000);
        } else if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0) {
            const QStringList said = QString::fromLocal8Bit(probe.readAll().left(4000))
                                         .trimmed()
                                         .split(QLatin1Char('\n'));
            reason = QStringLiteral("%1 cannot import uno (Debian package python3-uno): %2")
                         .arg(python, said.last().trimmed());
        }
    }
    known.emplace(python, reason);
    return reason;
}

// A conversion that could not use the kept LibreOffice says why first.
OfficeResult Unkept(OfficeResult result, const QString& reason) {
    const QString note = QStringLiteral("LibreOffice ran for this conversion alone: ") + reason;
    result.detail = result.detail.isEmpty() ? note : note + QLatin1Char('\n') + result.detail;
    return result;
}

// Waits for `fd` until `deadline` and reads what is there: the byte count,
// 0 at its end, -1 on an error or when the time ran out.
ssize_t ReadWithin(int fd, const QDeadlineTimer& deadline, char* buffer, size_t size) {
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(std::max<qint64>(0, deadline.remainingTime())));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return -1;
        const ssize_t n = ::read(fd, buffer, size);
        if (n < 0 && errno == EINTR)
            continue;
        return n;
    }
}

// Reads one line from `fd` within `ms`; false on its end, an error or the time.
bool ReadLine(int fd, int ms, QByteArray* line) {
    const QDeadlineTimer deadline(ms);
    char buffer[256];
    for (;;) {
        const int at = line->indexOf('\n');
        if (at >= 0) {
            line->truncate(at);
            return true;
        }
        const ssize_t n = ReadWithin(fd, deadline, buffer, sizeof buffer);
        if (n <= 0 || line->size() > 4096)
            return false;
        line->append(buffer, n);
    }
}

// Waits up to `ms` for every writer of `fd` to be gone: its end of file.
bool WaitForEnd(int fd, int ms) {
    const QDeadlineTimer deadline(ms);
    char buffer[256];
    for (;;) {
        const ssize_t n = ReadWithin(fd, deadline, buffer, sizeof buffer);
        if (n <= 0)
            return n == 0;
    }
}

} // namespace

QString FindOfficeConverter(const QString& programFolder) {
    QString folder = programFolder;
    if (folder.isEmpty()) {
        // The program itself, not a link to it: the share folder lies beside
        // the real one.
        const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        if (self.isEmpty())
            return {};
        folder = QFileInfo(self).path();
    }
    const QString name = QLatin1String(kOfficeConverterName);
    for (const QString& candidate :
         {QDir(folder).filePath(name),
          QDir::cleanPath(folder + QStringLiteral("/../share/quorlin/") + name)}) {
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return {};
}

OfficeInstance::OfficeInstance(QString converter, QString python)
    : converter_(converter.isEmpty() ? FindOfficeConverter() : std::move(converter)),
      python_(std::move(python)) {}

OfficeInstance::~OfficeInstance() {
    Close();
}

QString OfficeInstance::converter() const {
    return converter_;
}

QString OfficeInstance::python() const {
    return python_;
}

QString OfficeInstance::keptUnavailableReason() {
    if (converter_.isEmpty())
        return QStringLiteral("%1 is not installed beside the program")
            .arg(QLatin1String(kOfficeConverterName));
    if (!QFileInfo(converter_).isFile())
        return QStringLiteral("%1 is missing").arg(converter_);
    return UnoMissing(python_);
}

bool OfficeInstance::keptAvailable() {
    return keptUnavailableReason().isEmpty();
}

void OfficeInstance::ForgetLocked() {
    if (ownerPipe_ >= 0)
        ::close(ownerPipe_);
    if (keeperOut_ >= 0)
        ::close(keeperOut_);
    ownerPipe_ = keeperOut_ = -1;
    keeper_ = group_ = 0;
    home_.reset();
}

bool OfficeInstance::AliveLocked() {
    if (keeper_ <= 0)
        return false;
    int status = 0;
    if (::waitpid(keeper_, &status, WNOHANG) == 0)
        return true;
    // LibreOffice ended (it crashed or was killed) and the keeper with it,
    // having ended the rest of its group. A keeper that was killed itself
    // could not: its group is ended here.
    if (WIFSIGNALED(status))
        ::kill(-group_, SIGKILL);
    ForgetLocked();
    return false;
}

void OfficeInstance::KillLocked() {
    if (keeper_ > 0) {
        // The end of its pipe is what the keeper waits for: it kills
        // LibreOffice's group at once, then removes the profile and exits,
        // which ends its standard output.
        ::close(ownerPipe_);
        ownerPipe_ = -1;
        int status = 0;
        if (!WaitForEnd(keeperOut_, kKeeperMs)) {
            ::kill(keeper_, SIGKILL);
            ::kill(-group_, SIGKILL);
        }
        ::waitpid(keeper_, &status, 0);
        if (WIFSIGNALED(status))
            ::kill(-group_, SIGKILL);
    }
    ForgetLocked();
}

bool OfficeInstance::StartLocked(const QString& program, QString* detail) {
    home_ = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                            QStringLiteral("/quorlin-office-XXXXXX"));
    const QString profile = home_->filePath(QStringLiteral("profile"));
    if (!home_->isValid() || !WriteProfile(profile)) {
        *detail = QStringLiteral("cannot write the LibreOffice profile");
        home_.reset();
        return false;
    }
    // A name nobody else guesses: the pipe reaches a LibreOffice that opens files.
    pipeName_ = QStringLiteral("quorlin-%1-%2")
                    .arg(::getpid())
                    .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    const QStringList args = {
        python_,
        QStringLiteral("-I"),
        converter_,
        QStringLiteral("keep"),
        home_->path(),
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

    // Close-on-exec: no other program this one starts holds an end, so the
    // owner's end closes exactly when this program ends or closes it.
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) {
        *detail = QString::fromLocal8Bit(::strerror(errno));
        home_.reset();
        return false;
    }
    if (::pipe2(out, O_CLOEXEC) != 0) {
        *detail = QString::fromLocal8Bit(::strerror(errno));
        ::close(in[0]);
        ::close(in[1]);
        home_.reset();
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.constData());
    // A process group of its own: a Ctrl-C meant for this program must not
    // end the keeper before it has cleaned up after it.
    posix_spawnattr_setpgroup(&attr, 0);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(in[0]);
    ::close(out[1]);
    if (rc != 0) {
        *detail = QString::fromLocal8Bit(::strerror(rc));
        ::close(in[1]);
        ::close(out[0]);
        home_.reset();
        return false;
    }
    keeper_ = pid;
    ownerPipe_ = in[1];
    keeperOut_ = out[0];
    // The keeper names LibreOffice's process group once it has started it.
    QByteArray line;
    bool number = false;
    const pid_t group = ReadLine(keeperOut_, kKeeperMs, &line) ? line.trimmed().toInt(&number) : 0;
    if (!number || group <= 0) {
        *detail = line.isEmpty() ? QStringLiteral("the LibreOffice keeper did not start it")
                                 : QString::fromLocal8Bit(line.trimmed());
        KillLocked();
        return false;
    }
    group_ = group;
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
    if (const QString why = keptUnavailableReason(); !why.isEmpty())
        return Unkept(ConvertOnce(p, outDir, options, deadline), why);

    const QString made = p.work->filePath(QStringLiteral("workbook.fods"));
    // A LibreOffice that died since the last conversion is started again;
    // one that dies during this one's start gets a second chance.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QString pipe;
        int generation = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (closed_) {
                result.failure = OfficeFailure::Cancelled;
                return result;
            }
            if (!AliveLocked() && !StartLocked(p.program, &result.detail)) {
                result.failure = OfficeFailure::Missing;
                return result;
            }
            pipe = pipeName_;
            generation = starts_;
        }
        QProcess client;
        client.setProgram(python_);
        const qint64 waitMs = std::max<qint64>(1, deadline.remainingTime());
        client.setArguments({QStringLiteral("-I"), converter_, QStringLiteral("convert"), pipe,
                             p.copy, made, QString::number(waitMs / 1000.0)});
        client.setWorkingDirectory(p.work->path());
        client.setProcessChannelMode(QProcess::MergedChannels);
        client.setStandardInputFile(QProcess::nullDevice());
        client.setChildProcessModifier([] { ::setpgid(0, 0); });
        client.start();
        if (!client.waitForStarted(5000))
            return Unkept(ConvertOnce(p, outDir, options, deadline),
                          QStringLiteral("%1 cannot be started").arg(python_));
        const WaitEnd end = WaitFor(client, deadline, options.cancel, [this, generation] {
            std::lock_guard<std::mutex> lock(mutex_);
            return !closed_ && starts_ == generation && AliveLocked();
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
            // UNO went missing since it was tried: LibreOffice on its own, as
            // the command line does.
            return Unkept(ConvertOnce(p, outDir, options, deadline),
                          QStringLiteral("%1 cannot import uno: %2").arg(python_, said));
        if (code == 0) {
            Deliver(made, outDir, result);
            return result;
        }
        result.detail = said;
        bool alive;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            alive = starts_ == generation && AliveLocked();
        }
        if (!alive && attempt == 0 && code == 2)
            continue;
        // The workbook could not be read, or LibreOffice crashed on it (the
        // next conversion starts it again).
        result.failure = OfficeFailure::Unreadable;
        return result;
    }
    // LibreOffice ended under both attempts (it crashed on the workbook, or
    // was killed from outside).
    result.failure = OfficeFailure::Unreadable;
    result.detail = QStringLiteral("LibreOffice ended during the conversion");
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
    return AliveLocked() ? group_ : 0;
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
