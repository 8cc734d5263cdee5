#pragma once

#include "commcontext.h"

#include "lang/labeltables.h"
#include "model/scrparamunit.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

namespace quorlin {

// Searching for controllers that answer the switch-on command. A controller
// that answers is listed, and it is switched on by the probe.

// Called with every result line as it is found.
using FoundCallback = std::function<void(const QString& line)>;
// Asked before every probe; true ends the search early (the clean-up still runs).
using CancelCheck = std::function<bool()>;

// ---------------------------------------------------------------------------
// Serial search

// A port to search: its number in the port list (0 when it was given by its
// device path) and its device.
struct SerialScanPort {
    int number = 0;
    QString device;
};

// An address edit's value: its digits, low 8 bits, 0 taken as 1.
int ScanAddressFromText(const QString& text);

// "Comm:" + port + "  BPS:" + baud + "  Address:" + address; the port is its
// number, or its device path when it has none.
QString SerialResultLine(const SerialScanPort& port, int baud, int address);

// Probes every address from `first` to `last` (none when last < first) at
// 38400 and then at 9600 baud with a 100 ms reply wait, which is set back to
// the configured one afterwards. The result lines in probing order.
QStringList ScanComPort(CommContext& ctx, const SerialScanPort& port, int first, int last,
                        const FoundCallback& found = {}, const CancelCheck& cancelled = {});

// ---------------------------------------------------------------------------
// Network search

// An IPv4 interface address in host byte order.
struct InterfaceAddress {
    std::uint32_t ip = 0;
    int prefixLength = 0;
};

// The interface the search may put into another network: the first (by
// interface index) that is up, not the loopback, not wireless (no
// `wireless` or `phy80211` entry under netRoot/<name>) and has an IPv4
// address. `name` is empty when none qualifies.
struct WiredAdapter {
    QString name;
    int index = 0;
    QList<InterfaceAddress> addresses;
};
WiredAdapter FindWiredAdapter(const QString& netRoot = QStringLiteral("/sys/class/net"));
// The named interface with its IPv4 addresses (none when it does not exist).
WiredAdapter AdapterByName(const QString& name);

// What became of the PC's address for one search.
enum class AddressMove {
    NotNeeded,      // the PC is in the searched network already
    Moved,          // a temporary address was added and removed again
    NoFreeAddress,  // every candidate was taken: searched with the PC's address as it is
    NotPermitted,   // the program may not change addresses: likewise
    NoWiredAdapter, // no interface qualified: likewise
    Failed,         // `ip` failed otherwise: likewise
    Disabled,       // the caller did not allow the move
};

struct NetworkScanRequest {
    QString text; // one address, or the first three parts "a.b.c." of a /24 range
    bool range = false;
    int localPort = 11024;
    // The move of the PC into the searched network.
    bool mayMoveAddress = true;
    QString interfaceName; // empty: FindWiredAdapter
    QString ipProgram;     // empty: "ip" from the system folders
    QString netRoot = QStringLiteral("/sys/class/net");
    // How long an ARP probe for a candidate address waits for an owner.
    int arpWaitMs = 200;
    FoundCallback found;
    CancelCheck cancelled;
    // For a range: every probe goes out first and the answers are collected
    // by sender within one reply wait. Off, the probes go one at a time,
    // each waiting for its answer (the benchmark's baseline).
    bool probesAtOnce = true;
    // Language of the texts in `message` (0 Simplified Chinese, 1 English,
    // 2 Traditional Chinese).
    int language = 0;
};

struct NetworkScanOutcome {
    int code = 0; // 0, or -1 when the text is no address (nothing was probed)
    QStringList found;
    AddressMove move = AddressMove::NotNeeded;
    QString adapter;          // the interface the move used or would have used
    QString temporaryAddress; // "a.b.c.n/24" while the search ran (Moved only)
    QString message;          // the text to show, empty when there is none
    QString detail;           // why the move did not happen, for the operator
    // The local port could not be bound (another program holds it): nothing
    // was probed, and `message` says so.
    bool bindFailed = false;
};

// Probes prefix.1 .. prefix.255 from one socket bound to `localPort`: all
// switch-on datagrams first, then one wait of `waitMs` for the answers, which are taken by sender.
// The .255 probe (the network's broadcast) is listed when some controller answered twice, once for
// its own probe and once for the broadcast. The found addresses in address order; -1 when the port
// cannot be bound.
int ProbeRangeAtOnce(CommContext& ctx, int localPort, const QString& prefix, QStringList* found,
                     const CancelCheck& cancelled = {}, int waitMs = 100);

// Parses the text leniently (empty parts are 0); a text with fewer than three
// dots, or outside 1.x.x.x .. 223.x.x.x, is refused like one that does not
// parse (code -1, nothing probed, nothing changed). When the PC has no address
// in the searched /24 network (loopback networks always count as reached), a
// temporary address prefix.n/24 (n = 2 .. 254, the first that no interface of
// this machine holds and no other host answers ARP for) is added to the wired
// interface with `ip addr add` and removed again with `ip addr del` on every
// path; the interface's own addresses are never touched. Then probes, with a
// 100 ms reply wait, prefix.1 .. prefix.255 for a range (the last is the
// network's broadcast and reaches every controller), or the one address. The
// single address is probed and listed as written from its parsed numbers.
NetworkScanOutcome ScanIpAddresses(CommContext& ctx, const LabelTables& labels,
                                   const NetworkScanRequest& request);

// An address added to an interface for the lifetime of the object; the
// destructor removes exactly that address. Add() reports what `ip` said.
class TemporaryAddress {
public:
    enum class AddResult { Added, Taken, NotPermitted, Failed };

    TemporaryAddress(QString ipProgram, QString interfaceName);
    ~TemporaryAddress();
    TemporaryAddress(const TemporaryAddress&) = delete;
    TemporaryAddress& operator=(const TemporaryAddress&) = delete;

    // `cidr` like "10.0.0.2/24"; at most one address is held at a time.
    AddResult Add(const QString& cidr);
    // Removes the held address; true when none is held afterwards.
    bool Remove();
    QString Held() const { return held_; }
    // The last message `ip` printed.
    QString LastError() const { return error_; }

private:
    QString program_, interface_, held_, error_;
};

// The full path of the `ip` program, empty when it is missing.
QString FindIpProgram();

// Takes a result line into the screen's link: an address line sets the IP, a
// serial line sets serial mode, port number, baud rate and address from the
// digits after its first, second and third ":". False when the line does not
// fit the mode.
bool TakeDiscoveryResult(TScrSendParam& send, const QString& line, bool network);

} // namespace quorlin
