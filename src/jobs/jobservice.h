#pragma once

#include "jobrunner.h"
#include "jobs.h"

#include "edit/editorcontroller.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QTimer;

namespace quorlin {

class OfficeInstance;

// What a front end sets beside the session's settings for all of its jobs.
struct LinkOverrides {
    // Every reply wait, the pictures' included, in ms; -1: the settings'.
    int waitMs = -1;
    // Every serial command goes to this device instead of the screen's port.
    QString serialDevice;
    // The clock the time commands and the clock fields read; empty: the PC's.
    std::function<QDateTime()> now;
    // Counts link choices and settings reads (tests).
    LinkCounters* counters = nullptr;
};

// The link settings of a job: the session's wait times, threshold and
// settings file, then the overrides. The one place they are put together.
CommSettings LinkSettingsFor(const Session& s, const LinkOverrides& overrides = {});

// What a discovery looks for, as an operator names it: port numbers (as the
// settings file maps them to devices), device paths, or every port of the
// settings file; or a network address or range.
struct DiscoveryAsk {
    bool network = false;
    QList<int> portNumbers;
    QStringList devices;
    bool allPorts = false;
    int firstAddress = 1;
    int lastAddress = 10;
    QString text;
    bool range = false;
    // -1: the current screen's local port, 11024 without one.
    int localPort = -1;
    QString interfaceName;
};

// The jobs of one operator session, without widgets: it owns the session's
// editor (through which every result is merged), the one controller job
// runner, the kept LibreOffice and the playback build. It makes the link
// settings from the session, applies the guards, runs sends, changed-only
// sends, USB exports, controller commands, parameter reads and writes,
// discovery and table conversions, reports as signals, and merges each
// result into the record the job was started for, by that record's identity.
//
// The window, the command line and the resident service are adapters over
// it: they turn an operator's request into a call here and show the signals.
class JobService : public QObject {
    Q_OBJECT
public:
    // Inline runs every controller job inside the call that starts it (the
    // command line); Threaded on a worker thread (the window, the service).
    explicit JobService(EditorController& editor, JobRunner::Mode mode = JobRunner::Mode::Threaded,
                        QObject* parent = nullptr);
    ~JobService() override;

    EditorController& editor() { return editor_; }
    const Session& session() const { return editor_.session(); }
    void setOverrides(LinkOverrides overrides) { overrides_ = std::move(overrides); }
    const LinkOverrides& overrides() const { return overrides_; }
    // Where the send journals live (tests give each their own).
    void setJournalFolder(const QString& folder) { journalFolder_ = folder; }
    // Asked when a parameter block read names another screen size than the
    // screen has (the screen's, the card's): true changes the screen to the
    // card's size. Unset: the card's size is taken.
    void setSizeQuestion(std::function<bool(QSize screen, QSize card)> ask) {
        sizeQuestion_ = std::move(ask);
    }

    bool busy() const { return runner_.busy(); }
    // True, with refused(), while a controller job runs: a front end asks
    // before it puts a question (a folder to export to) for a new one.
    bool RefuseIfBusy() { return RefuseWhileBusy(); }
    JobRunner& runner() { return runner_; }
    // Asks the running controller job to stop at its next frame or probe.
    void Cancel() { runner_.Cancel(); }
    // A flag set from outside, a signal handler's, that cancels the jobs
    // started from now on in place of Cancel (an inline job cannot be
    // reached otherwise while it runs). Must outlive them.
    void setInterruptFlag(const std::atomic<bool>* flag) { interrupt_ = flag; }
    // Ends what runs and LibreOffice (the owner is closing).
    void Shutdown();

    // ---- Controller jobs. Each Prepare takes its snapshot of the session
    // now and returns null with the reason as refused() when it cannot be
    // run; Start runs a prepared job (false while another one runs, with
    // refused()). The plain forms do both.

    // The journals are kept by every send; `changedOnly` reads them.
    // `journalNote` gets why a changed-only send sends everything and journal
    // write failures (the status text when empty).
    std::shared_ptr<SendJob> PrepareSend(SendKind kind, bool changedOnly = false,
                                         std::function<void(const QString&)> journalNote = {});
    bool Start(const std::shared_ptr<SendJob>& job);
    bool Send(SendKind kind, bool changedOnly = false);

    std::shared_ptr<UsbExportJob> PrepareUsbExport(UsbExportOptions options);
    bool Start(const std::shared_ptr<UsbExportJob>& job);

    // For the current screen (the group's first when none is current).
    // WriteParams is refused when a card value is outside what the block
    // carries.
    std::shared_ptr<ControlJob> PrepareControl(const ControlRequest& request);
    bool Start(const std::shared_ptr<ControlJob>& job);
    bool Control(const ControlRequest& request);

    // The ports are looked up in the settings file once, here; refused when
    // a serial search has no port.
    std::shared_ptr<DiscoveryJob> PrepareDiscovery(const DiscoveryAsk& ask);
    bool Start(const std::shared_ptr<DiscoveryJob>& job);
    bool Discover(const DiscoveryAsk& ask);

    // ---- Changes that talk to no controller.

    // A search result line chosen by the operator goes into the current
    // screen's link settings; false when the line names none.
    bool TakeDiscoveryResult(const QString& line, bool network);
    // The colour threshold for picture conversion: stored and written to the
    // settings file at once.
    CommandOutcome SetColorThreshold(const QString& text);

    // ---- Work beside the controller job.

    // Draws a workbook with the kept LibreOffice; `done` gets the job on the
    // owner's thread unless the service is shut down by then. CancelTable
    // ends LibreOffice at once and the job reports as cancelled.
    void ConvertTable(const QString& path, std::function<void(const TableJob&)> done);
    void CancelTable();
    // Draws a workbook now, on the calling thread, with a LibreOffice of its
    // own that ends with the conversion (the command line's one workbook).
    TablePicture DrawTable(const QString& path);
    bool converting() const { return tableCancel_ != nullptr; }
    OfficeInstance& office() { return *office_; }
    // LibreOffice ends after this long without a conversion.
    static constexpr int kOfficeIdleMs = 5 * 60 * 1000;

    // Renders the programme of (group, screen) for playback from a copy of
    // the session; `done` gets it on the owner's thread.
    void BuildPlayback(int group, int screen, QObject* owner, std::function<void(PlayData&)> done);

signals:
    void busyChanged(bool busy);
    void statusText(const QString& text);
    void progressed(const JobProgress& progress);
    // Refusals and messages for a message box.
    void messageRequested(const QString& text);
    // A job could not be prepared or started: why.
    void refused(const QString& text);
    // A send or an export is about to start: the last one's lines go.
    void sendStarting();
    // A group or all-groups send starts: one row per screen.
    void screenRowsStarted(const QStringList& names, const std::shared_ptr<SendJob>& job);
    void screenProgressed(const ScreenSendProgress& progress);
    // One picture or clock set went out (or was left out as unchanged).
    void transferred(const SendProgress& progress);
    void discoveryFound(const QString& line);

    void sendFinished(const std::shared_ptr<SendJob>& job);
    void usbExportFinished(const std::shared_ptr<UsbExportJob>& job);
    void controlFinished(const std::shared_ptr<ControlJob>& job, const MergeOutcome& merged);
    void discoveryFinished(const std::shared_ptr<DiscoveryJob>& job);

private:
    JobHooks HooksFor(JobControl& control);
    // A result into the live project as one edit.
    MergeOutcome Merge(const std::function<MergeOutcome(Session&)>& merge);
    bool Refuse(const QString& text);
    bool RefuseWhileBusy();

    EditorController& editor_;
    JobRunner runner_;
    LinkOverrides overrides_;
    QString journalFolder_;
    std::function<bool(QSize, QSize)> sizeQuestion_;
    std::shared_ptr<OfficeInstance> office_;
    QTimer* officeIdle_;
    std::shared_ptr<std::atomic<bool>> tableCancel_;
    bool shutDown_ = false;
    const std::atomic<bool>* interrupt_ = nullptr;
};

} // namespace quorlin
