#pragma once

#include "usbfilestate.h"

#include <QDateTime>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace quorlin {

class IniDocument;
class UdpPortShare;

// How often a job chose a link and read the settings file for it; a test
// hands one in to see that a job does both once, not at every transfer.
struct LinkCounters {
    std::atomic<int> linksOpened{0};
    std::atomic<int> settingsReads{0};
};

// The result of an operation that was cancelled between two frames or
// datagrams. What went out before stays on the controller.
inline constexpr int kResultCancelled = -9100;

// Why the last controller operation failed, in terms the operator can act on.
enum class FailureKind {
    None,
    Cancelled,
    NoAnswer,     // nothing came within the wait time
    AnswerLength, // an answer of `got` bytes where `expected` were due
    WrongAnswer,  // an answer of the right length with the wrong content
    PortVanished, // the serial device failed while in use
    PortOpen,     // the serial device could not be opened
    Bind,         // the local UDP port could not be bound
    SendFailed,   // the datagram or the bytes could not be written
    UsbWrite,     // the export file could not be written
    JournalBusy,  // another send holds the controller's send journal
};

struct CommFailure {
    CommFailure(FailureKind k = FailureKind::None, QString where = {}, int wait = 0,
                int gotBytes = 0, int expectedBytes = 0, int frameNumber = -1)
        : kind(k), peer(std::move(where)), waitMs(wait), got(gotBytes), expected(expectedBytes),
          frame(frameNumber) {}

    FailureKind kind;
    QString peer; // "127.0.0.2:11026", a device path, or the local port
    int waitMs;   // the wait that ran out
    int got;      // answer length
    int expected;
    int frame; // data frame or datagram number within the transfer, 0 its command
    bool operator==(const CommFailure&) const = default;
};

// The link settings of a job, read and never changed while it runs: the
// reply wait times (raised to 100 ms when below) as given and as
// configured, the colour threshold for picture conversion, where the ports
// are looked up, and the clock the time commands read (tests and the
// command line can fix it). A link takes its waits from here when it is
// opened.
struct CommSettings {
    int ComWaitTime = 2000;
    int UdpWaitTime = 2000;
    int ConfiguredComWaitTime = 2000;
    int ConfiguredUdpWaitTime = 2000;
    // The wait for each picture datagram: a controller stores a picture
    // before it answers, so this is longer than the command wait unless a
    // wait was given explicitly (then it is the given one).
    int PictureUdpWaitTime = 3000;
    int ColorSetValue = 64;
    // Settings file with the [ComPorts] section that maps port numbers to devices.
    QString SettingsFile;
    // When set, every serial command uses this device instead of the screen's
    // port number (the command line and the tests name pseudo-terminals so).
    QString SerialDevice;
    LinkCounters* Counters = nullptr;
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };
};

// What belongs to one running job: its cancel flags, the export files it
// opened, the ports its screens share, the port lookup it read, and why its
// last operation failed.
struct CommControl {
    // The settings file as read for the port lookup, once per job (see
    // PortSettingsOf); empty until a serial link needs it.
    std::shared_ptr<const IniDocument> PortSettings;
    UsbFileState usb;
    // Set from another thread (the window's Cancel) to end the running
    // operation at its next frame or datagram; owned by whoever runs the job.
    const std::atomic<bool>* Cancel = nullptr;
    // The same for one screen of a send to several at once: the window's
    // Cancel of that screen's row.
    const std::atomic<bool>* ScreenCancel = nullptr;
    // Local UDP ports shared by the screens of a send to several at once;
    // without it every network operation binds its own socket.
    std::shared_ptr<UdpPortShare> UdpPorts;
    // Filled by the protocol layer where an operation fails.
    CommFailure LastFailure;

    bool Cancelled() const {
        return (Cancel && Cancel->load(std::memory_order_relaxed)) ||
               (ScreenCancel && ScreenCancel->load(std::memory_order_relaxed));
    }
    // Records `f` unless a cancellation is what ended the operation.
    void Fail(CommFailure f) {
        LastFailure = Cancelled() ? CommFailure{FailureKind::Cancelled} : f;
    }
};

// What every controller operation receives: the job's settings and its
// control, each field reached by its own name.
struct CommContext : CommSettings, CommControl {
    CommSettings& settings() { return *this; }
    const CommSettings& settings() const { return *this; }
    CommControl& control() { return *this; }
    const CommControl& control() const { return *this; }
};

// Copies the settings of `from` into `to` (a job's own context). Not the
// control: the USB-file state belongs to the one export that opened it, and
// the failure, the cancel flags, the shared ports and the port lookup to
// their own job (each job reads the settings file afresh).
inline void CopyLinkSettings(CommContext& to, const CommSettings& from) {
    to.settings() = from;
}

// Where a serial command goes: a device path, the line speed and the
// controller address (-1 reaches every controller on the line). With `files`
// set the bytes go into the USB export files instead, and no answers are
// awaited; the commands that only a controller can take still need the line.
struct SerialTarget {
    QString device;
    int baud = 38400;
    int address = 1;
    UsbFileState* files = nullptr;
    // The reply wait (raised to 100 ms when below), fixed by the link;
    // without it the context's working wait.
    std::optional<int> waitMs = std::nullopt;
};

// Where a network command goes: the local port the socket binds to and the
// controller's dotted IP address.
struct UdpTarget {
    int localPort = 11024;
    QString ip;
    // As SerialTarget::waitMs, for each answer.
    std::optional<int> waitMs = std::nullopt;
};

} // namespace quorlin
