#pragma once

#include "commcontext.h"

#include "lang/inifile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace quorlin {

// An open serial device, held exclusively and closed when the object goes.
// A default-constructed port is "none": every operation on it does nothing.
class ComPort {
public:
    ComPort() = default;
    // Takes over an open descriptor.
    ComPort(int fd, const QString& device) : fd_(fd), device_(device) {}
    ComPort(const ComPort&) = delete;
    ComPort& operator=(const ComPort&) = delete;
    ComPort(ComPort&& other) noexcept;
    ComPort& operator=(ComPort&& other) noexcept;
    ~ComPort();

    bool IsOpen() const { return fd_ >= 0; }
    explicit operator bool() const { return IsOpen(); }
    int Handle() const { return fd_; }
    QString Device() const { return device_; }

    // Set once a write, poll or read failed or the device hung up; the
    // protocol layer turns it into the code for an error during the exchange.
    bool Failed() const { return failed_; }
    void MarkFailed() { failed_ = true; }

    void Close();

private:
    int fd_ = -1;
    QString device_;
    bool failed_ = false;
};

// The largest reply any read keeps; further bytes are read and dropped.
inline constexpr int kComReplyBufferSize = 256;

// Opens `name` raw and exclusively with the given line set-up: parity letter
// E, O, M, S (any case; anything else none), data bits 4..8 (else 8), stop
// bits 2 (else 1), no flow control, DTR on, RTS off. A name "Com" + number
// is resolved with ComPortDevice; any other name is a device path. On any
// failure the device is closed again and a closed port is returned.
ComPort OpenComPortByName(const QString& name, const QString& settingsFile, int baud, char parity,
                          int dataBits, int stopBits);
// The same for port `number` (1 = the first port).
ComPort OpenComPort(int number, const QString& settingsFile, int baud, char parity, int dataBits,
                    int stopBits);
void ComClose(ComPort& port);

// Writes every byte, waiting up to `timeoutMs` for the driver to take them.
// False (and the port marked failed) when the device refuses or is gone.
bool ComWrite(ComPort& port, const QByteArray& bytes, int timeoutMs = 2000);
// Bytes received and waiting in the driver.
int ComInQueue(const ComPort& port);

// Waits below this are taken as this.
inline constexpr int kComMinimumWaitTime = 100;

// Reads one reply into `reply` (at most 256 bytes) within `waitMs`. The
// reply ends after about 20 ms of silence following data, or when the wait
// time runs out; a vanished device ends it with what came so far.
int ComRead(ComPort& port, QByteArray& reply, int waitMs);
// The same within ctx.ComWaitTime, which is raised to 100 ms and stays
// raised when below.
int ComRead(CommContext& ctx, ComPort& port, QByteArray& reply);
// The whole wait of ComReadLong, whatever the reply wait time.
inline constexpr int kComLongReplyMs = 1100;
// The same for the slow parameter reply: kComLongReplyMs in all and 100 ms
// of silence ending it; 0 when the reply has not ended within that budget.
int ComReadLong(ComPort& port, QByteArray& reply);
// Throws away input that is already waiting (up to three 10 ms polls).
void ComDrain(ComPort& port);

// Serial devices present on this machine, in the order port numbers count
// them: /dev/ttyS* that have a UART, then /dev/ttyUSB*, then /dev/ttyACM*,
// each by number.
QStringList PresentSerialDevices();
// Device of port `number`: the settings file's [ComPorts] key "Com" + number
// when set, otherwise the number-th present device; empty when neither.
QString ComPortDevice(int number, const QString& settingsFile);
// The same with the settings file read already (a job reads it once).
QString ComPortDevice(int number, const IniDocument& settings);
// The settings file as the port lookup reads it (an empty name gives none).
IniDocument ReadPortSettings(const QString& settingsFile);

struct ComPortEntry {
    int number = 0;
    QString device;
    QString displayName; // "COM1 (/dev/ttyUSB0)"
};
// Ports 1..32 that open at 38400 8N1 just now, ascending.
QList<ComPortEntry> ListComPorts(const QString& settingsFile);

} // namespace quorlin
