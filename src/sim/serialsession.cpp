/*
 * Plays the card's serial side on a pseudo-terminal. Bytes read from the master go through feed()
 * into parse(), which loops a three-state machine: Idle looks for AA 55 wake-ups (or a clock frame
 * that resumes a transfer), AwaitHeader reads 04 00 headers, and AwaitFrames reads numbered frames
 * that end in an XOR check byte. Every reply passes through answer(), which applies the fault plan
 * and queues it with the configured delay. onTime() moves due replies into out_, and writeOut()
 * writes them without blocking. nextDeadline() combines the next reply, the silence reset and the
 * hang-up pause, and after resetMs of silence onTime() drops an unfinished message.
 */
#include "serialsession.h"

#include "cardprotocol.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace quorlin {

using namespace card;

namespace {

// A length above this is treated as garbage and the parser resynchronises instead of waiting for
// that many bytes.
constexpr int kMaxFrameData = 4096;
constexpr qsizetype kMaxOutput = 64 * 1024;
// After a hang-up (no slave open) the master reports POLLHUP at once on every
// poll; looking again after a pause keeps the loop from spinning.
constexpr qint64 kHangupPauseMs = 50;

// XOR of the first count bytes; for example, 00 01 00 12 gives 0x13.
int xorOf(const QByteArray& bytes, qsizetype count) {
    int x = 0;
    for (qsizetype i = 0; i < count; ++i)
        x ^= static_cast<unsigned char>(bytes[i]);
    return x;
}

} // namespace

SerialSession::SerialSession(const SimConfig& config, VirtualController& controller,
                             FaultPlan& faults)
    : config_(config), controller_(controller), faults_(faults) {}

SerialSession::~SerialSession() {
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
}

bool SerialSession::open(QString& error) {
    // The master is made non-blocking at the end of open(), so read and write loops stop at EAGAIN
    // instead of stalling the single poll loop. On an early failure, any descriptor already opened
    // is closed by the destructor.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        error =
            QStringLiteral("pseudo-terminal: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    char name[256];
    if (::ptsname_r(master_, name, sizeof name) != 0) {
        error = QStringLiteral("ptsname: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    path_ = QString::fromLocal8Bit(name);
    // Holding one slave descriptor ourselves keeps the line alive while the
    // host closes and reopens the port (it does so between clock records),
    // and lets us put the line into raw mode before the host first opens it.
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) {
        error =
            QStringLiteral("open %1: %2").arg(path_, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    termios tio{};
    // Raw mode is applied only if tcgetattr succeeds; a failure here does not fail open().
    if (::tcgetattr(slave_, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(slave_, TCSANOW, &tio);
    }
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    return true;
}

void SerialSession::addPollFds(std::vector<pollfd>& fds, qint64 now) {
    // During a hang-up pause the master is not polled at all; the pause deadline wakes the loop to
    // put it back.
    if (master_ < 0 || now < hangupUntil_)
        return;
    // POLLOUT is requested only while output waits; a writable master would otherwise wake poll()
    // on every pass.
    fds.push_back(pollfd{master_, short(POLLIN | (out_.isEmpty() ? 0 : POLLOUT)), 0});
}

void SerialSession::onPoll(const pollfd& p, qint64 now) {
    if (p.fd != master_)
        return;
    if (p.revents & POLLIN)
        readInput(now);
    if (p.revents & POLLOUT)
        writeOut();
    // A hang-up together with data is handled by readInput(), which sets its own pause once the
    // data runs out.
    if ((p.revents & (POLLHUP | POLLERR)) && !(p.revents & POLLIN))
        hangupUntil_ = now + kHangupPauseMs;
}

qint64 SerialSession::nextDeadline() const {
    // The earliest of three times: the first queued reply (replies share one delay, so the front
    // is due first), the silence reset while a message is unfinished, and the end of a hang-up
    // pause. For example, with lastActivity_ 1000 and resetMs 500 the reset is due at 1500.
    qint64 deadline = pending_.empty() ? -1 : pending_.front().due;
    if (state_ != State::Idle || !in_.isEmpty()) {
        const qint64 reset = lastActivity_ + config_.resetMs;
        deadline = deadline < 0 ? reset : std::min(deadline, reset);
    }
    if (hangupUntil_ > 0)
        deadline = deadline < 0 ? hangupUntil_ : std::min(deadline, hangupUntil_);
    return deadline;
}

void SerialSession::onTime(qint64 now) {
    // Ending the pause lets addPollFds() poll the master again.
    if (hangupUntil_ > 0 && now >= hangupUntil_)
        hangupUntil_ = 0;
    while (!pending_.empty() && pending_.front().due <= now) {
        // If adding this reply would push the buffer past 64 KiB, all unwritten output is dropped
        // first.
        if (out_.size() + pending_.front().bytes.size() > kMaxOutput) {
            // Nobody reads the line; older answers are worthless by now.
            out_.clear();
        }
        out_.append(pending_.front().bytes);
        pending_.pop_front();
        // Sending a reply counts as activity, so the silence reset is measured from the last
        // reply.
        lastActivity_ = now;
    }
    writeOut();

    // An answer still held back by --delay-ms counts as activity.
    if ((state_ != State::Idle || !in_.isEmpty()) && pending_.empty() &&
        now - lastActivity_ >= config_.resetMs) {
        flushGarbage();
        // A clock transfer stopped between frames 2 and last_ keeps its place. For example, with
        // expected_ 5 and last_ 9, a later input starting with frame number 5 continues it without
        // a wake-up. Any other addressed transfer is abandoned.
        if (state_ == State::AwaitFrames && addressed_ && clockTransfer_ && expected_ >= 2 &&
            expected_ <= last_) {
            resume_ = ClockResume{true, expected_, last_};
        } else if (state_ == State::AwaitFrames && addressed_) {
            controller_.abandon(Link::Serial, QStringLiteral("silence"));
        }
        if (!in_.isEmpty())
            controller_.note(
                Link::Serial, QStringLiteral("garbage"),
                QStringLiteral("dropped %1 bytes of an unfinished message after silence")
                    .arg(in_.size()));
        in_.clear();
        state_ = State::Idle;
    }
}

void SerialSession::feed(const QByteArray& bytes, qint64 now) {
    in_.append(bytes);
    lastActivity_ = now;
    parse(now);
}

void SerialSession::readInput(qint64 now) {
    for (;;) {
        char buffer[4096];
        // Reads until the pipe is empty. A return of 0 or EIO means no slave is open and starts
        // the pause; EAGAIN simply returns.
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n > 0) {
            feed(QByteArray(buffer, qsizetype(n)), now);
            continue;
        }
        // EIO: no slave is open at the moment.
        if (n == 0 || errno == EIO)
            hangupUntil_ = now + kHangupPauseMs;
        return;
    }
}

void SerialSession::parse(qint64 now) {
    // Each handler returns true when it consumed bytes or changed state; the loop ends once the
    // current state needs more bytes.
    for (;;) {
        bool progress = false;
        switch (state_) {
        case State::Idle:
            progress = parseIdle(now);
            break;
        case State::AwaitHeader:
            progress = parseHeader(now);
            break;
        case State::AwaitFrames:
            progress = parseFrame(now);
            break;
        }
        if (!progress)
            return;
    }
}

bool SerialSession::parseIdle(qint64 now) {
    if (in_.isEmpty())
        return false;
    // A lone AA or an incomplete wake-up waits for more bytes instead of being dropped.
    if (u8(in_, 0) == 0xAA) {
        if (in_.size() < 2)
            return false;
        if (u8(in_, 1) == 0x55) {
            // AA 55 address(16)
            if (in_.size() < 4)
                return false;
            flushGarbage();
            const int address = u16(in_, 2);
            in_.remove(0, 4);
            // The wake-up is for this card at its own address or at 0xFFFF. AwaitHeader is entered
            // either way, so another card's header is still followed, but only an addressed
            // wake-up gets the A5 reply.
            wakeAddressed_ = address == controller_.serialAddress() || address == 0xFFFF;
            state_ = State::AwaitHeader;
            if (wakeAddressed_)
                answer(QByteArray(1, '\xA5'), now);
            return true;
        }
    }
    // A saved clock position accepts a frame that starts with the expected number and enters
    // AwaitFrames as a multi-frame picture command. One byte that matches the number's high byte
    // waits for the second byte.
    if (resume_.valid) {
        if (in_.size() < 2 && u8(in_, 0) == (resume_.expected >> 8))
            return false;
        if (u16(in_, 0) == resume_.expected) {
            state_ = State::AwaitFrames;
            addressed_ = true;
            command_ = CmdPicture;
            multi_ = true;
            clockTransfer_ = true;
            expected_ = resume_.expected;
            last_ = resume_.last;
            resume_ = ClockResume{};
            return true;
        }
    }
    // Any other byte is dropped one at a time and counted; flushGarbage() reports the count when
    // the next message is recognised.
    in_.remove(0, 1);
    ++garbageBytes_;
    return true;
}

bool SerialSession::parseHeader(qint64 now) {
    if (in_.size() < 2)
        return false;
    // Nothing is consumed, so Idle re-reads these same bytes, for example a second AA 55.
    if (u8(in_, 0) != 0x04 || u8(in_, 1) != 0x00) {
        // A repeated wake-up or garbage: idle sorts it out.
        state_ = State::Idle;
        return true;
    }
    if (in_.size() < 7)
        return false;
    // 04 00 address(16) command count(16)
    const int address = u16(in_, 2);
    command_ = u8(in_, 4);
    headerCount_ = u16(in_, 5);
    const QByteArray echo = in_.mid(4, 3);
    in_.remove(0, 7);
    // Being addressed needs both an addressed wake-up and a matching header address.
    addressed_ = wakeAddressed_ && (address == controller_.serialAddress() || address == 0xFFFF);
    // List and picture commands carry a descriptor as frame 0; every other command starts at frame
    // 1.
    multi_ = command_ == CmdList || command_ == CmdPicture;
    clockTransfer_ = false;
    // A new addressed command discards a saved clock position and abandons whatever the controller
    // was receiving.
    if (addressed_) {
        resume_ = ClockResume{};
        controller_.abandon(Link::Serial, QStringLiteral("new command"));
    }

    // Parameters with a count of 0 is a read. It takes no frames: the reply is the echo, then a
    // frame numbered 1 of length 0x12 holding the parameters and its XOR check.
    if (command_ == CmdParams && headerCount_ == 0) {
        state_ = State::Idle;
        if (!addressed_)
            return true;
        // echo 00 00 00, then frame 00 01 00 12, the block, check byte
        QByteArray frame = QByteArray::fromHex("00010012") + controller_.params();
        frame.append(char(xorOf(frame, frame.size())));
        controller_.paramsRead(Link::Serial);
        answer(echo + frame, now);
        return true;
    }
    // For example, a single-frame command with count 1 expects only frame 1, and a multi-frame
    // command with count 3 expects frames 0 to 3. A plain command with count 0 goes straight back
    // to Idle.
    expected_ = multi_ ? 0 : 1;
    last_ = headerCount_;
    state_ = expected_ <= last_ ? State::AwaitFrames : State::Idle;
    // The echo is the command byte and the count; it is sent only to an addressed card.
    if (addressed_)
        answer(echo, now);
    return true;
}

bool SerialSession::parseFrame(qint64 now) {
    if (in_.size() < 2)
        return false;
    // AA 55 where a frame should be is a new wake-up, unless frame 0xAA55 itself is expected,
    // since its number begins with the same two bytes.
    if (u8(in_, 0) == 0xAA && u8(in_, 1) == 0x55 && expected_ != 0xAA55) {
        // The host gave up on this command and starts the next one.
        if (addressed_)
            controller_.abandon(Link::Serial, QStringLiteral("wake-up"));
        state_ = State::Idle;
        return true;
    }
    if (in_.size() < 4)
        return false;
    // number(16) length(16) data check
    const int length = u16(in_, 2);
    // Checked as soon as the length is known, before waiting for the data.
    if (length > kMaxFrameData) {
        controller_.note(Link::Serial, QStringLiteral("garbage"),
                         QStringLiteral("frame length %1 too long, resynchronising").arg(length));
        if (addressed_)
            controller_.abandon(Link::Serial, QStringLiteral("garbage"));
        state_ = State::Idle;
        return true;
    }
    if (in_.size() < 4 + length + 1)
        return false;
    const int number = u16(in_, 0);
    const QByteArray data = in_.mid(4, length);
    const int check = u8(in_, 4 + length);
    // The check covers the number, the length and the data: the first 4 + length bytes.
    const bool checkOk = xorOf(in_, 4 + length) == check;
    in_.remove(0, 4 + length + 1);
    handleFrame(number, data, checkOk, check, now);
    return true;
}

void SerialSession::handleFrame(int number, const QByteArray& data, bool checkOk, int check,
                                qint64 now) {
    flushGarbage();
    // Another card's transfer is tracked only by frame numbers. A matching number advances
    // expected_; a wrong number or the last frame returns to Idle.
    if (!addressed_) {
        // Someone else's transfer: follow it so its bytes are not misread.
        if (number == expected_ && ++expected_ <= last_)
            return;
        toIdle();
        return;
    }

    bool ok = false;
    QString why;
    if (!checkOk) {
        why = QStringLiteral("check byte mismatch");
    } else if (number != expected_) {
        why = QStringLiteral("waiting for frame %1").arg(expected_);
    } else if (multi_ && number == 0) {
        ok = handleDescriptor(data);
        if (!ok)
            why = QStringLiteral("descriptor refused");
    } else if (multi_) {
        ok = controller_.frame(Link::Serial, number, data);
        if (!ok)
            why = QStringLiteral("data refused");
    } else {
        using Op = VirtualController::Op;
        switch (command_) {
        case CmdTime:
            ok = controller_.command(Link::Serial, Op::Time, data);
            break;
        case CmdBrightness:
            ok = controller_.command(Link::Serial, Op::Brightness, data);
            break;
        case CmdPower:
            ok = controller_.command(Link::Serial, Op::PowerOrSchedule, data);
            break;
        case CmdParams:
            ok = controller_.command(Link::Serial, Op::WriteParams, data);
            break;
        case CmdNetwork:
            ok = controller_.command(Link::Serial, Op::SerialNetwork, data);
            break;
        default:
            why = QStringLiteral("unknown command %1").arg(command_);
            break;
        }
        if (!ok && why.isEmpty())
            why = QStringLiteral("content refused");
    }

    // An accepted frame is acknowledged by echoing its check byte; after the last frame the parser
    // returns to Idle.
    if (ok) {
        ++expected_;
        answer(QByteArray(1, char(check)), now);
        if (expected_ > last_)
            toIdle();
        return;
    }
    controller_.note(
        Link::Serial, QStringLiteral("refused"),
        QStringLiteral("frame %1 of command %2 refused: %3").arg(number).arg(command_).arg(why),
        {{QStringLiteral("data"), QString::fromLatin1(data.toHex(' '))}});
    // The host compares the answer with its own check byte; flipping every
    // bit of the received one can never match it.
    answer(QByteArray(1, char(check ^ 0xFF)), now);
    controller_.abandon(Link::Serial, why);
    toIdle();
}

bool SerialSession::handleDescriptor(const QByteArray& d) {
    // A list descriptor is exactly 5 bytes; picture and clock descriptors are exactly 11. Any
    // other size is refused.
    if (command_ == CmdList) {
        // c0 c1 c2 N(16)
        if (d.size() != 5)
            return false;
        return controller_.beginList(Link::Serial,
                                     ListInfo{u8(d, 0), u8(d, 1), u8(d, 2), u16(d, 3)});
    }
    // picture: 00 total number width height K   (16 bits each)
    // clock:   01 total clock-picture 00 00 00 00 count
    if (d.size() != 11)
        return false;
    // The first byte selects a picture (0) or a clock (1). A clock also sets clockTransfer_, which
    // lets a silence between records save the position.
    if (u8(d, 0) == 0)
        return controller_.beginPicture(
            Link::Serial, PictureInfo{u16(d, 1), u16(d, 3), u16(d, 5), u16(d, 7), u16(d, 9)},
            headerCount_);
    if (u8(d, 0) == 1) {
        clockTransfer_ = true;
        return controller_.beginClock(Link::Serial, ClockInfo{u16(d, 1), u16(d, 3), u16(d, 9)});
    }
    return false;
}

void SerialSession::toIdle() {
    state_ = State::Idle;
}

void SerialSession::flushGarbage() {
    if (garbageBytes_ == 0)
        return;
    controller_.note(Link::Serial, QStringLiteral("garbage"),
                     QStringLiteral("skipped %1 bytes outside any message").arg(garbageBytes_));
    garbageBytes_ = 0;
}

void SerialSession::answer(QByteArray bytes, qint64 now) {
    // Every reply takes one decision from the fault plan, so its count also includes the silent
    // ones.
    const FaultPlan::Action action = faults_.next();
    switch (action) {
    case FaultPlan::Action::Answer:
        break;
    case FaultPlan::Action::Silent:
        controller_.note(Link::Serial, QStringLiteral("fault"),
                         QStringLiteral("fault silent at message %1").arg(faults_.count()));
        return;
    case FaultPlan::Action::Wrong:
        // Any single byte answers a wake-up, so a wrong one needs two.
        if (bytes == QByteArray(1, '\xA5'))
            bytes = QByteArray(2, '\x5A');
        else
            bytes[0] = char(bytes[0] ^ 0xFF);
        break;
    case FaultPlan::Action::Garbage:
        // Eight garbage bytes replace the reply; a leading A5 is zeroed so the garbage never
        // begins with the wake-up reply.
        bytes = faults_.garbage(8);
        if (u8(bytes, 0) == 0xA5)
            bytes[0] = 0;
        break;
    }
    if (action != FaultPlan::Action::Answer)
        controller_.note(Link::Serial, QStringLiteral("fault"),
                         QStringLiteral("fault %1 at message %2 (%3)")
                             .arg(FaultPlan::actionName(action))
                             .arg(faults_.count())
                             .arg(QString::fromLatin1(bytes.toHex(' '))));
    // Calling onTime() at once means a zero delay sends the reply in this same pass.
    pending_.push_back(Pending{now + config_.delayMs, bytes});
    onTime(now);
}

void SerialSession::writeOut() {
    while (!out_.isEmpty()) {
        // A partial write removes only what was written. EAGAIN or an error leaves the rest for
        // the next POLLOUT.
        const ssize_t n = ::write(master_, out_.constData(), size_t(out_.size()));
        if (n <= 0)
            return;
        out_.remove(0, qsizetype(n));
    }
}

} // namespace quorlin
