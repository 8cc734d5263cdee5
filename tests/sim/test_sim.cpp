// Drives the real quorlin-sim binary over loopback UDP and its pseudo-terminal
// with hand-built bytes.
#include "../../src/comm/protocolconstants.h"
#include "support/childprocess.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <optional>

namespace quorlin {
namespace {

// Each int is cut to its low byte, so callers can write command constants and shifted values
// directly.
QByteArray bytes(std::initializer_list<int> list) {
    QByteArray out;
    for (int b : list)
        out.append(char(b));
    return out;
}

QByteArray guard(const std::array<std::uint8_t, 4>& marker) {
    return QByteArray(reinterpret_cast<const char*>(marker.data()), 4);
}

// XOR of all bytes, used as a serial frame's check byte.
int xorOf(const QByteArray& b) {
    int x = 0;
    for (char c : b)
        x ^= static_cast<unsigned char>(c);
    return x;
}

// number(16) length(16) data check
QByteArray serialFrame(int number, const QByteArray& data) {
    // A frame with 16 data bytes takes 2 + 2 + 16 + 1 = 21 bytes. The check byte covers the number
    // and length bytes too.
    QByteArray f =
        bytes({number >> 8, number & 0xFF, int(data.size()) >> 8, int(data.size()) & 0xFF}) + data;
    f.append(char(xorOf(f)));
    return f;
}

// Runs quorlin-sim on one loopback address with its own output directory, and talks to it over a
// UDP socket and its pseudo-terminal. Each test uses its own instance.
class Sim {
public:
    Sim(const QString& address, const QStringList& extra = {}) : address_(address) {
        process_.setProgram(QStringLiteral(QUORLIN_BIN_DIR "/quorlin-sim"));
        process_.setArguments(QStringList{QStringLiteral("--out"), dir_.path(),
                                          QStringLiteral("--udp-address"), address} +
                              extra);
        process_.setProcessEnvironment(quorlin::test::ChildEnvironment());
        process_.start();
        // The simulator's first stdout line is taken as its pseudo-terminal path; an empty `part`
        // matches any line.
        devicePath_ = waitForLine({});
        // Bound to loopback with port 0, so the system picks the local port that replies come back
        // to.
        socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(socket_, reinterpret_cast<sockaddr*>(&local), sizeof local);
    }
    // Only a simulator that stops within 5 s is checked for a sanitizer report. dir_, declared
    // first, is destroyed last, after the process.
    ~Sim() {
        ::close(socket_);
        if (serial_ >= 0)
            ::close(serial_);
        process_.terminate();
        if (process_.waitForFinished(5000))
            quorlin::test::ExpectNoSanitizerReport(process_, QStringLiteral("quorlin-sim"),
                                                   process_.readAllStandardError());
    }

    QString devicePath() const { return devicePath_; }
    QString file(const QString& name) const { return dir_.filePath(name); }

    // The next stdout line containing `part`, or an empty string after 10 s.
    QString waitForLine(const QString& part) {
        // 100 rounds of up to 100 ms give the 10 s bound. Lines that do not match are consumed and
        // lost to later calls.
        for (int round = 0; round < 100; ++round) {
            while (process_.canReadLine()) {
                const QString line = QString::fromUtf8(process_.readLine()).trimmed();
                if (line.contains(part))
                    return line;
            }
            process_.waitForReadyRead(100);
        }
        return {};
    }

    // Sends one datagram to `port` on the simulator's address and returns the first reply within
    // waitMs, or nullopt when none comes. A failed recv yields an empty array.
    std::optional<QByteArray> udp(int port, const QByteArray& datagram, int waitMs = 2000) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(std::uint16_t(port));
        ::inet_pton(AF_INET, address_.toLatin1().constData(), &to.sin_addr);
        ::sendto(socket_, datagram.constData(), size_t(datagram.size()), 0,
                 reinterpret_cast<sockaddr*>(&to), sizeof to);
        pollfd p{socket_, POLLIN, 0};
        if (::poll(&p, 1, waitMs) <= 0)
            return std::nullopt;
        char buffer[4096];
        const ssize_t n = ::recv(socket_, buffer, sizeof buffer, 0);
        return QByteArray(buffer, qsizetype(std::max<ssize_t>(n, 0)));
    }

    // Writes `out` to the pseudo-terminal and collects `expected` answer bytes.
    QByteArray serial(const QByteArray& out, int expected, int waitMs = 2000) {
        // Opened on first use and made raw, so the line neither echoes nor translates the binary
        // bytes.
        if (serial_ < 0) {
            serial_ = ::open(devicePath_.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
            termios tio{};
            ::tcgetattr(serial_, &tio);
            ::cfmakeraw(&tio);
            ::tcsetattr(serial_, TCSANOW, &tio);
        }
        QByteArray in;
        qsizetype written = 0;
        // Writes chunks of at most 512 bytes while reading whatever arrives, until everything is
        // written and `expected` bytes are in. A poll that sees nothing for waitMs ends early with
        // what was gathered, so the result can be short, and one large read can make it longer
        // than `expected`.
        while (written < out.size() || in.size() < expected) {
            pollfd p{serial_, short(POLLIN | (written < out.size() ? POLLOUT : 0)), 0};
            if (::poll(&p, 1, waitMs) <= 0)
                break;
            if (p.revents & POLLOUT) {
                const ssize_t n = ::write(serial_, out.constData() + written,
                                          size_t(std::min<qsizetype>(out.size() - written, 512)));
                written += std::max<ssize_t>(n, 0);
            }
            if (p.revents & POLLIN) {
                char buffer[4096];
                const ssize_t n = ::read(serial_, buffer, sizeof buffer);
                if (n > 0)
                    in.append(buffer, qsizetype(n));
            }
        }
        return in;
    }

private:
    QTemporaryDir dir_;
    QProcess process_;
    QString address_;
    QString devicePath_;
    int socket_ = -1;
    int serial_ = -1;
};

// A brightness command is 4 header bytes plus 15 filler bytes. The answer must be 19 bytes, and
// the level must appear both on stdout and in log.jsonl.
TEST(Sim, UdpBrightnessIsAnsweredAndLogged) {
    Sim sim(QStringLiteral("127.0.0.31"));
    const auto answer =
        sim.udp(kUdpCommandPort, bytes({0, 0, CmdBrightness, 8}) + QByteArray(15, '\xAA'));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->size(), 19);
    EXPECT_EQ(sim.waitForLine(QStringLiteral("brightness")), QStringLiteral("udp brightness 8"));
    QFile log(sim.file(QStringLiteral("log.jsonl")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("\"level\":8"));
}

TEST(Sim, UdpParameterReadGivesTheStoredBlock) {
    Sim sim(QStringLiteral("127.0.0.32"));
    // A read marker plus 14 bytes asks for the stored 18-byte block, which must begin with the
    // write guard.
    const auto answer = sim.udp(kUdpParamPort, guard(kReadMarker) + QByteArray(14, '\xAA'));
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->size(), 18);
    EXPECT_TRUE(answer->startsWith(guard(kWriteGuard)));

    // Changing byte 12 and sending the block back stores it: the simulator echoes it, and a later
    // read returns the changed block.
    QByteArray block = *answer;
    block[12] = 7;
    EXPECT_EQ(sim.udp(kUdpParamPort, block), block);
    EXPECT_EQ(sim.udp(kUdpParamPort, guard(kReadMarker) + QByteArray(14, '\xAA')), block);
}

TEST(Sim, SerialWakeUpHeaderAndFrame) {
    Sim sim(QStringLiteral("127.0.0.33"));
    ASSERT_FALSE(sim.devicePath().isEmpty());
    // A wake-up is answered A5; a header is answered with its last three bytes.
    EXPECT_EQ(sim.serial(bytes({0xAA, 0x55, 0x00, 0x01}), 1), bytes({0xA5}));
    EXPECT_EQ(sim.serial(bytes({0x04, 0x00, 0x00, 0x01, CmdTime, 0x00, 0x01}), 3),
              bytes({CmdTime, 0x00, 0x01}));
    // A frame in serialFrame's layout, number 1 and length 12; the expected answer is its check
    // byte, 0x1D.
    const QByteArray frame = QByteArray::fromHex("0001000C0000000000090514070309051D");
    EXPECT_EQ(sim.serial(frame, 1), bytes({0x1D}));
    EXPECT_EQ(sim.waitForLine(QStringLiteral("time")),
              QStringLiteral("serial time 2009-03-07 14:05:09 weekday 5"));

    // Another controller's wake-up goes unanswered.
    EXPECT_EQ(sim.serial(bytes({0xAA, 0x55, 0x00, 0x02}), 1, 300), QByteArray());
}

TEST(Sim, UdpRowPlanePictureIsSavedAsPng) {
    Sim sim(QStringLiteral("127.0.0.34"), {QStringLiteral("--model"), QStringLiteral("0"),
                                           QStringLiteral("--colors"), QStringLiteral("2")});
    // 00 00 0E 00, total, number, width 16, height 8, 00 00 00, K = 1, 00 00
    const QByteArray command =
        bytes({0, 0, CmdPicture, 0, 0, 1, 0, 3, 0, 16, 0, 8, 0, 0, 0, 0, 1, 0, 0});
    ASSERT_EQ(sim.udp(kUdpCommandPort, command).value_or(QByteArray()).size(), 19);
    // Row 0: red sub-row 80 00 (x = 0), green sub-row 00 40 (x = 9);
    // row 7: red and green at x = 15.
    QByteArray data(512, '\0');
    data[0] = char(0x80);
    data[3] = char(0x40);
    data[7 * 4 + 1] = char(0x01);
    data[7 * 4 + 3] = char(0x01);
    // The data datagram must also be answered with 19 bytes, and only then is the picture saved
    // under its number 3.
    ASSERT_EQ(sim.udp(kUdpCommandPort, bytes({0, 1, 2, 0}) + data).value_or(QByteArray()).size(),
              19);
    EXPECT_EQ(sim.waitForLine(QStringLiteral("saved")),
              QStringLiteral("udp picture 3/1 16x8 K=1 saved picture-3.png"));

    const QImage image(sim.file(QStringLiteral("picture-3.png")));
    ASSERT_EQ(image.size(), QSize(16, 8));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            QRgb want = qRgb(0, 0, 0);
            if (x == 0 && y == 0)
                want = qRgb(255, 0, 0);
            else if (x == 9 && y == 0)
                want = qRgb(0, 255, 0);
            else if (x == 15 && y == 7)
                want = qRgb(255, 255, 0);
            EXPECT_EQ(image.pixel(x, y), want) << x << "," << y;
        }
}

TEST(Sim, SerialFrame1024IsAFrameNotAHeader) {
    Sim sim(QStringLiteral("127.0.0.35"));
    // 1030 frames, so frame numbers run past 1024 = 0x0400.
    constexpr int chunks = 1030;
    ASSERT_EQ(sim.serial(bytes({0xAA, 0x55, 0x00, 0x01}), 1), bytes({0xA5}));
    ASSERT_EQ(sim.serial(bytes({0x04, 0x00, 0x00, 0x01, CmdPicture, chunks >> 8, chunks & 0xFF}), 3)
                  .size(),
              3);
    // 00, total, number, width, height, K
    const QByteArray descriptor =
        serialFrame(0, bytes({0, 0, 1, 0, 5, 0, 8, 0, 1, chunks >> 8, chunks & 0xFF}));
    // The descriptor goes as frame 0, and its answer is its own check byte.
    ASSERT_EQ(sim.serial(descriptor, 1), bytes({descriptor.back()}));

    // Sent in one go; every frame still gets its own check byte back.
    QByteArray stream;
    QByteArray wanted;
    for (int n = 1; n <= chunks; ++n) {
        const QByteArray frame = serialFrame(n, QByteArray(16, char(n)));
        stream += frame;
        wanted += frame.back();
    }
    // Frame 1024 starts at byte 21 x 1023, and its number 04 00 matches a header's first two
    // bytes, so the simulator must still read it as a frame.
    ASSERT_TRUE(stream.mid(21 * 1023).startsWith(bytes({0x04, 0x00})));
    EXPECT_EQ(sim.serial(stream, chunks), wanted);
    EXPECT_FALSE(sim.waitForLine(QStringLiteral("picture 5/1 8x1 K=1030 saved")).isEmpty());
}

// The fault option under test and the size of the answer to the second datagram; nullopt means no
// answer.
struct FaultCase {
    const char* option;
    std::optional<int> secondAnswerSize;
    const char* address; // one each, so that CTest may run the cases side by side
};

// Lets gtest print a case by its option.
void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.option;
}

class SimFault : public testing::TestWithParam<FaultCase> {};

// The option's argument 2 aims the fault at the second datagram. The first and third datagrams
// must get normal 19-byte answers, and the second must behave as the case says within 500 ms.
TEST_P(SimFault, HitsOnlyTheNamedDatagram) {
    Sim sim(QString::fromLatin1(GetParam().address),
            {QString::fromLatin1(GetParam().option), QStringLiteral("2"),
             QStringLiteral("--no-serial")});
    const QByteArray command = bytes({0, 0, CmdBrightness, 8}) + QByteArray(15, '\xAA');
    EXPECT_EQ(sim.udp(kUdpCommandPort, command).value_or(QByteArray()).size(), 19);
    const auto second = sim.udp(kUdpCommandPort, command, 500);
    EXPECT_EQ(second ? std::optional<int>(int(second->size())) : std::nullopt,
              GetParam().secondAnswerSize);
    EXPECT_EQ(sim.udp(kUdpCommandPort, command).value_or(QByteArray()).size(), 19);
}

INSTANTIATE_TEST_SUITE_P(Options, SimFault,
                         testing::Values(FaultCase{"--silent-at", std::nullopt, "127.0.0.36"},
                                         FaultCase{"--wrong-at", 18, "127.0.0.37"},
                                         FaultCase{"--garbage-at", 64, "127.0.0.38"}),
                         [](const testing::TestParamInfo<FaultCase>& info) {
                             // Skips the leading "--" and drops the next '-', so "--silent-at"
                             // becomes "silentat", a valid test name.
                             std::string name = info.param.option + 2;
                             name.erase(name.find('-'), 1);
                             return name;
                         });

} // namespace
} // namespace quorlin
