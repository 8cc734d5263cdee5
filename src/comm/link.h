#pragma once

#include "commcontext.h"
#include "programmelist.h"

#include "model/scrparamunit.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace quorlin {

// The way to one screen's controller for the length of a job: the serial
// line, the network, or the USB export files that take the serial line's
// bytes. A link is chosen once per screen and job (OpenLink); everything that
// differs between the three lives behind this interface, wait times included,
// so transmission and commands never ask which one they have.
//
// Each controller operation opens its port or socket, exchanges its frames
// and closes again on every path, as the controller expects a fresh wake-up
// per command.

struct NetworkChange {
    int newAddress = 1;
    int newBaud = 38400;
    QString newIp;
    int newPort = 11024;
};

struct SendEstimate;
struct PictureData;

class Link {
public:
    explicit Link(int waitMs) : waitMs_(waitMs) {}
    virtual ~Link() = default;
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    // The reply wait of every command on this link, in ms.
    int WaitMs() const { return waitMs_; }
    // "/dev/ttyUSB0 at 38400 baud, address 1", "127.0.0.2 from local port
    // 21024", "USB files in /media/stick/".
    virtual QString Describe() const = 0;
    // What makes two screens the same controller, the key of its send
    // journal: the serial device's resolved path and the card address, or
    // the controller's IP address as the sockets read it. Empty for the
    // export files and a broadcast, which are no one controller.
    virtual QString Identity() const = 0;
    // What a screen cannot share with the screens of another lane of a send
    // to several at once: its serial line or its controller's address. Empty
    // when it can share with none (a broadcast destination).
    virtual QString Lane() const = 0;

    // Controller operations; results as the protocol layers give them.
    virtual int SendPicture(CommContext& ctx, const QImage& picture, int planes, int selector,
                            int number, int total) = 0;
    // The same with the picture converted already (shared by the screens of
    // one colour type when several are sent at once).
    virtual int SendPreparedPicture(CommContext& ctx, const PictureData& data, int width,
                                    int height, int number, int total) = 0;
    // One clock record as frame `frameNumber` (1, 2, ...) of clock set
    // `clockSet`, which holds `clockCount` records.
    virtual int SendClockRecord(CommContext& ctx, const QByteArray& record, int frameNumber,
                                int clockCount, int total, int clockSet) = 0;
    virtual int SendList(CommContext& ctx, const ProgrammeList& list) = 0;
    virtual int Power(CommContext& ctx, bool on) = 0;
    virtual int SetTime(CommContext& ctx, int adjustSeconds) = 0;
    virtual int SetBrightness(CommContext& ctx, int level) = 0;
    virtual int SetSchedule(CommContext& ctx, int onHour, int onMinute, int offHour, int offMinute,
                            int rule) = 0;
    virtual int SetNetwork(CommContext& ctx, const NetworkChange& change) = 0;
    // The 18-byte parameter block in `block` on success.
    virtual int ReadParams(CommContext& ctx, QByteArray* block) = 0;
    virtual int WriteParams(CommContext& ctx, const QByteArray& block) = 0;

    // What the transfers put on the wire, for estimates and progress.
    virtual int MaxListBlock() const = 0;
    virtual qint64 PictureWireBytes(int chunks) const = 0;
    virtual qint64 ClockSetWireBytes(const QList<QByteArray>& records) const = 0;
    virtual qint64 ListWireBytes(const ProgrammeList& list) const = 0;
    // Acknowledgements one transfer of `frames` data frames waits for.
    virtual int AnswersFor(int frames) const = 0;
    // Fills the link's part of an estimate (its kind, line speed and the
    // time) from e.bytes and e.answers; `transfers` transfers in all.
    virtual void EstimateTime(SendEstimate& e, int transfers) const = 0;

protected:
    int waitMs_;
};

class SerialLink : public Link {
public:
    SerialLink(SerialTarget target, int waitMs) : Link(waitMs), target_(std::move(target)) {
        target_.waitMs = waitMs;
    }
    QString Describe() const override;
    QString Identity() const override;
    QString Lane() const override;
    int SendPicture(CommContext& ctx, const QImage& picture, int planes, int selector, int number,
                    int total) override;
    int SendPreparedPicture(CommContext& ctx, const PictureData& data, int width, int height,
                            int number, int total) override;
    int SendClockRecord(CommContext& ctx, const QByteArray& record, int frameNumber, int clockCount,
                        int total, int clockSet) override;
    int SendList(CommContext& ctx, const ProgrammeList& list) override;
    int Power(CommContext& ctx, bool on) override;
    int SetTime(CommContext& ctx, int adjustSeconds) override;
    int SetBrightness(CommContext& ctx, int level) override;
    int SetSchedule(CommContext& ctx, int onHour, int onMinute, int offHour, int offMinute,
                    int rule) override;
    int SetNetwork(CommContext& ctx, const NetworkChange& change) override;
    int ReadParams(CommContext& ctx, QByteArray* block) override;
    int WriteParams(CommContext& ctx, const QByteArray& block) override;
    int MaxListBlock() const override;
    qint64 PictureWireBytes(int chunks) const override;
    qint64 ClockSetWireBytes(const QList<QByteArray>& records) const override;
    qint64 ListWireBytes(const ProgrammeList& list) const override;
    int AnswersFor(int frames) const override;
    void EstimateTime(SendEstimate& e, int transfers) const override;

    const SerialTarget& target() const { return target_; }

protected:
    SerialTarget target_;
};

class UdpLink final : public Link {
public:
    // `pictureWaitMs`: the wait for each picture datagram.
    UdpLink(UdpTarget target, int waitMs, int pictureWaitMs)
        : Link(waitMs), target_(std::move(target)), picture_(target_) {
        target_.waitMs = waitMs;
        picture_.waitMs = pictureWaitMs;
    }
    int PictureWaitMs() const { return *picture_.waitMs; }
    QString Describe() const override;
    QString Identity() const override;
    QString Lane() const override;
    int SendPicture(CommContext& ctx, const QImage& picture, int planes, int selector, int number,
                    int total) override;
    int SendPreparedPicture(CommContext& ctx, const PictureData& data, int width, int height,
                            int number, int total) override;
    int SendClockRecord(CommContext& ctx, const QByteArray& record, int frameNumber, int clockCount,
                        int total, int clockSet) override;
    int SendList(CommContext& ctx, const ProgrammeList& list) override;
    int Power(CommContext& ctx, bool on) override;
    int SetTime(CommContext& ctx, int adjustSeconds) override;
    int SetBrightness(CommContext& ctx, int level) override;
    int SetSchedule(CommContext& ctx, int onHour, int onMinute, int offHour, int offMinute,
                    int rule) override;
    int SetNetwork(CommContext& ctx, const NetworkChange& change) override;
    int ReadParams(CommContext& ctx, QByteArray* block) override;
    int WriteParams(CommContext& ctx, const QByteArray& block) override;
    int MaxListBlock() const override;
    qint64 PictureWireBytes(int chunks) const override;
    qint64 ClockSetWireBytes(const QList<QByteArray>& records) const override;
    qint64 ListWireBytes(const ProgrammeList& list) const override;
    int AnswersFor(int frames) const override;
    void EstimateTime(SendEstimate& e, int transfers) const override;

    const UdpTarget& target() const { return target_; }

private:
    UdpTarget target_;
    UdpTarget picture_; // the same with the picture wait
};

// The export files of a USB stick: the serial protocol's bytes, written into
// the files the running export opened (its target's `files`) instead of onto
// a line; no answers are awaited.
class UsbFileLink final : public SerialLink {
public:
    UsbFileLink(SerialTarget target, QString folder)
        : SerialLink(std::move(target), 0), folder_(std::move(folder)) {}
    QString Describe() const override;
    QString Identity() const override;
    QString Lane() const override;

private:
    QString folder_;
};

// The settings file as the port lookup needs it, read at the first call of
// a job and kept in ctx.PortSettings for the rest of it.
const IniDocument& PortSettingsOf(CommContext& ctx);

// Chooses and prepares the link of `screen` for a job: the export files
// while ctx.usb is on, else by its ScrSendMode the network or the serial
// line, with the device of its port number resolved now (ctx.SerialDevice
// when set). The waits are ctx's ComWaitTime, UdpWaitTime and
// PictureUdpWaitTime as they are now, fixed on the link for the job; its
// operations leave the context's waits alone.
std::unique_ptr<Link> OpenLink(const TScrParam& screen, CommContext& ctx);
// Every identity under which this PC may reach the screen's controller
// (its serial device and address, its IP address), whatever its link is
// now: their journals all describe the one card.
QStringList ControllerIdentities(const TScrParam& screen, CommContext& ctx);

} // namespace quorlin
