#pragma once

#include "commcontext.h"
#include "gencomm.h"
#include "model/scrparamunit.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace quorlin {

struct PictureData;

// The serial controller protocol. Every command with a SerialTarget opens the
// device itself ("n", 8, 1 at the target's baud rate) and closes it on every
// path. Results: 0 (26 for ComReadParams) or a negative code saying where the
// exchange failed. Codes:
//   -1  port not opened; wake-up not answered (ComReadParams); header failed
//       (ComWriteParams, ComSendList, ComSendClockRecord); bad IP text
//       (ComSetNetwork)
//   -2  wake-up or header failed (time, brightness, power, schedule,
//       network); wrong answer to the frame (ComWriteParams, ComSetNetwork,
//       ComSendClockRecord); wrong reply (ComReadParams); list descriptor
//   -3  the line failed during the exchange (ComSetNetwork, ComWriteParams,
//       ComSendList, ComSendClockRecord), or list blocks that do not match
//       their counts
//   -4  wrong answer to the frame (time, brightness, power, schedule); the
//       line failed during a picture transfer
//   -102 - 100 i   list data frame i + 1 not acknowledged
//   -1001 - n      wake-up or header failed for picture number n
//   -2001          picture or clock descriptor not acknowledged
//   -3000 - i      picture chunk i + 1 not acknowledged
//   kUsbWriteFailed  a write to a USB export file failed
// "The line failed" means a write error or a device that went away; a
// controller that stays silent or answers wrongly gets the answer codes.
inline constexpr int kUsbWriteFailed = -9000;

using IpBytes = std::array<std::uint8_t, 4>;

// XOR of bytes[first..last] (indexes outside the array are skipped).
int XorSum(const QByteArray& bytes, int first, int last);
// 2304000 / baud - 1 for the rates the controller knows, else `fallback`.
int BaudCode(int baud, int fallback);
// Dotted address into four bytes: 0, or -1 when a part is empty or holds a
// character other than 0-9. Parts after the last dot count only after the
// third dot; bytes no part fills are 0. The lenient form takes an empty
// part as 0.
int ParseIp(const QString& text, IpBytes& out);
int ParseIpLenient(const QString& text, IpBytes& out);

// The three writes of the line.
QByteArray WakeUpFrame(int address);
QByteArray CommandHeader(int address, int command, int count);
QByteArray DataFrame(int number, const QByteArray& data);

// Frame data of the single-frame commands (12 bytes each, network 22).
QByteArray TimeData(const QDateTime& at);
QByteArray BrightnessData(int level);
QByteArray PowerData(bool on);
QByteArray ScheduleData(int onHour, int onMinute, int offHour, int offMinute, int rule);
QByteArray NetworkData(int newAddress, int newBaud, const IpBytes& ip);

// Descriptor frames (frame 0, check byte included).
QByteArray ListDescriptor(int c0, int c1, int c2);
QByteArray PictureDescriptor(int pictureTotal, int pictureNumber, int width, int height,
                             int chunks);
QByteArray ClockDescriptor(int pictureTotal, int clockPictureNumber, int clockCount);

// The 18-byte parameter block of a screen's card parameters, and back. The
// decoder gives list positions as the card editor stores them: an unknown
// code takes the editor's fallback, a position beyond the list gives -1.
// nullopt when fewer than 18 bytes are given.
QByteArray BuildParamBlock(const TScrCardParam& card);
std::optional<TScrCardParam> DecodeParamBlock(const QByteArray& block);

// Clock records. `count` is the number of clock fields of that class in the
// item, `pictureNumber` that of the item's first frame, `formatText` the
// controller's format text in the code page it is stored in.
QByteArray EncodeClockRecord(const TClockFieldPage& field, int count, int pictureNumber,
                             const QByteArray& formatText);
QByteArray EncodeAnalogClockRecord(const TClockFieldPage& field, int count, int pictureNumber);

// Wake-up and command header on an open port: 0, -1 wake-up not answered,
// -2 header not echoed or the line failed.
int SendWakeAndHeader(CommContext& ctx, ComPort& port, int address, int command, int count);

// Local time now plus `adjustSeconds`. In USB-file mode it goes to the list
// file instead of the line.
int ComSetTime(CommContext& ctx, const SerialTarget& t, int adjustSeconds);
int ComSetBrightness(CommContext& ctx, const SerialTarget& t, int level);
int ComScreenPower(CommContext& ctx, const SerialTarget& t, bool on);
// `rule` 0 every day, 1 not at weekends.
int ComSetSchedule(CommContext& ctx, const SerialTarget& t, int onHour, int onMinute, int offHour,
                   int offMinute, int rule);
int ComSetNetwork(CommContext& ctx, const SerialTarget& t, int newAddress, int newBaud,
                  const QString& newIp);
int ComWriteParams(CommContext& ctx, const SerialTarget& t, const QByteArray& block);
// 26 with the whole reply in `reply` (the block is reply bytes 7..24).
int ComReadParams(CommContext& ctx, const SerialTarget& t, QByteArray& reply);

// The programme list: c0 + c1 + c2 blocks, one data frame each.
int ComSendList(CommContext& ctx, const SerialTarget& t, int c0, int c1, int c2,
                const QList<QByteArray>& blocks);

// One clock record as frame `frameNumber`, on the target's port opened for
// this one record; frame 1 is preceded by the wake-up, header and descriptor.
int ComSendClockRecord(CommContext& ctx, const SerialTarget& t, int pictureTotal,
                       int clockPictureNumber, int clockCount, int frameNumber,
                       const QByteArray& record);

// Converts `bitmap` (selector 2 row planes, 3 and 4 grey planes) and sends
// it in 512-byte chunks.
int ComSendPicture(CommContext& ctx, const SerialTarget& t, const QImage& bitmap, int width,
                   int height, int planes, int selector, int pictureNumber, int pictureTotal);
// The same with the picture converted already.
int ComSendPreparedPicture(CommContext& ctx, const SerialTarget& t, const PictureData& picture,
                           int width, int height, int pictureNumber, int pictureTotal);

} // namespace quorlin
