/*
 * Finds controllers that answer the switch-on command, over serial ports and over IPv4. The serial
 * search walks the addresses at two baud rates and opens one short-wait link per probe. The
 * network search first checks the typed address. When no up interface of this machine lies in the
 * target /24, it picks a free address there by checking local addresses and ARP, adds it with the
 * `ip` program through TemporaryAddress, probes, and removes the address again. Interface data is
 * read fresh from getifaddrs on every query, so calls share no state. TakeDiscoveryResult turns a
 * chosen result line back into link settings.
 */
#include "discovery.h"

#include "link.h"

#include "comsenddata.h"
#include "failuretext.h"
#include "gencomm.h"
#include "protocolconstants.h"
#include "udpsenddata.h"
#include "udpsocketunit.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <array>
#include <cstring>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quorlin {
namespace {

// Reply wait in ms for each serial probe and each sequential network probe, and the wait passed to
// ProbeRangeAtOnce for the collected answers.
constexpr int kScanWaitMs = 100;
// Baud rates tried at each serial address, in this order, so every address costs two probes:
// addresses 1..10 take 20.
constexpr std::array<int, 2> kScanBauds{38400, 9600};

// An empty CancelCheck means the search cannot be cancelled from outside.
bool Cancelled(const CancelCheck& cancelled) {
    return cancelled && cancelled();
}

QString IpText(std::uint32_t ip) {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(ip >> 24)
        .arg((ip >> 16) & 0xFF)
        .arg((ip >> 8) & 0xFF)
        .arg(ip & 0xFF);
}

// A file descriptor closed when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        // A negative descriptor means the open failed, so there is nothing to close.
        if (fd_ >= 0)
            ::close(fd_);
    }
    // Not copyable, so one descriptor is never closed twice.
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// One interface merged from all of its getifaddrs entries. Only IPv4 addresses are kept, so an
// interface without one is still listed, with an empty list.
struct InterfaceInfo {
    QString name;
    int index = 0;
    unsigned flags = 0;
    QList<InterfaceAddress> addresses;
};

// Counts the leading one bits of a host-order netmask and stops at the first zero: 0xFFFFFF00
// gives 24, a non-contiguous 0xFF00FF00 gives 8, and 0 gives 0.
int PrefixLength(std::uint32_t mask) {
    int n = 0;
    while (n < 32 && (mask & (0x80000000u >> n)))
        ++n;
    return n;
}

// Every interface with its IPv4 addresses, by interface index.
QList<InterfaceInfo> Interfaces() {
    ifaddrs* list = nullptr;
    // A failed enumeration looks like a machine with no interfaces: callers then find no adapter
    // and no local address.
    if (getifaddrs(&list) != 0)
        return {};
    // getifaddrs yields one entry per address, so entries are merged by name. Flags and index are
    // taken from the last entry seen for that name.
    QMap<QString, InterfaceInfo> byName;
    for (const ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_name)
            continue;
        const QString name = QString::fromLocal8Bit(a->ifa_name);
        InterfaceInfo& info = byName[name];
        info.name = name;
        info.flags = a->ifa_flags;
        info.index = static_cast<int>(if_nametoindex(a->ifa_name));
        // Only IPv4 entries add an address. A missing netmask leaves the prefix length at 0.
        if (a->ifa_addr && a->ifa_addr->sa_family == AF_INET) {
            InterfaceAddress ia;
            ia.ip = ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr);
            if (a->ifa_netmask)
                ia.prefixLength = PrefixLength(
                    ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_netmask)->sin_addr.s_addr));
            info.addresses.append(ia);
        }
    }
    // Freed only after every name and address has been copied out of the list.
    freeifaddrs(list);
    QList<InterfaceInfo> out = byName.values();
    // QMap orders by name. Re-sorting by index makes the "first" interface in FindWiredAdapter the
    // one with the lowest index.
    std::sort(out.begin(), out.end(),
              [](const InterfaceInfo& a, const InterfaceInfo& b) { return a.index < b.index; });
    return out;
}

// True when any interface, up or down, has this exact address. It re-enumerates on each call, so
// the candidate loop enumerates once per candidate tried.
bool HeldLocally(std::uint32_t ip) {
    for (const InterfaceInfo& i : Interfaces())
        for (const InterfaceAddress& a : i.addresses)
            if (a.ip == ip)
                return true;
    return false;
}

bool AnyInterfaceIn24(std::uint32_t network) {
    for (const InterfaceInfo& i : Interfaces()) {
        if (!(i.flags & IFF_UP))
            continue;
        for (const InterfaceAddress& a : i.addresses)
            if ((a.ip >> 8) == (network >> 8))
                return true;
    }
    return false;
}

// Free also covers a probe that got no answer within the wait, so a silent host reads as free.
enum class ArpAnswer { Free, Owned, Unavailable };

// Asks the link whether any host holds `ip`: an ARP probe (sender address
// 0.0.0.0, so that no neighbour cache learns anything) and up to `waitMs` for
// a reply or announcement from that address. Unavailable when the interface
// does not speak ARP or raw sockets are not permitted.
ArpAnswer ArpProbe(const QString& interfaceName, std::uint32_t ip, int waitMs) {
    const QByteArray name = interfaceName.toLocal8Bit();
    // The name is copied into ifr_name without its terminator. It must leave room for the zero
    // that the zeroed ifreq supplies.
    if (name.isEmpty() || name.size() >= IFNAMSIZ)
        return ArpAnswer::Unavailable;
    // A datagram packet socket: the kernel adds the Ethernet header, so the buffers below hold
    // only the 28-byte ARP body. Without raw-socket rights this fails with Unavailable, and
    // ScanIpAddresses then tries the address anyway.
    Fd fd(::socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, htons(ETH_P_ARP)));
    if (fd.get() < 0)
        return ArpAnswer::Unavailable;
    ifreq req{};
    std::memcpy(req.ifr_name, name.constData(), static_cast<size_t>(name.size()));
    // One ifreq serves three ioctls in turn. Each keeps ifr_name and overwrites the union, so the
    // MAC is copied out before SIOCGIFINDEX replaces it.
    if (::ioctl(fd.get(), SIOCGIFFLAGS, &req) != 0 || (req.ifr_flags & IFF_NOARP))
        return ArpAnswer::Unavailable;
    if (::ioctl(fd.get(), SIOCGIFHWADDR, &req) != 0 || req.ifr_hwaddr.sa_family != ARPHRD_ETHER)
        return ArpAnswer::Unavailable;
    unsigned char mac[6];
    std::memcpy(mac, req.ifr_hwaddr.sa_data, 6);
    if (::ioctl(fd.get(), SIOCGIFINDEX, &req) != 0)
        return ArpAnswer::Unavailable;

    // Binding to the interface index limits both the sent probe and the received frames to that
    // interface.
    sockaddr_ll link{};
    link.sll_family = AF_PACKET;
    link.sll_protocol = htons(ETH_P_ARP);
    link.sll_ifindex = req.ifr_ifindex;
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&link), sizeof link) != 0)
        return ArpAnswer::Unavailable;

    // hardware 0001 | protocol 0800 | 06 04 | op 0001 (request)
    // | sender MAC | sender IP 0.0.0.0 | target MAC 0 | target IP
    unsigned char probe[28] = {0x00, 0x01, 0x08, 0x00, 0x06, 0x04, 0x00, 0x01};
    // Offsets in the ARP body: sender MAC at 8, sender IP at 14 (left zero), target MAC at 18
    // (zero), target IP at 24 in network byte order.
    std::memcpy(probe + 8, mac, 6);
    const std::uint32_t target = htonl(ip);
    std::memcpy(probe + 24, &target, 4);
    sockaddr_ll to = link;
    to.sll_halen = 6;
    // Link-layer broadcast destination, so every host on the segment sees the probe.
    std::memset(to.sll_addr, 0xFF, 6);
    if (::sendto(fd.get(), probe, sizeof probe, 0, reinterpret_cast<const sockaddr*>(&to),
                 sizeof to) != static_cast<ssize_t>(sizeof probe))
        return ArpAnswer::Unavailable;

    // Waits the whole `waitMs` unless an owner shows up. Any ARP frame, request or reply, whose
    // sender IP is the probed address counts as an owner.
    QDeadlineTimer deadline(waitMs);
    while (!deadline.hasExpired()) {
        pollfd p{fd.get(), POLLIN, 0};
        // The remaining time is clamped to at least 1 ms. A poll timeout or error just goes back
        // to the deadline check.
        if (::poll(&p, 1, static_cast<int>(std::max<qint64>(1, deadline.remainingTime()))) <= 0)
            continue;
        unsigned char in[64];
        sockaddr_ll from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n =
            ::recvfrom(fd.get(), in, sizeof in, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        // Frames shorter than an ARP body are ignored, and so is this socket's own outgoing probe.
        if (n < 28 || from.sll_pkttype == PACKET_OUTGOING)
            continue;
        std::uint32_t sender = 0;
        // The sender IP stays in network byte order, the same order as `target`, so the comparison
        // needs no conversion.
        std::memcpy(&sender, in + 14, 4);
        if (sender == target)
            return ArpAnswer::Owned;
    }
    return ArpAnswer::Free;
}

// Runs `ip` with `args`; the exit code (-1 when it did not run) and what it
// printed on stderr.
int RunIp(const QString& program, const QStringList& args, QString* error) {
    // stdout is discarded. Only stderr is kept in `error`, which must not be null, because callers
    // classify failures by its text.
    QProcess p;
    p.setProgram(program);
    p.setArguments(args);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start();
    // Start and finish have separate limits of 5 s and 10 s. A hung program is killed and reported
    // as -1 with a message naming it.
    if (!p.waitForStarted(5000)) {
        *error = p.errorString();
        return -1;
    }
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(1000);
        *error = QStringLiteral("%1 did not finish").arg(program);
        return -1;
    }
    *error = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    // A crash gives -1, although its stderr is still returned in `error`.
    if (p.exitStatus() != QProcess::NormalExit)
        return -1;
    return p.exitCode();
}

// Leading digits after the n-th ":" of `line` (n from 1); empty when none.
QString DigitsAfterColon(const QString& line, int n) {
    // Example: "Comm:2  BPS:9600  Address:5" gives "2" for n=1, "9600" for n=2 and "5" for n=3.
    // The line "Comm:/dev/ttyUSB0  BPS:..." gives "" for n=1, because "/" is not a digit.
    qsizetype at = -1;
    for (int i = 0; i < n; ++i) {
        at = line.indexOf(QLatin1Char(':'), at + 1);
        if (at < 0)
            return {};
    }
    QString digits;
    for (qsizetype i = at + 1; i < line.size() && line[i].isDigit(); ++i)
        digits += line[i];
    return digits;
}

} // namespace

// ---------------------------------------------------------------------------

int ScanAddressFromText(const QString& text) {
    // Non-digits are skipped, and the value is cut to 0..255 after every digit. "300" goes 3, 30,
    // then 300&255 = 44; "a1b2" gives 12. "256" wraps to 0 and so becomes 1, as does empty text.
    int value = 0;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            value = (value * 10 + (c.unicode() - u'0')) & 0xFF;
    return value == 0 ? 1 : value;
}

QString SerialResultLine(const SerialScanPort& port, int baud, int address) {
    // A port given by device path (number 0) puts the path in the line. TakeDiscoveryResult then
    // finds no port digits and leaves the port setting as it is.
    const QString name = port.number > 0 ? QString::number(port.number) : port.device;
    return QStringLiteral("Comm:") + name + QStringLiteral("  BPS:") + QString::number(baud) +
           QStringLiteral("  Address:") + QString::number(address);
}

QStringList ScanComPort(CommContext& ctx, const SerialScanPort& port, int first, int last,
                        const FoundCallback& found, const CancelCheck& cancelled) {
    QStringList lines;
    // Address-major order: first=1, last=2 probes 1@38400, 1@9600, 2@38400, 2@9600.
    for (int address = first; address <= last; ++address) {
        for (const int baud : kScanBauds) {
            // Cancellation by the caller or by the context is checked before every probe, and the
            // lines found so far are returned.
            if (Cancelled(cancelled) || ctx.Cancelled())
                return lines;
            SerialTarget t;
            t.device = port.device;
            t.baud = baud;
            t.address = address;
            // Each probe is a link of its own with the short search wait.
            SerialLink link(t, kScanWaitMs);
            // A return of 0 from the switch-on means the controller answered, so it is listed and
            // reported at once.
            if (link.Power(ctx, true) == 0) {
                lines.append(SerialResultLine(port, baud, address));
                if (found)
                    found(lines.back());
            }
        }
    }
    return lines;
}

// ---------------------------------------------------------------------------

WiredAdapter FindWiredAdapter(const QString& netRoot) {
    for (const InterfaceInfo& i : Interfaces()) {
        // Interfaces arrive in index order, so the first that passes every test wins.
        if (!(i.flags & IFF_UP) || (i.flags & IFF_LOOPBACK) || i.addresses.isEmpty())
            continue;
        const QString dir = netRoot + QLatin1Char('/') + i.name;
        // Either sysfs entry marks a wireless interface. The absence of both is taken as wired.
        if (QFileInfo::exists(dir + QStringLiteral("/wireless")) ||
            QFileInfo::exists(dir + QStringLiteral("/phy80211")))
            continue;
        return {i.name, i.index, i.addresses};
    }
    return {};
}

WiredAdapter AdapterByName(const QString& name) {
    for (const InterfaceInfo& i : Interfaces())
        if (i.name == name)
            return {i.name, i.index, i.addresses};
    // An unknown name keeps its name but gets index 0, which ScanIpAddresses reports as no wired
    // adapter.
    return {name, 0, {}};
}

QString FindIpProgram() {
    // Only these system folders are searched, not PATH.
    return QStandardPaths::findExecutable(QStringLiteral("ip"),
                                          {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                           QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
}

TemporaryAddress::TemporaryAddress(QString ipProgram, QString interfaceName)
    : program_(std::move(ipProgram)), interface_(std::move(interfaceName)) {}

TemporaryAddress::~TemporaryAddress() {
    // Runs on every exit from the owner's scope, but a failure here goes unreported.
    // ScanIpAddresses therefore calls Remove itself first, so it can report one.
    Remove();
}

TemporaryAddress::AddResult TemporaryAddress::Add(const QString& cidr) {
    // Drops any address held before, so at most one is held. If that fails, nothing new is added.
    if (!Remove())
        return AddResult::Failed;
    // RunIp overwrites error_ with this call's stderr, so LastError describes the add.
    const int code = RunIp(program_,
                           {QStringLiteral("-4"), QStringLiteral("addr"), QStringLiteral("add"),
                            cidr, QStringLiteral("dev"), interface_},
                           &error_);
    if (code == 0) {
        held_ = cidr;
        return AddResult::Added;
    }
    // The stderr text decides the result. "File exists" means the address is on the interface
    // already, and ScanIpAddresses moves on to its next candidate.
    if (error_.contains(QLatin1String("File exists")))
        return AddResult::Taken;
    if (error_.contains(QLatin1String("Operation not permitted")) ||
        error_.contains(QLatin1String("Permission denied")))
        return AddResult::NotPermitted;
    // Gives callers that show LastError a non-empty message.
    if (error_.isEmpty())
        error_ = QStringLiteral("ip addr add %1 failed (exit code %2)").arg(cidr).arg(code);
    return AddResult::Failed;
}

bool TemporaryAddress::Remove() {
    if (held_.isEmpty())
        return true;
    // A local error string, so a successful removal keeps the message of the last Add.
    QString error;
    const int code = RunIp(program_,
                           {QStringLiteral("-4"), QStringLiteral("addr"), QStringLiteral("del"),
                            held_, QStringLiteral("dev"), interface_},
                           &error);
    // Gone already (the interface went away, or someone removed it) is removed too.
    if (code == 0 || error.contains(QLatin1String("Cannot assign requested address")) ||
        error.contains(QLatin1String("Cannot find device"))) {
        held_.clear();
        return true;
    }
    // held_ stays set on failure, so the destructor tries the removal once more.
    error_ = error.isEmpty() ? QStringLiteral("ip addr del %1 failed").arg(held_) : error;
    return false;
}

int ProbeRangeAtOnce(CommContext& ctx, int localPort, const QString& prefix, QStringList* found,
                     const CancelCheck& cancelled, int waitMs) {
    // One socket sends every probe and receives every answer, so answers are told apart only by
    // sender address.
    UdpSocket sock(UdpOpen(localPort));
    if (!sock.IsOpen()) {
        ctx.Fail({FailureKind::Bind, QString::number(localPort)});
        return -1;
    }
    const QByteArray probe = UdpPowerDatagram(1);
    // The /24 network in host order: prefix "192.168.1." gives 192.168.1.0.
    const std::uint32_t network = UdpAddressFromText(prefix + QStringLiteral("0")) & 0xFFFFFF00u;
    // A cancel stops the sending. The collect loop below then ends at its first check.
    for (int n = 1; n <= 255; ++n) {
        if (Cancelled(cancelled) || ctx.Cancelled())
            break;
        // A probe the network refuses simply gets no answer.
        UdpSend(sock.handle(), prefix + QString::number(n), kUdpCommandPort, probe);
    }
    // Answer counts indexed by the sender's last byte. A host counts twice when it answers both
    // its own probe and the one sent to .255.
    std::array<int, 256> answers{};
    // The collection wait is never shorter than kUdpMinimumWaitTime.
    const QDeadlineTimer deadline(std::max(waitMs, kUdpMinimumWaitTime));
    while (!deadline.hasExpired() && !Cancelled(cancelled) && !ctx.Cancelled()) {
        pollfd p{sock.handle(), POLLIN, 0};
        const int ready = ::poll(&p, 1, int(std::max<qint64>(1, deadline.remainingTime())));
        if (ready <= 0)
            continue;
        QByteArray answer;
        std::uint32_t sender = 0;
        // Drains every datagram already queued before polling again.
        while (UdpReceive(sock.handle(), &answer, kUdpReceiveBufferSize, &sender) > 0) {
            // Answers of the acknowledged length from the searched network only.
            if ((sender & 0xFFFFFF00u) == network && answer.size() == 19)
                ++answers[sender & 0xFF];
        }
    }
    bool broadcastAnswered = answers[255] > 0;
    for (int n = 1; n <= 254; ++n) {
        if (answers[size_t(n)] > 0)
            found->append(prefix + QString::number(n));
        broadcastAnswered = broadcastAnswered || answers[size_t(n)] > 1;
    }
    if (broadcastAnswered)
        found->append(prefix + QStringLiteral("255"));
    // Addresses are appended in ascending order with .255 last. `found` is not cleared first.
    return 0;
}

NetworkScanOutcome ScanIpAddresses(CommContext& ctx, const LabelTables& labels,
                                   const NetworkScanRequest& request) {
    NetworkScanOutcome out;
    // The parse takes a text with fewer than three dots as 0.0.0.0; that
    // names no network to search or to move the PC into, and neither do the
    // "this network", multicast and reserved ranges.
    IpBytes ip{};
    if (ParseIpLenient(request.text, ip) != 0 || request.text.count(QLatin1Char('.')) < 3 ||
        ip[0] == 0 || ip[0] >= 224) {
        out.code = -1;
        out.message = labels.Text(Lan::LanCheckscrstr, 13);
        return out;
    }
    // Prefix and network are built from the parsed numbers, not from the text as typed.
    const QString prefix = QStringLiteral("%1.%2.%3.").arg(ip[0]).arg(ip[1]).arg(ip[2]);
    const std::uint32_t network =
        (std::uint32_t(ip[0]) << 24) | (std::uint32_t(ip[1]) << 16) | (std::uint32_t(ip[2]) << 8);

    // The adapter is looked up even when no move is needed, so `out.adapter` names the interface a
    // move would use.
    const WiredAdapter adapter = request.interfaceName.isEmpty()
                                     ? FindWiredAdapter(request.netRoot)
                                     : AdapterByName(request.interfaceName);
    out.adapter = adapter.name;
    const QString ipProgram = request.ipProgram.isEmpty() ? FindIpProgram() : request.ipProgram;
    // Declared before any move, so its destructor removes the address on whatever path leaves this
    // function.
    TemporaryAddress temporary(ipProgram, adapter.name);

    // Every address of 127/8 is this machine's own, so loopback is never moved into.
    if (ip[0] == 127 || AnyInterfaceIn24(network)) {
        out.move = AddressMove::NotNeeded;
    } else if (!request.mayMoveAddress) {
        out.move = AddressMove::Disabled;
        out.detail = QStringLiteral("the PC is not in the network %1 and may not be moved there")
                         .arg(prefix);
    } else if (adapter.name.isEmpty() || adapter.index == 0) {
        out.move = AddressMove::NoWiredAdapter;
        out.message = labels.Text(Lan::LanCheckscrstr, 12);
        out.detail = request.interfaceName.isEmpty()
                         ? QStringLiteral("no wired network interface with an IPv4 address is up")
                         : QStringLiteral("there is no interface %1").arg(request.interfaceName);
    } else if (ipProgram.isEmpty()) {
        out.move = AddressMove::Failed;
        out.detail = QStringLiteral("the ip program was not found");
    } else {
        out.move = AddressMove::NoFreeAddress;
        // Candidates run from .2 to .254 in order. An address that a local interface holds, or
        // that a host claims over ARP, is passed over. An ARP probe that cannot run counts as
        // free, and `ip` then decides.
        for (int n = 2; n <= 254; ++n) {
            if (Cancelled(request.cancelled))
                break;
            const std::uint32_t candidate = network | std::uint32_t(n);
            if (HeldLocally(candidate) ||
                ArpProbe(adapter.name, candidate, request.arpWaitMs) == ArpAnswer::Owned)
                continue;
            const QString cidr = IpText(candidate) + QStringLiteral("/24");
            // Taken falls through to the next candidate. Added, NotPermitted and Failed end the
            // search for an address.
            const TemporaryAddress::AddResult r = temporary.Add(cidr);
            if (r == TemporaryAddress::AddResult::Added) {
                out.move = AddressMove::Moved;
                out.temporaryAddress = cidr;
                break;
            }
            if (r == TemporaryAddress::AddResult::NotPermitted) {
                out.move = AddressMove::NotPermitted;
                out.detail = QStringLiteral("changing the address of %1 is not permitted (%2)")
                                 .arg(adapter.name, temporary.LastError());
                break;
            }
            if (r == TemporaryAddress::AddResult::Failed) {
                out.move = AddressMove::Failed;
                out.detail = temporary.LastError();
                break;
            }
        }
        if (out.move == AddressMove::NoFreeAddress)
            out.detail = QStringLiteral("every address %1 2 .. 254 is taken").arg(prefix);
    }
    // A failed move still searches, with the PC's addresses as they are. These three outcomes
    // share one label text; NoWiredAdapter has set its own above.
    if (out.move == AddressMove::NoFreeAddress || out.move == AddressMove::NotPermitted ||
        out.move == AddressMove::Failed)
        out.message = labels.Text(Lan::LanCheckscrstr, 14);

    {
        // Each probe is a link of its own with short waits. A 0 from the switch-on means an
        // answer.
        const auto probe = [&](const QString& address) {
            UdpTarget t;
            t.localPort = request.localPort;
            t.ip = address;
            UdpLink link(t, kScanWaitMs, kScanWaitMs);
            if (link.Power(ctx, true) == 0) {
                out.found.append(address);
                if (request.found)
                    request.found(address);
            }
        };
        // Cleared so that only a bind failure during this search sets bindFailed.
        ctx.LastFailure = {};
        if (request.range && request.probesAtOnce) {
            QStringList hits;
            // Its return value is not checked here. A bind failure shows up through
            // ctx.LastFailure below.
            ProbeRangeAtOnce(ctx, request.localPort, prefix, &hits, request.cancelled, kScanWaitMs);
            for (const QString& address : hits) {
                out.found.append(address);
                if (request.found)
                    request.found(address);
            }
        } else if (request.range) {
            // Stops after a bind failure, since every further probe would use the same local port.
            for (int n = 1; n <= 255 && !Cancelled(request.cancelled) && !ctx.Cancelled() &&
                            ctx.LastFailure.kind != FailureKind::Bind;
                 ++n)
                probe(prefix + QString::number(n));
        } else if (!Cancelled(request.cancelled)) {
            // Written from the parsed numbers: a text the sockets interface
            // could not read would otherwise go to the limited broadcast.
            probe(prefix + QString::number(ip[3]));
        }
        // The bind text replaces any move message.
        if (ctx.LastFailure.kind == FailureKind::Bind) {
            out.bindFailed = true;
            out.message = DescribeFailure(ctx.LastFailure, request.language);
        }
    }

    // Removed here so that a failure can be reported in `detail`, replacing any earlier detail.
    // With nothing held this returns true at once.
    if (!temporary.Remove())
        out.detail = QStringLiteral("the temporary address %1 could not be removed from %2: %3")
                         .arg(temporary.Held(), adapter.name, temporary.LastError());
    return out;
}

bool TakeDiscoveryResult(TScrSendParam& send, const QString& line, bool network) {
    if (network) {
        IpBytes ip{};
        // Needs exactly three dots and a successful ParseIp. The line is then stored as it stands.
        if (line.count(QLatin1Char('.')) != 3 || ParseIp(line, ip) != 0)
            return false;
        send.ScrIP = line;
        return true;
    }
    const QString port = DigitsAfterColon(line, 1);
    const QString baud = DigitsAfterColon(line, 2);
    const QString address = DigitsAfterColon(line, 3);
    // Example: "Comm:2  BPS:9600  Address:5" sets port 2, 9600 baud and address 5.
    // "Comm:/dev/ttyUSB0  BPS:9600  Address:5" sets the baud and address and keeps the port.
    if (!line.startsWith(QLatin1String("Comm:")) || baud.isEmpty() || address.isEmpty())
        return false;
    // Nothing is changed unless the whole line fits; only then is ScrSendMode set to 0.
    send.ScrSendMode = 0;
    if (!port.isEmpty())
        send.ScrComPort = port.toInt();
    send.ScrBps = baud.toInt();
    send.ScrAddress = address.toInt();
    return true;
}

} // namespace quorlin
