/*
 * Opens, configures and drives serial ports on Linux for the controller link. A COM number becomes
 * a device through the ComPorts section of the settings file, falling back to the N-th present
 * device. OpenDevice opens it non-blocking, locks it exclusively, and sets raw mode, framing and
 * baud with termios2, then the modem lines. Reads poll for a first byte and then stop after a
 * quiet gap, so the end of a reply is found by silence; writes loop until done or out of time. A
 * hang-up or I/O error marks the ComPort failed.
 */
#include "gencomm.h"

#include "lang/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <chrono>

// termios2 (from the kernel headers) instead of <termios.h>: it is the only
// way to ask for rates such as 14400 or 76800 that have no Bxxx constant.
#include <asm/termbits.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace quorlin {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMinWaitMs = kComMinimumWaitTime;
// Silence in ms that ends a normal reply once bytes have arrived.
constexpr int kQuietMs = 20;
// Long replies get a fixed overall budget and a longer quiet gap.
constexpr int kLongBudgetMs = kComLongReplyMs;
constexpr int kLongQuietMs = 100;
// ComDrain waits at most 3 × 10 ms for leftover input.
constexpr int kDrainPolls = 3;
constexpr int kDrainPollMs = 10;
// ListComPorts checks COM1 to COM32.
constexpr int kMaxPorts = 32;

// A steady clock, so changing the system time does not stretch or cut waits.
long long ElapsedMs(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

enum class Wait { Readable, Timeout, Failed };

// Waits until input is there. A hang-up or error without data fails the port.
Wait WaitReadable(ComPort& port, int timeoutMs) {
    pollfd p{port.Handle(), POLLIN, 0};
    for (;;) {
        // EINTR repeats the poll with the full timeout.
        const int r = ::poll(&p, 1, std::max(0, timeoutMs));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0) {
            port.MarkFailed();
            return Wait::Failed;
        }
        if (r == 0)
            return Wait::Timeout;
        if (p.revents & POLLIN)
            return Wait::Readable;
        // Readiness without POLLIN means a hang-up or error.
        port.MarkFailed();
        return Wait::Failed;
    }
}

// One read of up to a buffer's worth; bytes beyond the reply's 256 are
// dropped. Returns the bytes read (stored or not), 0 when nothing was there
// after all, -1 when the device is gone.
int ReadSome(ComPort& port, QByteArray* reply) {
    char buf[kComReplyBufferSize];
    for (;;) {
        const ssize_t n = ::read(port.Handle(), buf, sizeof buf);
        if (n > 0) {
            if (reply) {
                const qsizetype room = kComReplyBufferSize - reply->size();
                reply->append(buf, std::min<qsizetype>(room, n));
            }
            return static_cast<int>(n);
        }
        if (n < 0 && errno == EINTR)
            continue;
        // The descriptor is non-blocking, so an empty queue gives 0, not a failure.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return 0;
        // End of file on a terminal means the other side hung up.
        port.MarkFailed();
        return -1;
    }
}

speed_t StandardSpeed(int baud) {
    // Rates without a Bxxx constant return BOTHER, and the exact rate goes into c_ispeed and
    // c_ospeed: 14400 gives BOTHER with both speeds set to 14400.
    switch (baud) {
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    case 230400:
        return B230400;
    default:
        return BOTHER;
    }
}

bool ConfigureLine(int fd, int baud, char parity, int dataBits, int stopBits) {
    if (baud <= 0)
        return false;
    termios2 tio{};
    if (::ioctl(fd, TCGETS2, &tio) != 0)
        return false;

    // Raw mode: no flow control, newline translation, echo, line editing or signals. IGNPAR drops
    // bytes that have parity or framing errors.
    tio.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IXON | IXOFF | IXANY | INPCK | IUCLC | IMAXBEL);
    tio.c_iflag |= IGNPAR;
    tio.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tio.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN);

    // Any data-bit count other than 4 to 7, including 8, gives 8 bits.
    tcflag_t size = CS8;
    switch (dataBits) {
    case 5:
        size = CS5;
        break;
    case 6:
        size = CS6;
        break;
    case 7:
        size = CS7;
        break;
    case 4:
        // No Linux driver frames 4-bit characters.
        return false;
    default:
        break;
    }
    tcflag_t par = 0;
    // Parity letters in either case: E even, O odd, M mark and S space (stick parity through
    // CMSPAR). Any other letter, such as 'n', means none.
    switch (parity) {
    case 'E':
    case 'e':
        par = PARENB;
        break;
    case 'O':
    case 'o':
        par = PARENB | PARODD;
        break;
    case 'M':
    case 'm':
        par = PARENB | CMSPAR | PARODD;
        break;
    case 'S':
    case 's':
        par = PARENB | CMSPAR;
        break;
    default:
        break;
    }
    // Clears the old size, parity, stop bits, hardware flow control and both speed fields before
    // setting them. Two stop bits only when stopBits is 2.
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS |
                                          CBAUD | (CBAUD << IBSHIFT));
    tio.c_cflag |= CREAD | CLOCAL | size | par | (stopBits == 2 ? CSTOPB : 0);
    const speed_t speed = StandardSpeed(baud);
    // The same speed code for output and, shifted by IBSHIFT, for input.
    tio.c_cflag |= speed | (speed << IBSHIFT);
    tio.c_ispeed = static_cast<speed_t>(baud);
    tio.c_ospeed = static_cast<speed_t>(baud);
    // Reads return at once with whatever is waiting; poll() does the waiting.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    tio.c_cc[VEOF] = 0x1A;
    return ::ioctl(fd, TCSETS2, &tio) == 0;
}

// Runs after every open: DTR is raised and RTS lowered.
void SetModemLines(int fd) {
    // Pseudo-terminals have no modem lines; their refusal is harmless.
    int dtr = TIOCM_DTR;
    (void)::ioctl(fd, TIOCMBIS, &dtr);
    int rts = TIOCM_RTS;
    (void)::ioctl(fd, TIOCMBIC, &rts);
}

// A legacy 8250 port node exists whether or not a UART answers at its
// address; the serial core reports such ports with type 0.
bool HasUart(const QString& name) {
    // A port with no device link in sysfs has no hardware behind it. An unreadable type file
    // counts as present.
    const QString sys = QStringLiteral("/sys/class/tty/") + name;
    if (!QFileInfo::exists(sys + QStringLiteral("/device")))
        return false;
    QFile type(sys + QStringLiteral("/type"));
    if (!type.open(QIODevice::ReadOnly))
        return true;
    return type.readAll().trimmed() != "0";
}

QString DeviceFromSettings(const IniDocument& ini, int number, const QStringList& present) {
    // A ComPorts entry ComN in the settings wins. Otherwise N counts into the present devices from
    // 1: with [/dev/ttyS0, /dev/ttyUSB0], COM2 is /dev/ttyUSB0 and COM3 is empty.
    const QString key = QStringLiteral("Com%1").arg(number);
    const QString mapped = ini.Value(QStringLiteral("ComPorts"), key).trimmed();
    if (!mapped.isEmpty())
        return mapped;
    if (number >= 1 && number <= present.size())
        return present[number - 1];
    return {};
}

IniDocument LoadSettings(const QString& settingsFile) {
    // Settings are read as GBK. An empty file name gives empty settings, so only present devices
    // count.
    IniDocument ini(CodePage::Gbk);
    if (!settingsFile.isEmpty())
        ini.Load(settingsFile);
    return ini;
}

} // namespace

// ---------------------------------------------------------------------------

ComPort::ComPort(ComPort&& other) noexcept
    : fd_(other.fd_), device_(std::move(other.device_)), failed_(other.failed_) {
    // The moved-from port gives up its descriptor, so only one destructor closes it.
    other.fd_ = -1;
}

ComPort& ComPort::operator=(ComPort&& other) noexcept {
    if (this != &other) {
        // Closes this port's own descriptor before taking over the other's.
        Close();
        fd_ = other.fd_;
        device_ = std::move(other.device_);
        failed_ = other.failed_;
        other.fd_ = -1;
    }
    return *this;
}

ComPort::~ComPort() {
    Close();
}

void ComPort::Close() {
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
        // Reset so that a second Close, or the destructor, does nothing.
        fd_ = -1;
    }
}

namespace {

ComPort OpenDevice(const QString& device, int baud, char parity, int dataBits, int stopBits) {
    if (device.isEmpty())
        return {};
    const QByteArray path = QFile::encodeName(device);
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    // Wrapped at once, so every failed step below closes the descriptor through ~ComPort.
    ComPort port(fd, device);
    // flock keeps out every other opener, also one with the rights to
    // override TIOCEXCL.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ioctl(fd, TIOCEXCL) != 0)
        return {};
    if (!ConfigureLine(fd, baud, parity, dataBits, stopBits))
        return {};
    SetModemLines(fd);
    return port;
}

} // namespace

ComPort OpenComPortByName(const QString& name, const QString& settingsFile, int baud, char parity,
                          int dataBits, int stopBits) {
    // "com" plus one or two digits, in any case, maps through the port number; any other name is
    // taken as a device path. "COM3" uses the third port entry, and "/dev/ttyUSB0" opens that
    // file.
    static const QRegularExpression comName(QStringLiteral("^com(\\d{1,2})$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = comName.match(name);
    const QString device = m.hasMatch() ? ComPortDevice(m.captured(1).toInt(), settingsFile) : name;
    return OpenDevice(device, baud, parity, dataBits, stopBits);
}

ComPort OpenComPort(int number, const QString& settingsFile, int baud, char parity, int dataBits,
                    int stopBits) {
    return OpenDevice(ComPortDevice(number, settingsFile), baud, parity, dataBits, stopBits);
}

void ComClose(ComPort& port) {
    port.Close();
}

bool ComWrite(ComPort& port, const QByteArray& bytes, int timeoutMs) {
    if (!port.IsOpen()) {
        return false;
    }
    // The whole write shares one timeout counted from here. When the device takes no more, poll
    // waits for room within the time left.
    const auto start = Clock::now();
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(port.Handle(), bytes.constData() + done,
                                  static_cast<size_t>(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const long long left = timeoutMs - ElapsedMs(start);
            pollfd p{port.Handle(), POLLOUT, 0};
            const int r = left > 0 ? ::poll(&p, 1, static_cast<int>(left)) : 0;
            if (r > 0 && (p.revents & POLLOUT))
                continue;
            if (r < 0 && errno == EINTR)
                continue;
        }
        // A write of 0 bytes, an error, or running out of time while waiting for room marks the
        // port failed.
        port.MarkFailed();
        return false;
    }
    return true;
}

int ComInQueue(const ComPort& port) {
    if (!port.IsOpen())
        return 0;
    int n = 0;
    // Bytes waiting in the driver's input queue. A failed query also gives 0.
    if (::ioctl(port.Handle(), FIONREAD, &n) != 0)
        return 0;
    return n;
}

int ComRead(CommContext& ctx, ComPort& port, QByteArray& reply) {
    // Raises the context's own wait, so the minimum also holds for later reads through that
    // context.
    if (ctx.ComWaitTime < kMinWaitMs)
        ctx.ComWaitTime = kMinWaitMs;
    return ComRead(port, reply, ctx.ComWaitTime);
}

int ComRead(ComPort& port, QByteArray& reply, int waitMs) {
    waitMs = std::max(waitMs, kMinWaitMs);
    // The result is the reply's size, so bytes beyond the buffer limit are read but not counted.
    reply.clear();
    if (!port.IsOpen())
        return 0;
    const auto start = Clock::now();
    bool receiving = false;
    for (;;) {
        // Waits up to the whole budget for a first byte; after that each wait is at most kQuietMs.
        // Example: waitMs 100 with bytes from 30 to 45 ms returns at about 65 ms.
        const long long left = waitMs - ElapsedMs(start);
        if (left <= 0)
            break;
        const int timeout =
            static_cast<int>(receiving ? std::min<long long>(left, kQuietMs) : left);
        const Wait w = WaitReadable(port, timeout);
        // A failed wait or read ends with whatever arrived so far.
        if (w == Wait::Failed)
            break;
        if (w == Wait::Timeout) {
            if (receiving)
                break;
            continue;
        }
        const int n = ReadSome(port, &reply);
        if (n < 0)
            break;
        if (n > 0)
            receiving = true;
    }
    return static_cast<int>(reply.size());
}

int ComReadLong(ComPort& port, QByteArray& reply) {
    reply.clear();
    if (!port.IsOpen())
        return 0;
    const auto start = Clock::now();
    bool receiving = false;
    for (;;) {
        const long long left = kLongBudgetMs - ElapsedMs(start);
        if (left <= 0)
            break;
        const int timeout =
            static_cast<int>(receiving ? std::min<long long>(left, kLongQuietMs) : left);
        const Wait w = WaitReadable(port, timeout);
        if (w == Wait::Failed)
            return static_cast<int>(reply.size());
        if (w == Wait::Timeout) {
            // Only a full quiet gap ends the reply. A shorter wait near the end of the budget
            // loops back to the budget check.
            if (receiving && timeout == kLongQuietMs)
                return static_cast<int>(reply.size());
            continue;
        }
        const int n = ReadSome(port, &reply);
        if (n < 0)
            return static_cast<int>(reply.size());
        if (n > 0)
            receiving = true;
    }
    // Running through the whole budget discards what was received and returns 0.
    reply.clear();
    return 0;
}

void ComDrain(ComPort& port) {
    if (!port.IsOpen())
        return;
    // The first input found is read once, discarded, and ends the drain.
    for (int i = 0; i < kDrainPolls; ++i) {
        const Wait w = WaitReadable(port, kDrainPollMs);
        if (w == Wait::Failed)
            return;
        if (w == Wait::Readable) {
            ReadSome(port, nullptr);
            return;
        }
    }
}

QStringList PresentSerialDevices() {
    struct Found {
        int group;
        int number;
        QString path;
    };
    // Only ttyS, ttyUSB and ttyACM followed by digits are taken.
    static const QRegularExpression pattern(QStringLiteral("^tty(S|USB|ACM)(\\d+)$"));
    QList<Found> found;
    const QStringList names = QDir(QStringLiteral("/dev"))
                                  .entryList({QStringLiteral("ttyS*"), QStringLiteral("ttyUSB*"),
                                              QStringLiteral("ttyACM*")},
                                             QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QRegularExpressionMatch m = pattern.match(name);
        if (!m.hasMatch())
            continue;
        const QString kind = m.captured(1);
        // Order: ttyS, then ttyUSB, then ttyACM, with numbers compared as numbers, so ttyS2 comes
        // before ttyS10.
        const int group = kind == QLatin1String("S") ? 0 : kind == QLatin1String("USB") ? 1 : 2;
        // Only legacy ttyS nodes are checked for a UART.
        if (group == 0 && !HasUart(name))
            continue;
        found.append({group, m.captured(2).toInt(), QStringLiteral("/dev/") + name});
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.group != b.group ? a.group < b.group : a.number < b.number;
    });
    QStringList out;
    for (const Found& f : found)
        out.append(f.path);
    return out;
}

QString ComPortDevice(int number, const QString& settingsFile) {
    // Reads the settings file and lists /dev on every call.
    return DeviceFromSettings(LoadSettings(settingsFile), number, PresentSerialDevices());
}

QString ComPortDevice(int number, const IniDocument& settings) {
    return DeviceFromSettings(settings, number, PresentSerialDevices());
}

IniDocument ReadPortSettings(const QString& settingsFile) {
    return LoadSettings(settingsFile);
}

QList<ComPortEntry> ListComPorts(const QString& settingsFile) {
    const IniDocument ini = LoadSettings(settingsFile);
    const QStringList present = PresentSerialDevices();
    QList<ComPortEntry> out;
    for (int n = 1; n <= kMaxPorts; ++n) {
        const QString device = DeviceFromSettings(ini, n, present);
        if (device.isEmpty())
            continue;
        // Listed only if the port opens now at 38400 8N1 and takes the exclusive lock, so a port
        // another program holds is left out. The probe closes at the end of each iteration.
        ComPort probe = OpenDevice(device, 38400, 'n', 8, 1);
        if (!probe)
            continue;
        // Display text such as "COM2 (/dev/ttyUSB0)".
        out.append({n, device, QStringLiteral("COM%1 (%2)").arg(n).arg(device)});
    }
    return out;
}

} // namespace quorlin
