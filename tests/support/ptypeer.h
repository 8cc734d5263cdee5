#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace quorlin::test {

// One unit the program wrote to the line, cut out of the byte stream.
struct PtyFrame {
    enum Kind { Wake, Header, Data };
    Kind kind = Data;
    QByteArray bytes;
    int number = 0;  // data frames: the frame number
    int command = 0; // headers: the command code
    int count = 0;   // headers: the frame count
};

// What the controller does with one unit.
struct PtyAction {
    QByteArray reply;    // empty: stays silent
    int delayMs = 0;     // before answering
    int trickleMs = 0;   // > 0: the reply goes out one byte at a time, this far apart
    bool hangUp = false; // closes the line instead of answering
};

// A controller at the far end of a pseudo-terminal, run by a thread of its
// own. The program opens SlavePath(); the peer records every unit it receives
// and answers as the script says (by default as a healthy controller: A5 to
// a wake-up, the header's last three bytes, the frame's check byte, and the
// parameter reply to a parameter read).
class PtyPeer {
public:
    using Script = std::function<PtyAction(int index, const PtyFrame& frame)>;

    explicit PtyPeer(Script script = {});
    ~PtyPeer();
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    bool ok() const { return master_ >= 0; }
    QString SlavePath() const { return slavePath_; }
    QList<PtyFrame> Received() const;
    // Every byte received, in order.
    QByteArray Bytes() const;
    // Bytes the controller sends unasked.
    void Inject(const QByteArray& bytes);

    // The healthy controller's answer.
    static PtyAction ControllerAnswer(const PtyFrame& frame);
    // The 18-byte parameter block that the healthy controller reports.
    static QByteArray StoredParamBlock();

private:
    void Run();
    void Parse();

    Script script_;
    int master_ = -1;
    QString slavePath_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> hungUp_{false};
    mutable std::mutex mutex_;
    QList<PtyFrame> received_;
    QByteArray all_;
    QByteArray pending_;
    std::thread thread_;
};

} // namespace quorlin::test
