#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

namespace quorlin {

struct CommContext;
struct PictureData;
struct UdpTarget;

// Network controller commands. Each opens its own socket on target.localPort,
// exchanges its datagrams with the controller at target.ip and closes the
// socket on every path. Answers are checked by their length only.
//
// Common codes: -1 the socket could not be opened; -2 the datagram could not
// be sent; -3 no answer within target.waitMs (ctx.UdpWaitTime without it);
// -4 an answer of the wrong length.

// Largest list block one data datagram carries (4097 bytes less the 4-byte
// frame number and length).
inline constexpr int kUdpMaxListBlock = 4093;
// UdpSendList: a block is longer than kUdpMaxListBlock; nothing was sent.
inline constexpr int kUdpListBlockTooLong = -9001;
// UdpSendList: fewer block lengths than data frames, a negative length, or
// lengths that add up to more bytes than given; nothing was sent.
inline constexpr int kUdpListBlocksInconsistent = -9002;
// UdpSendPicture: the bitmap could not be converted; nothing was sent.
inline constexpr int kUdpPictureNotConverted = -9003;

// The local clock from ctx.Now() plus the adjustment.
int UdpSetTime(CommContext& ctx, const UdpTarget& target, int adjustSeconds);
int UdpSetBrightness(CommContext& ctx, const UdpTarget& target, int level);
// on: 1 switches the screen on, 0 off.
int UdpScreenPower(CommContext& ctx, const UdpTarget& target, int on);
// The 19-byte switch datagram UdpScreenPower sends (on = 1 switches on).
QByteArray UdpPowerDatagram(int on);
// rule 0: the same every day; 1: not at weekends.
int UdpSetSchedule(CommContext& ctx, const UdpTarget& target, int onHour, int onMinute, int offHour,
                   int offMinute, int rule);
// -1 also when newIp does not parse (nothing is sent then).
int UdpSetNetwork(CommContext& ctx, const UdpTarget& target, int newPort, const QString& newIp);
// 18 with the parameter block in *block, or a negative code.
int UdpReadParams(CommContext& ctx, const UdpTarget& target, QByteArray* block);
int UdpWriteParams(CommContext& ctx, const UdpTarget& target, int destPort,
                   const QByteArray& bytes);

// The programme list: c0 + c1 + c2 data datagrams, block i taking the next
// blockLengths[i] bytes. A failed send of the command datagram gives the code
// of UdpSend; data datagram i + 1: -102 - 100 i not sent, -103 - 100 i no
// answer, -104 - 100 i wrong answer. See also kUdpListBlockTooLong and
// kUdpListBlocksInconsistent.
int UdpSendList(CommContext& ctx, const UdpTarget& target, int c0, int c1, int c2,
                const QList<int>& blockLengths, const QByteArray& bytes);

// A digital clock record that ends with its 8 reference-time bytes, with its
// length field (bytes 8..9) raised by 8 to count them; any other record as
// given. Applying it twice changes nothing more.
QByteArray UdpAdjustClockRecord(const QByteArray& record);

// One clock record (frame numbers 1, 2, ... across an item's clock fields);
// only frame 1 is preceded by the command datagram. The record is taken as
// the serial line carries it and passed through UdpAdjustClockRecord.
// Record datagram: -1001 not sent, -2001 no answer, -3001 wrong answer.
int UdpSendClockRecord(CommContext& ctx, const UdpTarget& target, int destPort,
                       const QByteArray& record, int frameNumber, int clockCount, int pictureTotal,
                       int clockPictureNumber);

// One picture in 512-byte chunks, converted with ctx.ColorSetValue as the
// threshold. Chunk i + 1: -1001 - i not sent, -2001 - i no answer, -3001 - i
// wrong answer; the remaining chunks are not sent after a failure.
int UdpSendPicture(CommContext& ctx, const UdpTarget& target, int pictureNumber, int pictureTotal,
                   const QImage& bitmap, int width, int height, int planes, int selector);
// The same with the picture converted already (kUdpPictureNotConverted for
// an empty buffer).
int UdpSendPreparedPicture(CommContext& ctx, const UdpTarget& target, int pictureNumber,
                           int pictureTotal, const PictureData& data, int width, int height);

} // namespace quorlin
