#pragma once

#include "faultplan.h"
#include "pollclient.h"
#include "simconfig.h"
#include "virtualcontroller.h"

#include <QByteArray>
#include <QString>

#include <deque>

namespace quorlin {

// The serial side of the card on a pseudo-terminal. The byte stream is cut
// into wake-ups, headers and data frames by the parser's state, never by the
// first bytes alone: data frame 1024 begins 04 00 like a header.
class SerialSession : public PollClient {
public:
    SerialSession(const SimConfig& config, VirtualController& controller, FaultPlan& faults);
    ~SerialSession() override;
    SerialSession(const SerialSession&) = delete;
    SerialSession& operator=(const SerialSession&) = delete;

    bool open(QString& error);
    QString devicePath() const { return path_; }

    // Takes bytes as if read from the line: parses them and queues the answers.
    void feed(const QByteArray& bytes, qint64 now);

    void addPollFds(std::vector<pollfd>& fds, qint64 now) override;
    void onPoll(const pollfd& fd, qint64 now) override;
    qint64 nextDeadline() const override;
    void onTime(qint64 now) override;

private:
    enum class State { Idle, AwaitHeader, AwaitFrames };

    // Where a clock transfer stands when the host closes the port between
    // records: the next record arrives without a wake-up or header.
    struct ClockResume {
        bool valid = false;
        int expected = 0;
        int last = 0;
    };

    void readInput(qint64 now);
    void parse(qint64 now);
    bool parseIdle(qint64 now);
    bool parseHeader(qint64 now);
    bool parseFrame(qint64 now);
    void handleFrame(int number, const QByteArray& data, bool checkOk, int check, qint64 now);
    bool handleDescriptor(const QByteArray& data);
    void toIdle();
    void flushGarbage();
    void answer(QByteArray bytes, qint64 now);
    void writeOut();

    const SimConfig& config_;
    VirtualController& controller_;
    FaultPlan& faults_;
    int master_ = -1;
    int slave_ = -1;
    QString path_;

    QByteArray in_;
    QByteArray out_;
    struct Pending {
        qint64 due;
        QByteArray bytes;
    };
    std::deque<Pending> pending_;

    State state_ = State::Idle;
    bool wakeAddressed_ = false;
    bool addressed_ = false;
    int command_ = 0;
    int headerCount_ = 0;
    bool multi_ = false;
    bool clockTransfer_ = false;
    int expected_ = 0;
    int last_ = 0;
    ClockResume resume_;
    qint64 lastActivity_ = 0;
    qint64 hangupUntil_ = 0;
    qint64 garbageBytes_ = 0;
};

} // namespace quorlin
