#pragma once

#include "faultplan.h"
#include "pollclient.h"
#include "simconfig.h"
#include "virtualcontroller.h"

#include <QByteArray>

#include <netinet/in.h>

#include <array>
#include <deque>

namespace quorlin {

// The network side of the card: three UDP sockets on the controller ports.
class UdpSession : public PollClient {
public:
    UdpSession(const SimConfig& config, VirtualController& controller, FaultPlan& faults);
    ~UdpSession() override;
    UdpSession(const UdpSession&) = delete;
    UdpSession& operator=(const UdpSession&) = delete;

    bool open(QString& error);

    void addPollFds(std::vector<pollfd>& fds, qint64 now) override;
    void onPoll(const pollfd& fd, qint64 now) override;
    qint64 nextDeadline() const override;
    void onTime(qint64 now) override;

private:
    struct Pending {
        qint64 due;
        int fd;
        sockaddr_in to;
        QByteArray bytes;
    };

    // Three sockets bound to `address` on the controller ports, or the reason.
    static bool bindPorts(const QString& address, std::array<int, 3>& fds, QString& error);
    // A network-settings command was taken: the card answers from `address`
    // from now on, as a real one does once it has its new address.
    void moveTo(const QString& address);
    void receive(int index, qint64 now);
    QByteArray commandPortAnswer(const QByteArray& datagram);
    QByteArray paramPortAnswer(const QByteArray& datagram);
    void answer(int fd, const sockaddr_in& to, QByteArray bytes, qint64 now);

    const SimConfig& config_;
    VirtualController& controller_;
    FaultPlan& faults_;
    std::array<int, 3> fds_{-1, -1, -1}; // 11026, 11025, 11024
    QString address_;
    std::deque<Pending> pending_;
};

} // namespace quorlin
