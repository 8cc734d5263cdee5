/*
 * Builds the byte frames of the controller's serial protocol and sends them, either over a serial
 * line or into USB export files. On the line each frame is acknowledged; in the files nothing is
 * answered. Each command runs the same sequence: a wake-up frame, a command header echoed back,
 * then numbered data frames each acknowledged with their XOR check byte. LineOrFile hides whether
 * the bytes go to the line or to a file, and WakeAndHeader and SingleFrame build the shared steps
 * on top of it. Results are negative codes chosen per command and step, and failures are also
 * recorded in the context's LastFailure.
 */
#include "comsenddata.h"

#include "picturedata.h"
#include "protocolconstants.h"

#include <algorithm>
#include <cmath>

namespace quorlin {

namespace {

// A wake-up answer counts when it starts with this byte; any answer of exactly one byte also
// counts (see WakeAnswered).
constexpr std::uint8_t kWakeAnswer = 0xA5;
// The 16-bit number and 16-bit length that precede the data. The XOR check byte after the data is
// the +1 in DataFrame's reserve.
constexpr int kFrameHeadSize = 4;
// The frame's length field is 16 bits, so larger blocks are refused before anything is sent.
constexpr qsizetype kMaxFrameData = 0xFFFF;

// Keeps only the low byte, so negative or large values wrap instead of failing.
void Put8(QByteArray& b, int v) {
    b.append(static_cast<char>(v & 0xFF));
}

// Big-endian: 0x1234 is written as 12 34.
void Put16(QByteArray& b, int v) {
    Put8(b, v >> 8);
    Put8(b, v);
}

// Packs two decimal digits as BCD after reducing the value to 0..99. For example, 59 gives 0x59,
// 2024 gives 0x24, and -1 gives 99, then 0x99.
int Bcd(int v) {
    v = ((v % 100) + 100) % 100;
    return (v / 10) * 16 + v % 10;
}

std::uint8_t At(const QByteArray& b, qsizetype i) {
    return static_cast<std::uint8_t>(b.at(i));
}

// Returns -1 for a non-digit, or for an empty part in strict mode. Text with fewer than three dots
// returns 0 with the parts read so far and zeros after them. Lenient mode reads "1..3.4" as
// 1.0.3.4.
int ParseIpImpl(const QString& text, IpBytes& out, bool lenient) {
    out = {0, 0, 0, 0};
    qsizetype start = 0;
    for (int part = 0; part < 4; ++part) {
        qsizetype end;
        if (part < 3) {
            end = text.indexOf(QLatin1Char('.'), start);
            if (end < 0)
                return 0;
        } else {
            end = text.size();
        }
        if (end == start && !lenient)
            return -1;
        int value = 0;
        for (qsizetype i = start; i < end; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                return -1;
            // Only the low 8 bits are kept, so no digit count can overflow.
            value = (value * 10 + (c - u'0')) & 0xFF;
        }
        out[static_cast<size_t>(part)] = static_cast<std::uint8_t>(value);
        // Skips the dot. After the last part this points past the end, but the loop ends there.
        start = end + 1;
    }
    return 0;
}

// Scan-mode and rows-per-field codes, by list position.
constexpr std::array<int, 6> kScanCodes{0x00, 0x01, 0x03, 0x07, 0x0F, 0x1F};
constexpr std::array<int, 5> kRowFCodes{0x01, 0x02, 0x04, 0x08, 0x10};
constexpr std::array<int, 4> kColumnOrderCodes{0x00, 0xF0, 0xA0, 0x50};
constexpr std::array<int, 3> kModelCodes{0x87, 0xC0, 0xC1};

// An index outside the table gives 0, so an unknown list position is sent as code 0.
template <size_t N> int CodeOf(const std::array<int, N>& table, int index) {
    return index >= 0 && static_cast<size_t>(index) < N ? table[static_cast<size_t>(index)] : 0;
}

// Later positions win when a code repeats; `fallback` when it is missing.
template <size_t N> int IndexOf(const std::array<int, N>& table, int code, int fallback) {
    // A code found in the table gives its position; a code not in the table gives the fallback.
    int found = fallback;
    for (size_t i = 0; i < N; ++i) {
        if (table[i] == code)
            found = static_cast<int>(i);
    }
    return found;
}

// A list position the editor's list does not have is stored as -1.
int InList(int index, int listSize) {
    // For example, InList(4, 5) gives 4 and InList(5, 5) gives -1.
    return index >= 0 && index < listSize ? index : -1;
}

// The calendar time a PointDateTime (days since 1899-12-30) stands for, to
// the second. Before the epoch the fraction still counts forward from midnight.
QDateTime FromDays(double days) {
    // NaN or infinity is read as day 0 itself.
    if (!std::isfinite(days))
        days = 0;
    const double clamped = std::clamp(days, -693593.0, 2958465.0);
    // Rounded to the whole second. For example, 1.5 days gives 129600 s, which is 1899-12-31
    // 12:00:00.
    const long long total = std::llround(clamped * 86400.0);
    // For -1.25 days, total is -108000: total / 86400 truncates to -1, giving 1899-12-29, and secs
    // becomes 21600, so the time is 06:00.
    long long secs = total % 86400;
    if (secs < 0)
        secs = -secs;
    const QDate date = QDate(1899, 12, 30).addDays(total / 86400);
    return QDateTime(date, QTime(0, 0).addSecs(static_cast<int>(secs)));
}

// ---------------------------------------------------------------------------
// The line or, in USB-file mode, the target file: writes go to one of them,
// and answers are read only from the line.

enum class Ack { Ok, Wrong, LineFailed, UsbFailed, Cancelled };

// The result code of one acknowledged write: 0, the command's code for a
// wrong answer or for a failed line, or the USB write failure.
int AckCode(Ack a, int wrongAnswer, int lineFailed) {
    switch (a) {
    case Ack::Ok:
        return 0;
    case Ack::Wrong:
        return wrongAnswer;
    case Ack::LineFailed:
        return lineFailed;
    case Ack::UsbFailed:
        return kUsbWriteFailed;
    case Ack::Cancelled:
        return kResultCancelled;
    }
    // Reached only with a value outside the enum, which is treated as a line failure.
    return lineFailed;
}

// Built once per command. It holds the context for cancel checks and failure records, the open
// port or the USB files, the reply wait, and the number of the frame last written, so each failure
// names its frame.
class LineOrFile {
public:
    // `waitMs`: the target's reply wait; without it the context's.
    LineOrFile(CommContext& ctx, ComPort* port, std::optional<int> waitMs = std::nullopt)
        : ctx_(ctx), port_(port), waitMs_(waitMs) {}
    // The export file `file` of the target's files.
    LineOrFile(CommContext& ctx, UsbFileState& files, UsbFileState::Target file)
        : ctx_(ctx), files_(&files) {
        // The export file is selected when the link is built, so every write of this link goes
        // into that file.
        files.SetTarget(file);
    }

    bool Usb() const { return files_ != nullptr; }

    Ack Write(const QByteArray& bytes) {
        // Cancel is checked before every write, so a cancelled job stops between frames; bytes
        // already written stay on the controller or in the file.
        if (ctx_.Cancelled()) {
            ctx_.Fail({FailureKind::Cancelled});
            return Ack::Cancelled;
        }
        if (Usb()) {
            if (files_->Write(bytes))
                return Ack::Ok;
            ctx_.Fail({FailureKind::UsbWrite});
            return Ack::UsbFailed;
        }
        if (ComWrite(*port_, bytes))
            return Ack::Ok;
        ctx_.Fail({FailureKind::PortVanished, port_->Device(), 0, 0, 0, frame_});
        return Ack::LineFailed;
    }

    QByteArray Read() {
        QByteArray reply;
        // An explicit target wait is used instead of the context's wait time.
        if (waitMs_)
            ComRead(*port_, reply, *waitMs_);
        else
            ComRead(ctx_, *port_, reply);
        return reply;
    }

    void Drain() {
        // Does nothing in USB mode, where no answers are read.
        if (!Usb())
            ComDrain(*port_);
    }

    // Always false in USB mode, where there is no port.
    bool LineFailed() const { return port_ && port_->Failed(); }

    // Records why an answer was not the one expected. `waitedMs`: the wait
    // of a read that does not take the reply wait time (ComReadLong).
    void Unanswered(const QByteArray& answer, int expected,
                    std::optional<int> waitedMs = std::nullopt) {
        // A failed line is recorded ahead of any answer content. An empty answer is a timeout,
        // recorded with the wait that applied: the given waitedMs, else the target wait raised to
        // kComMinimumWaitTime, else ComWaitTime. A right-length answer with the wrong content is
        // WrongAnswer.
        if (LineFailed())
            ctx_.Fail({FailureKind::PortVanished, port_->Device(), 0, 0, 0, frame_});
        else if (answer.isEmpty())
            ctx_.Fail({FailureKind::NoAnswer, port_->Device(),
                       waitedMs  ? *waitedMs
                       : waitMs_ ? std::max(*waitMs_, kComMinimumWaitTime)
                                 : ctx_.ComWaitTime,
                       0, expected, frame_});
        else if (answer.size() != expected)
            ctx_.Fail({FailureKind::AnswerLength, port_->Device(), 0, int(answer.size()), expected,
                       frame_});
        else
            ctx_.Fail({FailureKind::WrongAnswer, port_->Device(), 0, int(answer.size()), expected,
                       frame_});
    }

    // Writes a data frame and waits for its one-byte acknowledgement, the
    // frame's check byte. A wrong answer from a line that also failed counts
    // as the failure.
    Ack Frame(const QByteArray& frame) {
        // The frame number is read big-endian from the frame's first two bytes for failure
        // records; DataFrame(3, ...) starts 00 03, so it gives 3.
        frame_ = frame.size() >= 2 ? (At(frame, 0) << 8 | At(frame, 1)) : -1;
        const Ack w = Write(frame);
        // In USB mode no acknowledgement is read, so a successful write counts as Ok.
        if (w != Ack::Ok || Usb())
            return w;
        const QByteArray answer = Read();
        // The acknowledgement must be exactly one byte equal to the frame's last byte, its XOR
        // check.
        if (answer.size() == 1 && answer.at(0) == frame.back())
            return Ack::Ok;
        Unanswered(answer, 1);
        return LineFailed() ? Ack::LineFailed : Ack::Wrong;
    }

    void SetFrame(int frame) { frame_ = frame; }

private:
    CommContext& ctx_;
    ComPort* port_ = nullptr;
    UsbFileState* files_ = nullptr;
    std::optional<int> waitMs_;
    int frame_ = 0;
};

bool WakeAnswered(const QByteArray& answer) {
    // Either any answer of exactly one byte, or a longer answer that starts with kWakeAnswer.
    return answer.size() == 1 || (!answer.isEmpty() && At(answer, 0) == kWakeAnswer);
}

// 0, -1 wake-up not answered, -2 header not echoed or line failed, or
// kUsbWriteFailed.
int WakeAndHeader(LineOrFile& link, int address, int command, int count) {
    const QByteArray header = CommandHeader(address, command, count);
    // In USB mode the wake-up and header are written without waiting for any answer.
    if (link.Usb()) {
        if (link.Write(WakeUpFrame(address)) != Ack::Ok || link.Write(header) != Ack::Ok)
            return kUsbWriteFailed;
        return 0;
    }
    // Clears the line and resets the frame number to 0, so failures here are recorded against the
    // command rather than a data frame.
    link.Drain();
    link.SetFrame(0);
    if (const Ack w = link.Write(WakeUpFrame(address)); w != Ack::Ok)
        return w == Ack::Cancelled ? kResultCancelled : -2;
    if (const QByteArray wake = link.Read(); !WakeAnswered(wake)) {
        link.Unanswered(wake, 1);
        return link.LineFailed() ? -2 : -1;
    }
    if (const Ack w = link.Write(header); w != Ack::Ok)
        return w == Ack::Cancelled ? kResultCancelled : -2;
    // The controller echoes the header's last three bytes: the command and the 16-bit count.
    if (const QByteArray echo = link.Read(); echo != header.right(3)) {
        link.Unanswered(echo, 3);
        return -2;
    }
    return 0;
}

// Opens the target's device; a failure is recorded. Starts a new operation,
// so an older failure is forgotten.
ComPort OpenTarget(CommContext& ctx, const SerialTarget& t) {
    ctx.LastFailure = {};
    // Opened with no parity, 8 data bits and 1 stop bit at the target's speed; SettingsFile is
    // used to map port numbers to devices.
    ComPort port = OpenComPortByName(t.device, ctx.SettingsFile, t.baud, 'n', 8, 1);
    if (!port)
        ctx.Fail({FailureKind::PortOpen, t.device});
    return port;
}

// Result codes of one single-frame command.
struct FrameCodes {
    // The result returned when the wake-up or header step fails; wrongAnswer and lineFailed are
    // the results for the single data frame.
    int header;
    int wrongAnswer;
    int lineFailed;
    // When set, unread input is cleared between the echoed header and the data frame.
    bool drainAfterHeader;
};

constexpr FrameCodes kControlCodes{-2, -4, -4, true};
constexpr FrameCodes kSettingCodes{-2, -2, -3, false};
constexpr FrameCodes kParamWriteCodes{-1, -2, -3, false};

int SingleFrame(LineOrFile& link, int address, int command, const QByteArray& data,
                const FrameCodes& codes) {
    // The header announces one frame, which goes out as data frame 1.
    const int r = WakeAndHeader(link, address, command, 1);
    if (r == kUsbWriteFailed)
        return r;
    // Every non-USB wake-up or header failure, a cancellation included, becomes codes.header here.
    if (r != 0)
        return codes.header;
    if (codes.drainAfterHeader)
        link.Drain();
    return AckCode(link.Frame(DataFrame(1, data)), codes.wrongAnswer, codes.lineFailed);
}

int SingleFrameOnLine(CommContext& ctx, const SerialTarget& t, int command, const QByteArray& data,
                      const FrameCodes& codes) {
    ComPort port = OpenTarget(ctx, t);
    if (!port)
        return -1;
    LineOrFile link(ctx, &port, t.waitMs);
    return SingleFrame(link, t.address, command, data, codes);
}

int ClockRecord(LineOrFile& link, int address, int pictureTotal, int clockPictureNumber,
                int clockCount, int frameNumber, const QByteArray& record) {
    // Frame 1 opens the sequence: wake-up, a header announcing clockCount frames, and the clock
    // descriptor as frame 0. Any other frame number sends only its data frame, with no wake-up or
    // header of its own.
    if (frameNumber == 1) {
        const int r = WakeAndHeader(link, address, CmdPicture, clockCount);
        if (r != 0)
            return r == kUsbWriteFailed ? r : -1;
        if (const int code =
                AckCode(link.Frame(ClockDescriptor(pictureTotal, clockPictureNumber, clockCount)),
                        -2001, -3);
            code != 0)
            return code;
    }
    return AckCode(link.Frame(DataFrame(frameNumber, record)), -2, -3);
}

} // namespace

// ---------------------------------------------------------------------------

int XorSum(const QByteArray& bytes, int first, int last) {
    // XORs the bytes from first to last inclusive, within the array. A first below 0 starts at 0,
    // a last beyond the end stops at the end, and an empty range gives 0.
    int x = 0;
    for (qsizetype i = std::max(0, first); i <= last && i < bytes.size(); ++i)
        x ^= At(bytes, i);
    return x;
}

int BaudCode(int baud, int fallback) {
    switch (baud) {
    case 9600:
    case 14400:
    case 19200:
    case 28800:
    case 38400:
    case 57600:
    case 76800:
    case 115200:
    case 230400:
        // 38400 gives 59, 115200 gives 19 and 9600 gives 239. Any rate not listed returns the
        // fallback.
        return 2304000 / baud - 1;
    default:
        return fallback;
    }
}

int ParseIp(const QString& text, IpBytes& out) {
    // Strict mode: an empty part, as in "1..3.4", gives -1; ParseIpLenient reads it as 0.
    return ParseIpImpl(text, out, false);
}

int ParseIpLenient(const QString& text, IpBytes& out) {
    return ParseIpImpl(text, out, true);
}

// AA 55 | address (16)
QByteArray WakeUpFrame(int address) {
    QByteArray b;
    Put8(b, 0xAA);
    Put8(b, 0x55);
    Put16(b, address);
    return b;
}

// 04 00 | address (16) | command | count (16)
QByteArray CommandHeader(int address, int command, int count) {
    QByteArray b;
    Put8(b, 0x04);
    Put8(b, 0x00);
    Put16(b, address);
    Put8(b, command);
    Put16(b, count);
    return b;
}

// number (16) | length N (16) | N data bytes | XOR of everything before
QByteArray DataFrame(int number, const QByteArray& data) {
    QByteArray b;
    b.reserve(data.size() + kFrameHeadSize + 1);
    Put16(b, number);
    Put16(b, static_cast<int>(data.size()));
    b.append(data);
    // The check byte covers number, length and data. Frame 1 holding the single byte 05 is 00 01
    // 00 01 05, and its check byte is 00^01^00^01^05 = 05.
    Put8(b, XorSum(b, 0, static_cast<int>(b.size()) - 1));
    return b;
}

// 00 | 00 00 00 00 | second minute hour day month year (BCD) | weekday (0 = Monday)
QByteArray TimeData(const QDateTime& at) {
    const QDate d = at.date();
    const QTime t = at.time();
    // Five zero bytes come before the seven BCD and weekday bytes, which makes twelve data bytes,
    // as the brightness, power and schedule data have.
    QByteArray b(5, '\0');
    Put8(b, Bcd(t.second()));
    Put8(b, Bcd(t.minute()));
    Put8(b, Bcd(t.hour()));
    Put8(b, Bcd(d.day()));
    Put8(b, Bcd(d.month()));
    Put8(b, Bcd(d.year() % 100));
    // Qt gives 1 for Monday, so Monday becomes 0 and Sunday 6.
    Put8(b, d.dayOfWeek() - 1);
    return b;
}

// level | 11 zeros
QByteArray BrightnessData(int level) {
    QByteArray b;
    Put8(b, level);
    b.append(11, '\0');
    return b;
}

// 40 on / 00 off | 11 zeros
QByteArray PowerData(bool on) {
    QByteArray b;
    Put8(b, on ? 0x40 : 0x00);
    b.append(11, '\0');
    return b;
}

// rule (80 every day, C0 not at weekends) | on h m | off h m (BCD) | 7 zeros
QByteArray ScheduleData(int onHour, int onMinute, int offHour, int offMinute, int rule) {
    QByteArray b;
    // Rule 0 gives 0x80 and rule 1 gives 0xC0.
    Put8(b, rule * 64 + 128);
    Put8(b, Bcd(onHour));
    Put8(b, Bcd(onMinute));
    Put8(b, Bcd(offHour));
    Put8(b, Bcd(offMinute));
    b.append(7, '\0');
    return b;
}

// write guard (4) | 11 zeros | new address (16) | baud code | IP (4)
QByteArray NetworkData(int newAddress, int newBaud, const IpBytes& ip) {
    QByteArray b;
    for (const std::uint8_t g : kWriteGuard)
        Put8(b, g);
    b.append(11, '\0');
    Put16(b, newAddress);
    // A speed with no code falls back to 59, the code for 38400.
    Put8(b, BaudCode(newBaud, 59));
    for (const std::uint8_t x : ip)
        Put8(b, x);
    return b;
}

// frame 0: c0 c1 c2 | N (16)
QByteArray ListDescriptor(int c0, int c1, int c2) {
    QByteArray d;
    Put8(d, c0);
    Put8(d, c1);
    Put8(d, c2);
    // The count is the sum of the three, which ComSendList requires to equal the number of blocks.
    Put16(d, c0 + c1 + c2);
    return DataFrame(0, d);
}

// frame 0: 00 | total (16) | number (16) | width (16) | height (16) | chunks (16)
QByteArray PictureDescriptor(int pictureTotal, int pictureNumber, int width, int height,
                             int chunks) {
    QByteArray d;
    Put8(d, 0x00);
    Put16(d, pictureTotal);
    Put16(d, pictureNumber);
    Put16(d, width);
    Put16(d, height);
    Put16(d, chunks);
    return DataFrame(0, d);
}

// frame 0: 01 | total (16) | clock picture number (16) | 00 00 00 00 | clock count (16)
QByteArray ClockDescriptor(int pictureTotal, int clockPictureNumber, int clockCount) {
    QByteArray d;
    Put8(d, 0x01);
    Put16(d, pictureTotal);
    Put16(d, clockPictureNumber);
    d.append(4, '\0');
    Put16(d, clockCount);
    return DataFrame(0, d);
}

// 0..3 write guard          | 4 model code
// 5 colour x 64 + scan code | 6 rows-per-field code
// 7 row order x 32 + columns-per-field code | 8 direction code
// 9 (width/8 - 1) low | 10 height/8 - 1 | 11 (width/8 - 1) high
// 12 wiring mode | 13 column order code | 14 data x 8 + OE x 4 | 15..17 zero
QByteArray BuildParamBlock(const TScrCardParam& c) {
    QByteArray b;
    for (const std::uint8_t g : kWriteGuard)
        Put8(b, g);
    Put8(b, CodeOf(kModelCodes, c.ScrCardMode));
    Put8(b, c.ScrColorSign * 64 + CodeOf(kScanCodes, c.ScrScan));
    Put8(b, CodeOf(kScanCodes, c.ScrRowS));
    // Row orders above 2 skip two positions: 3 is stored as 5 and 4 as 6. DecodeParamBlock
    // subtracts the 2 again.
    const int rowOrder = c.ScrRowOrder <= 2 ? c.ScrRowOrder : c.ScrRowOrder + 2;
    Put8(b, rowOrder * 32 + CodeOf(kRowFCodes, c.ScrRow_F));
    // Directions 3 and 4 are sent as 4 and 8; every other value is sent as given.
    Put8(b, c.ScrCol_F == 3 ? 4 : c.ScrCol_F == 4 ? 8 : c.ScrCol_F);
    // The width in units of 8, minus 1, is split into a low byte at 9 and a high byte at 11. Width
    // 2560 gives 319, so the low byte is 0x3F and the high byte is 1.
    const int columns = c.ScrWidth / 8 - 1;
    Put8(b, columns);
    Put8(b, c.ScrHeight / 8 - 1);
    Put8(b, columns >> 8);
    Put8(b, c.ScrCols);
    Put8(b, CodeOf(kColumnOrderCodes, c.ScrColorOrder));
    Put8(b, c.ScrDataSign * 8 + c.ScrOESign * 4);
    b.append(3, '\0');
    return b;
}

std::optional<TScrCardParam> DecodeParamBlock(const QByteArray& block) {
    // A shorter block gives nullopt; the write guard and bytes 15 to 17 are not checked.
    if (block.size() < 18)
        return std::nullopt;
    TScrCardParam c;
    c.ScrCardMode = IndexOf(kModelCodes, At(block, 4), 0);
    c.ScrColorSign = InList(At(block, 5) >> 6, 3);
    // The colour is the top two bits of byte 5 and the scan code the low six. An unknown scan code
    // falls back to 4, and the last table position is stored as -1.
    c.ScrScan = InList(IndexOf(kScanCodes, At(block, 5) & 0x3F, 4), 5);
    c.ScrRowS = IndexOf(kScanCodes, At(block, 6), 4);
    const int rowOrder = At(block, 7) >> 5;
    c.ScrRowOrder = InList(rowOrder <= 2 ? rowOrder : rowOrder - 2, 5);
    c.ScrRow_F = IndexOf(kRowFCodes, At(block, 7) & 0x1F, 3);
    const int direction = At(block, 8);
    c.ScrCol_F = InList(direction == 4 ? 3 : direction == 8 ? 4 : direction, 2);
    // A high byte above 8 is read as 0, so the decoded width is at most (8 * 256 + 255 + 1) * 8 =
    // 18432.
    int high = At(block, 11);
    if (high > 8)
        high = 0;
    c.ScrWidth = (high * 256 + At(block, 9) + 1) * 8;
    c.ScrHeight = (At(block, 10) + 1) * 8;
    c.ScrCols = At(block, 12);
    c.ScrColorOrder = IndexOf(kColumnOrderCodes, At(block, 13), 0);
    c.ScrDataSign = (At(block, 14) >> 3) & 1;
    c.ScrOESign = (At(block, 14) >> 2) & 1;
    return c;
}

// count | left (16, multiple of 8) | top (16) | size x 4 + 8 | colour | font
// | text length + 12 (16) | picture number (16) | text
// [| reference time: second minute hour day month year (BCD) 00 00]
QByteArray EncodeClockRecord(const TClockFieldPage& f, int count, int pictureNumber,
                             const QByteArray& formatText) {
    QByteArray b;
    Put8(b, count);
    // The left edge is rounded down to a multiple of 8: 13 gives 8.
    Put16(b, f.left & ~7);
    Put16(b, f.Top);
    Put8(b, f.size * 4 + 8);
    Put8(b, f.color);
    Put8(b, f.FontID);
    // The length field counts the text plus 12, so a 5-byte text gives 17.
    Put16(b, static_cast<int>(formatText.size()) + 12);
    Put16(b, pictureNumber);
    b.append(formatText);
    // The reference time from PointDateTime is appended only to texts that contain %e or %b.
    if (formatText.contains("%e") || formatText.contains("%b")) {
        const QDateTime at = FromDays(f.PointDateTime);
        Put8(b, Bcd(at.time().second()));
        Put8(b, Bcd(at.time().minute()));
        Put8(b, Bcd(at.time().hour()));
        Put8(b, Bcd(at.date().day()));
        Put8(b, Bcd(at.date().month()));
        Put8(b, Bcd(at.date().year() % 100));
        b.append(2, '\0');
    }
    return b;
}

// count + 64 | X0 Y0 (16 each) | per hand: length (16), width + 1, colour + 1
// | picture number (16)
QByteArray EncodeAnalogClockRecord(const TClockFieldPage& f, int count, int pictureNumber) {
    QByteArray b;
    // The count is sent plus 64, which sets bit 6 for counts below 64.
    Put8(b, count + 64);
    Put16(b, f.X0);
    Put16(b, f.Y0);
    Put16(b, f.Length1);
    Put8(b, f.width1 + 1);
    Put8(b, f.color1 + 1);
    Put16(b, f.length2);
    Put8(b, f.width2 + 1);
    Put8(b, f.color2 + 1);
    Put16(b, f.length3);
    Put8(b, f.width3 + 1);
    Put8(b, f.color3 + 1);
    Put16(b, pictureNumber);
    return b;
}

int SendWakeAndHeader(CommContext& ctx, ComPort& port, int address, int command, int count) {
    // A closed port returns -2, the same code as a line failure.
    if (!port)
        return -2;
    LineOrFile link(ctx, &port);
    return WakeAndHeader(link, address, command, count);
}

int ComSetTime(CommContext& ctx, const SerialTarget& t, int adjustSeconds) {
    // The time comes from the context's Now, so it can be fixed. adjustSeconds shifts it: -3600
    // sends the time one hour earlier.
    const QByteArray data = TimeData(ctx.Now().addSecs(adjustSeconds));
    // Of the single-frame commands here, only time setting can be written into the list export
    // file; brightness, power, schedule and network always go to the line.
    if (t.files) {
        LineOrFile link(ctx, *t.files, UsbFileState::ListFile);
        return SingleFrame(link, t.address, CmdTime, data, kControlCodes);
    }
    return SingleFrameOnLine(ctx, t, CmdTime, data, kControlCodes);
}

int ComSetBrightness(CommContext& ctx, const SerialTarget& t, int level) {
    return SingleFrameOnLine(ctx, t, CmdBrightness, BrightnessData(level), kControlCodes);
}

int ComScreenPower(CommContext& ctx, const SerialTarget& t, bool on) {
    return SingleFrameOnLine(ctx, t, CmdPower, PowerData(on), kControlCodes);
}

int ComSetSchedule(CommContext& ctx, const SerialTarget& t, int onHour, int onMinute, int offHour,
                   int offMinute, int rule) {
    // Uses the same command as power; the first data byte tells them apart (0x80 or 0xC0 for
    // schedules, 0x40 or 0x00 for power).
    return SingleFrameOnLine(
        ctx, t, CmdPower, ScheduleData(onHour, onMinute, offHour, offMinute, rule), kControlCodes);
}

int ComSetNetwork(CommContext& ctx, const SerialTarget& t, int newAddress, int newBaud,
                  const QString& newIp) {
    ComPort port = OpenTarget(ctx, t);
    if (!port)
        return -1;
    // The port is opened before the IP is parsed, so an unreadable IP returns -1, the same code as
    // a port that cannot be opened.
    IpBytes ip{};
    if (ParseIp(newIp, ip) != 0)
        return -1;
    LineOrFile link(ctx, &port, t.waitMs);
    return SingleFrame(link, t.address, CmdNetwork, NetworkData(newAddress, newBaud, ip),
                       kSettingCodes);
}

int ComWriteParams(CommContext& ctx, const SerialTarget& t, const QByteArray& block) {
    // A block longer than one frame can hold returns -3 before the port is opened.
    if (block.size() > kMaxFrameData)
        return -3;
    return SingleFrameOnLine(ctx, t, CmdParams, block, kParamWriteCodes);
}

int ComReadParams(CommContext& ctx, const SerialTarget& t, QByteArray& reply) {
    reply.clear();
    ComPort port = OpenTarget(ctx, t);
    if (!port)
        return -1;
    LineOrFile link(ctx, &port, t.waitMs);
    link.Drain();
    if (link.Write(WakeUpFrame(t.address)) != Ack::Ok)
        return -2;
    const QByteArray answer = link.Read();
    if (!WakeAnswered(answer)) {
        link.Unanswered(answer, 1);
        return port.Failed() ? -2 : -1;
    }
    if (link.Write(CommandHeader(t.address, CmdParams, 0)) != Ack::Ok)
        return -2;
    QByteArray r;
    // The 26-byte reply is awaited with kComLongReplyMs rather than the reply wait, and the
    // failure record names that wait.
    ComReadLong(port, r);
    // The reply must be exactly 26 bytes starting with three zero bytes. Only then is it stored in
    // reply, and 26 is returned.
    if (r.size() != 26 || !r.startsWith(QByteArray(3, '\0'))) {
        link.Unanswered(r, 26, kComLongReplyMs);
        return -2;
    }
    reply = r;
    return 26;
}

int ComSendList(CommContext& ctx, const SerialTarget& t, int c0, int c1, int c2,
                const QList<QByteArray>& blocks) {
    const int n = c0 + c1 + c2;
    // Every count must be non-negative and their sum must equal the number of blocks; this is
    // checked before the port is opened.
    if (c0 < 0 || c1 < 0 || c2 < 0 || n != blocks.size())
        return -3;
    for (const QByteArray& block : blocks) {
        if (block.size() > kMaxFrameData)
            return -3;
    }
    ComPort port;
    if (!t.files) {
        port = OpenTarget(ctx, t);
        if (!port)
            return -1;
    }
    LineOrFile link = t.files ? LineOrFile(ctx, *t.files, UsbFileState::ListFile)
                              : LineOrFile(ctx, &port, t.waitMs);
    const int r = WakeAndHeader(link, t.address, CmdList, n);
    if (r != 0)
        return r == kUsbWriteFailed ? r : -1;
    if (const int code = AckCode(link.Frame(ListDescriptor(c0, c1, c2)), -2, -3); code != 0)
        return code;
    for (int i = 0; i < n; ++i) {
        // Each block's wrong answer has its own code: block 0 gives -102 and block 1 gives -202. A
        // line failure is -3 for every block.
        if (const int code = AckCode(link.Frame(DataFrame(i + 1, blocks[i])), -102 - 100 * i, -3);
            code != 0)
            return code;
    }
    return 0;
}

int ComSendClockRecord(CommContext& ctx, const SerialTarget& t, int pictureTotal,
                       int clockPictureNumber, int clockCount, int frameNumber,
                       const QByteArray& record) {
    ComPort port;
    if (!t.files) {
        port = OpenTarget(ctx, t);
        if (!port)
            return -1;
    }
    // The port is opened before this size check, so an oversized record opens the port and then
    // returns -3.
    if (record.size() > kMaxFrameData)
        return -3;
    LineOrFile link = t.files ? LineOrFile(ctx, *t.files, UsbFileState::ListFile)
                              : LineOrFile(ctx, &port, t.waitMs);
    return ClockRecord(link, t.address, pictureTotal, clockPictureNumber, clockCount, frameNumber,
                       record);
}

int ComSendPicture(CommContext& ctx, const SerialTarget& t, const QImage& bitmap, int width,
                   int height, int planes, int selector, int pictureNumber, int pictureTotal) {
    // Converts the bitmap using the context's colour threshold, then sends the prepared data.
    const PictureData picture =
        PreparePicture(bitmap, width, height, planes, selector, ctx.ColorSetValue);
    return ComSendPreparedPicture(ctx, t, picture, width, height, pictureNumber, pictureTotal);
}

int ComSendPreparedPicture(CommContext& ctx, const SerialTarget& t, const PictureData& picture,
                           int width, int height, int pictureNumber, int pictureTotal) {
    ComPort port;
    if (!t.files) {
        port = OpenTarget(ctx, t);
        if (!port)
            return -1;
    }
    LineOrFile link = t.files ? LineOrFile(ctx, *t.files, UsbFileState::PictureFile)
                              : LineOrFile(ctx, &port, t.waitMs);
    const int r = WakeAndHeader(link, t.address, CmdPicture, picture.chunks);
    // A wake-up or header failure names the picture: picture 3 gives -1004.
    if (r != 0)
        return r == kUsbWriteFailed ? r : -1001 - pictureNumber;
    if (const int code = AckCode(link.Frame(PictureDescriptor(pictureTotal, pictureNumber, width,
                                                              height, picture.chunks)),
                                 -2001, -4);
        code != 0)
        return code;
    for (int i = 0; i < picture.chunks; ++i) {
        // A wrong answer on chunk i gives -3000 - i, so chunk 0 gives -3000, distinct from the
        // descriptor's -2001.
        if (const int code =
                AckCode(link.Frame(DataFrame(i + 1, PictureChunk(picture, i))), -3000 - i, -4);
            code != 0)
            return code;
    }
    return 0;
}

} // namespace quorlin
