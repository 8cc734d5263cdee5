#pragma once

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <sys/types.h>

class QTemporaryDir;

namespace quorlin {

class OfficeInstance;

// How LibreOffice is started for a conversion. The defaults are what the
// program uses; tests shorten the time limit and change the search path.
struct OfficeOptions {
    QString program = QStringLiteral("soffice");
    // Whole conversion, start-up included; then the process group is killed.
    int timeoutMs = 60000;
    // Where `program` is looked for; empty means the PATH of the environment.
    QString searchPath;
    // Set by the operator's Cancel: the conversion ends at once, and the
    // LibreOffice doing it with it. Must outlive the conversion.
    const std::atomic<bool>* cancel = nullptr;
    // A LibreOffice kept running between conversions (the window's); null
    // starts one for this conversion alone. Must outlive the conversion.
    OfficeInstance* instance = nullptr;
};

enum class OfficeFailure {
    None,
    Missing,     // no LibreOffice on the search path, or it could not be started
    TimedOut,    // killed at the time limit
    Unreadable,  // it ran but wrote no result (a damaged or foreign file)
    TooLarge,    // the workbook is beyond the size this program converts
    FileMissing, // the workbook does not exist
    Cancelled    // the operator cancelled; LibreOffice was ended
};

struct OfficeResult {
    OfficeFailure failure = OfficeFailure::None;
    QString output; // the converted file, inside `outDir`
    QString detail; // what LibreOffice said, for the curious
};

// Workbooks beyond this size are not handed to LibreOffice.
constexpr qint64 kMaxWorkbookBytes = qint64(64) << 20;

// Converts `workbook` into flat OpenDocument ("fods") in the existing folder
// `outDir`. LibreOffice runs headless with a private user profile made and
// removed here (or the instance's, when options.instance is set), so that an
// instance the operator has open changes nothing; it sees a copy of the
// workbook under a fixed name, never the operator's path.
// Blocks up to options.timeoutMs; call it off the user-interface thread.
OfficeResult ConvertToFlatOds(const QString& workbook, const QString& outDir,
                              const OfficeOptions& options = {});

// The converter file shipped beside the programs (src/render/officeconverter.py).
inline constexpr char kOfficeConverterName[] = "officeconverter.py";

// Where the converter is for a program in `programFolder`: that folder itself
// (a build tree, tests included), then ../share/quorlin (installed). Empty
// when neither holds it. Without an argument, the running program's folder.
QString FindOfficeConverter(const QString& programFolder = {});

// One headless LibreOffice with its own private profile, started by the
// first conversion and handed every later one, so that only the first pays
// for LibreOffice's start. It runs under the converter file, started by
// `python` in "keep" mode, which holds the other end of a private pipe: when
// this program ends in any way (Close(), exit, abort, SIGKILL) the pipe ends,
// and the converter kills LibreOffice's process group and removes the
// private profile. Each conversion runs the converter once more, which talks
// to LibreOffice over a named UNO pipe.
//
// Keeping one needs the converter file and a `python` that can import uno
// (Debian's python3-uno); the import is tried once per process and
// interpreter. Without either, every conversion through the instance starts
// a LibreOffice for itself alone, as ConvertToFlatOds without an instance
// does, and its OfficeResult::detail begins with keptUnavailableReason().
//
// A cancelled or timed-out conversion ends LibreOffice with all its
// processes; one that crashed or hangs is started again by the next
// conversion. Conversions run one at a time; every member may be called from
// any thread.
class OfficeInstance {
public:
    // `converter` empty: FindOfficeConverter(), next to the running program.
    // `python` is the interpreter's full path. Starts nothing yet.
    explicit OfficeInstance(QString converter = {},
                            QString python = QStringLiteral("/usr/bin/python3"));
    ~OfficeInstance();
    OfficeInstance(const OfficeInstance&) = delete;
    OfficeInstance& operator=(const OfficeInstance&) = delete;

    // What ConvertToFlatOds does, through this instance.
    OfficeResult Convert(const QString& workbook, const QString& outDir,
                         const OfficeOptions& options);
    // Ends LibreOffice (the next conversion starts it again). Returns once
    // its group is ended and the profile removed: a moment, 10 s at most.
    void Shutdown();
    // Ends LibreOffice unless a conversion is running; true when none runs now.
    bool ShutdownIfIdle();
    // Shutdown for good: a running conversion ends as cancelled, later ones
    // are refused as cancelled.
    void Close();

    // Whether conversions keep a LibreOffice running between them. The first
    // ask (or conversion) may take a moment to try the interpreter.
    bool keptAvailable();
    // Why not, in a sentence for the operator; empty when keptAvailable().
    // Like keptAvailable(), it may try the interpreter: not on the
    // user-interface thread before the first conversion.
    QString keptUnavailableReason();
    // The converter file used; empty when none was found.
    QString converter() const;
    QString python() const;

    // The process group of the running LibreOffice, 0 when none runs.
    pid_t processGroup();
    // The folder holding the private profile; empty when none runs.
    QString profileFolder();
    // How often LibreOffice was started.
    int starts();

private:
    bool AliveLocked();
    bool StartLocked(const QString& program, QString* detail);
    void KillLocked();
    void ForgetLocked();

    const QString converter_;
    const QString python_;
    std::mutex convert_; // one conversion at a time
    std::mutex mutex_;   // the fields below
    pid_t keeper_ = 0;   // the converter in "keep" mode, this process's child
    pid_t group_ = 0;    // LibreOffice's process group, the keeper's child
    int ownerPipe_ = -1; // its standard input: closing it ends LibreOffice
    int keeperOut_ = -1; // its standard output: ends when the keeper does
    std::unique_ptr<QTemporaryDir> home_;
    QString pipeName_;
    bool closed_ = false;
    int starts_ = 0;
    std::atomic<bool> busy_{false};
};

} // namespace quorlin
