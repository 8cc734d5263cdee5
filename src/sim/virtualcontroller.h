#pragma once

#include "simconfig.h"
#include "simoutput.h"

#include "play/playdata.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QSet>

#include <array>

namespace quorlin {

enum class Link { Serial, Udp };

QString linkName(Link link);

struct PictureInfo {
    int total = 0;
    int number = 0;
    int width = 0;
    int height = 0;
    int chunks = 0;
};

struct ClockInfo {
    int total = 0;
    int setNumber = 0; // the clock picture number of the descriptor
    int count = 0;
};

struct ListInfo {
    int c0 = 0;
    int c1 = 0;
    int c2 = 0;
    int count = 0;
};

// What the controller card keeps: the settings it was given and the
// programme it received. Both links deliver already unframed payloads here,
// so the two protocols share one notion of the card's state.
class VirtualController {
public:
    // Single-frame commands. `data` is laid out as the serial frame data, which
    // the network command payload p0..p15 matches at every offset used.
    enum class Op { Time, Brightness, PowerOrSchedule, WriteParams, SerialNetwork };

    VirtualController(const SimConfig& config, SimOutput& output);

    int serialAddress() const { return address_; }
    QByteArray params() const { return params_; }

    // False when the card refuses the content (missing write guard, wrong size).
    bool command(Link link, Op op, const QByteArray& data);
    void paramsRead(Link link);
    bool udpNetwork(const QByteArray& datagram);

    // Descriptors; false when refused. `headerCount` is the serial header's
    // frame count, -1 on the network.
    bool beginPicture(Link link, const PictureInfo& info, int headerCount);
    bool beginClock(Link link, const ClockInfo& info);
    bool beginList(Link link, const ListInfo& info);
    // A numbered data frame of the running transfer; false when none expects it.
    bool frame(Link link, int number, const QByteArray& data);
    bool expectsFrame(Link link, int number) const;
    bool clockPending(Link link) const;
    // Drops an unfinished transfer of the link, noting it in the log.
    void abandon(Link link, const QString& why);

    void note(Link link, const QString& event, const QString& text,
              const QJsonObject& details = {});
    void saveState();

    // The programme as held for playback, and a counter that grows with
    // every change to it.
    const PlayData& received() const { return received_; }
    int receivedGeneration() const { return generation_; }

private:
    struct Transfer {
        enum class Kind { None, Picture, Clock, List } kind = Kind::None;
        PictureInfo picture;
        ClockInfo clock;
        ListInfo list;
        int next = 1;
        int last = 0;
        QByteArray data;
        QList<QByteArray> blocks;
        qint64 blockBytes = 0;
    };

    Transfer& transfer(Link link) { return transfers_[link == Link::Serial ? 0 : 1]; }
    const Transfer& transfer(Link link) const { return transfers_[link == Link::Serial ? 0 : 1]; }
    void finishPicture(Link link, Transfer& t);
    void clockRecord(Link link, const Transfer& t, int index, const QByteArray& record);
    void finishList(Link link, Transfer& t);

    const SimConfig& config_;
    SimOutput& out_;
    std::array<Transfer, 2> transfers_;
    int address_;
    QByteArray params_;
    QJsonObject state_;
    QJsonObject pictures_;
    QJsonObject clockSets_;
    QSet<int> clockSetNumbers_;
    PlayData received_;
    int generation_ = 0;
};

} // namespace quorlin
