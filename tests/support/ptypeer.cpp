/*
 * Plays a serial controller on the master side of a pseudo-terminal. The constructor makes the
 * line raw, sets the master non-blocking and starts a thread in Run, which reads bytes into all_
 * and pending_. Parse cuts pending_ into wake-ups, headers and data frames, records each one, and
 * answers it as the script says, or as ControllerAnswer does when there is no script. received_
 * and all_ are read from the test's thread and so are guarded by mutex_, while pending_ belongs to
 * the peer thread alone.
 */
#include "ptypeer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace quorlin::test {

namespace {

// Unsigned, so bytes compare with 0xAA and other values from 0x80 up whatever the signedness of
// char.
std::uint8_t Byte(const QByteArray& b, qsizetype i) {
    return static_cast<std::uint8_t>(b.at(i));
}

void Sleep(int ms) {
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The master is non-blocking, so EINTR and EAGAIN retry after 1 ms; any other error or a zero
// write returns false.
bool WriteAll(int fd, const char* data, qsizetype n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, data, static_cast<size_t>(n));
        if (w < 0 && (errno == EINTR || errno == EAGAIN)) {
            Sleep(1);
            continue;
        }
        if (w <= 0)
            return false;
        data += w;
        n -= w;
    }
    return true;
}

} // namespace

PtyPeer::PtyPeer(Script script) : script_(std::move(script)) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // On failure the test fails, master_ stays -1 so ok() is false, and no thread starts.
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
        if (master_ >= 0)
            ::close(master_);
        master_ = -1;
        return;
    }
    slavePath_ = QString::fromLocal8Bit(::ptsname(master_));
    // Raw from the start, so that nothing is echoed before the program has
    // set the line up.
    const int slave = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
    if (slave >= 0) {
        termios tio{};
        if (::tcgetattr(slave, &tio) == 0) {
            ::cfmakeraw(&tio);
            ::tcsetattr(slave, TCSANOW, &tio);
        }
        ::close(slave);
    }
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    // Started last, once master_ and slavePath_ are set, since Run reads master_.
    thread_ = std::thread([this] { Run(); });
}

PtyPeer::~PtyPeer() {
    // stop_ ends Run's loop within its 10 ms poll; the master is closed only after the join,
    // unless a hang-up already closed it.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (master_ >= 0 && !hungUp_)
        ::close(master_);
}

QList<PtyFrame> PtyPeer::Received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

QByteArray PtyPeer::Bytes() const {
    std::lock_guard lock(mutex_);
    return all_;
}

void PtyPeer::Inject(const QByteArray& bytes) {
    if (!hungUp_)
        WriteAll(master_, bytes.constData(), bytes.size());
}

QByteArray PtyPeer::StoredParamBlock() {
    // The size is passed explicitly rather than taken from the literal's terminator.
    static const char block[] = "\x51\x4E\x57\x47\xC0\x43\x0F\x48\x01\x0F\x01\x00\x05\xA0\x0C\x00"
                                "\x00\x00";
    return QByteArray(block, 18);
}

PtyAction PtyPeer::ControllerAnswer(const PtyFrame& f) {
    switch (f.kind) {
    case PtyFrame::Wake:
        return {QByteArray(1, '\xA5')};
    case PtyFrame::Header:
        // Command 0 with count 0 is a parameter read. The answer is three zero bytes, then data
        // frame 1 of length 0x12 = 18 carrying the block, checked by the XOR of its four head
        // bytes and the block: 23 bytes in all.
        if (f.command == 0 && f.count == 0) {
            // Parameter read: the echo, then frame 1 with the block.
            QByteArray r(3, '\0');
            QByteArray frame("\x00\x01\x00\x12", 4);
            frame += StoredParamBlock();
            char x = 0;
            for (const char c : frame)
                x ^= c;
            frame += x;
            return {r + frame};
        }
        // Other headers: their last three bytes, the command and the count, are echoed.
        return {f.bytes.right(3)};
    case PtyFrame::Data:
        // Data frames: their check byte is sent back.
        return {f.bytes.right(1)};
    }
    return {};
}

void PtyPeer::Parse() {
    for (;;) {
        PtyFrame f;
        const qsizetype n = pending_.size();
        // Wake-up: AA 55 plus two bytes. Each branch returns while its unit is incomplete, waiting
        // for more bytes.
        if (n >= 2 && Byte(pending_, 0) == 0xAA && Byte(pending_, 1) == 0x55) {
            if (n < 4)
                return;
            f.kind = PtyFrame::Wake;
            f.bytes = pending_.left(4);
        } else if (n >= 2 && Byte(pending_, 0) == 0x04 && Byte(pending_, 1) == 0x00) {
            if (n < 7)
                return;
            f.kind = PtyFrame::Header;
            f.bytes = pending_.left(7);
            f.command = Byte(pending_, 4);
            f.count = Byte(pending_, 5) * 256 + Byte(pending_, 6);
        } else {
            // Otherwise a data frame of number, length, data and check, length + 5 bytes in all;
            // length 16 makes 21.
            if (n < 4)
                return;
            const int length = Byte(pending_, 2) * 256 + Byte(pending_, 3);
            if (n < length + 5)
                return;
            f.kind = PtyFrame::Data;
            f.bytes = pending_.left(length + 5);
            f.number = Byte(pending_, 0) * 256 + Byte(pending_, 1);
        }
        // The unit leaves pending_ before it is answered, so the next round starts at the
        // following bytes.
        pending_.remove(0, f.bytes.size());

        int index;
        {
            std::lock_guard lock(mutex_);
            // The index is the unit's position in received_, the same one the script gets.
            index = static_cast<int>(received_.size());
            received_.append(f);
        }
        const PtyAction a = script_ ? script_(index, f) : ControllerAnswer(f);
        Sleep(a.delayMs);
        // Marking hungUp_ keeps Inject and the destructor from using the closed descriptor again.
        if (a.hangUp) {
            ::close(master_);
            hungUp_ = true;
            stop_ = true;
            return;
        }
        if (a.trickleMs > 0) {
            // Byte by byte, stopping early if the peer is being destroyed.
            for (qsizetype i = 0; i < a.reply.size() && !stop_; ++i) {
                WriteAll(master_, a.reply.constData() + i, 1);
                Sleep(a.trickleMs);
            }
        } else {
            WriteAll(master_, a.reply.constData(), a.reply.size());
        }
    }
}

void PtyPeer::Run() {
    char buf[4096];
    while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        // The 10 ms timeout keeps stop_ checked promptly.
        const int r = ::poll(&p, 1, 10);
        if (r <= 0)
            continue;
        if (!(p.revents & POLLIN)) {
            // No program has the line open just now.
            Sleep(2);
            continue;
        }
        const ssize_t n = ::read(master_, buf, sizeof buf);
        // Read errors and end of file retry after 2 ms.
        if (n <= 0) {
            Sleep(2);
            continue;
        }
        {
            std::lock_guard lock(mutex_);
            // all_ takes every byte, even those of units not yet complete.
            all_.append(buf, n);
        }
        pending_.append(buf, n);
        Parse();
    }
}

} // namespace quorlin::test
