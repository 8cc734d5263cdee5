#include "sendjournal.h"

#include "link.h"
#include "picturecount.h"
#include "picturedata.h"
#include "protocolconstants.h"

#include "lang/ownlabels.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorlin {
namespace {

// The file, one record a line:
//   quorlin-send-journal 2
//   link <identity>
//   numbering <T> <digest of the numbering>
//   params <the controller's parameter block in hex, or "-">
//   R <number> <digest> <time>  the controller acknowledged these bytes
//   F <number>                  a transfer of <number> began: its record is void
//   L <digest> <time> / F L     the same for the programme list
// Times are seconds since the epoch (UTC). Records are appended as the
// controller answers; a line cut short by a crash (no newline yet) is a
// record that never happened. A journal of another version is read as
// damaged: the next send is a full one.
constexpr char kMagic[] = "quorlin-send-journal 2";
constexpr int kParamBlockBytes = 18;
// A journal holds at most one record per picture number; a file far beyond
// that is not a journal.
constexpr qint64 kMaxJournalBytes = 32 * 1024 * 1024;
constexpr int kDigestHexLength = 64;

QByteArray Sha256(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

void AddInt(QCryptographicHash& h, qint64 v) {
    const QByteArray s = QByteArray::number(v) + ' ';
    h.addData(s);
}

bool ParseNumber(const QByteArray& text, int max, int* n) {
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < 1 || v > max)
        return false;
    *n = v;
    return true;
}

bool ParseDigest(const QByteArray& text, QByteArray* digest) {
    if (text.size() != kDigestHexLength || !std::all_of(text.begin(), text.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        }))
        return false;
    *digest = QByteArray::fromHex(text);
    return true;
}

bool ParseTime(const QByteArray& text, qint64* at) {
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    if (!ok || v < 0)
        return false;
    *at = v;
    return true;
}

QByteArray HeaderOf(const JournalContent& c) {
    return QByteArray(kMagic) + "\nlink " + c.identity.toUtf8() + "\nnumbering " +
           QByteArray::number(c.total) + ' ' + c.numbering.toHex() + "\nparams " +
           (c.params.isEmpty() ? QByteArray("-") : c.params.toHex()) + '\n';
}

QByteArray RecordLine(int number, const JournalRecord& r) {
    return "R " + QByteArray::number(number) + ' ' + r.digest.toHex() + ' ' +
           QByteArray::number(r.at);
}

QByteArray ListLine(const JournalRecord& r) {
    return "L " + r.digest.toHex() + ' ' + QByteArray::number(r.at);
}

qint64 NowSeconds() {
    return QDateTime::currentSecsSinceEpoch();
}

// Opens `path` without following a link at it and without waiting on a
// pipe; -1 unless it is a regular file.
int OpenRegular(const QString& path, int flags, int* error) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = errno;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *error = EINVAL;
        return -1;
    }
    return fd;
}

} // namespace

QString DefaultJournalFolder() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return base.isEmpty() ? QString() : base + QStringLiteral("/send-journals");
}

QString SerialIdentity(const QString& device, int address) {
    if (device.trimmed().isEmpty())
        return {};
    // /dev/serial/by-id/... and /dev/ttyUSB0 are one device.
    const QFileInfo info(device);
    QString path = info.canonicalFilePath();
    if (path.isEmpty())
        path = QDir::cleanPath(info.absoluteFilePath());
    return QStringLiteral("serial %1 %2").arg(path).arg(address);
}

QString NetworkIdentity(const QString& ipText) {
    // Read as the sockets read it when the datagrams go out.
    in_addr a{};
    const QByteArray ascii = ipText.toLatin1();
    if (::inet_aton(ascii.constData(), &a) == 0)
        return {};
    const quint32 host = ntohl(a.s_addr);
    // A broadcast is answered by any controller: no one controller's journal.
    if (host == 0xFFFFFFFFu || (host & 0xFFu) == 0xFFu || host == 0)
        return {};
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &a, text, sizeof text);
    return QStringLiteral("udp %1").arg(QString::fromLatin1(text));
}

QString LinkIdentity(const Link& link) {
    return link.Identity();
}

QString JournalFile(const QString& folder, const QString& identity) {
    // The identity holds device paths and addresses; its digest is a safe name.
    return QDir(folder).filePath(QString::fromLatin1(Sha256(identity.toUtf8()).toHex().left(32)) +
                                 QStringLiteral(".journal"));
}

QByteArray PictureDigest(const PictureData& data, int width, int height, int planes, int selector,
                         int number, int total) {
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(QByteArrayView("picture "));
    for (const qint64 v :
         {qint64(number), qint64(total), qint64(width), qint64(height), qint64(planes),
          qint64(selector), qint64(data.chunks), qint64(data.bytesToSend)})
        AddInt(h, v);
    h.addData(QByteArrayView(data.buffer)
                  .first(std::min<qsizetype>(data.buffer.size(), std::max(0, data.bytesToSend))));
    return h.result();
}

QByteArray ClockSetDigest(const QList<QByteArray>& records, int clockSet, int clockCount,
                          int total) {
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(QByteArrayView("clock set "));
    for (const qint64 v :
         {qint64(clockSet), qint64(clockCount), qint64(total), qint64(records.size())})
        AddInt(h, v);
    for (const QByteArray& r : records) {
        AddInt(h, r.size());
        h.addData(r);
    }
    return h.result();
}

QByteArray ListDigest(const ProgrammeList& list) {
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(QByteArrayView("list "));
    for (const qint64 v : {qint64(list.c0), qint64(list.c1), qint64(list.c2)})
        AddInt(h, v);
    for (const QByteArray& b : list.blocks) {
        AddInt(h, b.size());
        h.addData(b);
    }
    return h.result();
}

QByteArray NumberingDigest(const PictureNumbers& numbers) {
    QCryptographicHash h(QCryptographicHash::Sha256);
    AddInt(h, numbers.Total());
    for (const PictureNumbers::Picture& p : numbers.Pictures())
        for (const int v : {p.number, p.page, p.area, p.item, p.frame})
            AddInt(h, v);
    h.addData(QByteArrayView("clock sets "));
    for (const PictureNumbers::ClockSet& c : numbers.ClockSets())
        for (const int v : {c.number, c.page, c.area, c.item})
            AddInt(h, v);
    return h.result();
}

JournalRead ReadJournal(const QString& path, JournalContent* content) {
    int error = 0;
    const int fd = OpenRegular(path, O_RDONLY, &error);
    if (fd < 0)
        return error == ENOENT ? JournalRead::Missing : JournalRead::Damaged;
    QFile f;
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return JournalRead::Damaged;
    }
    if (f.size() > kMaxJournalBytes)
        return JournalRead::Damaged;
    const QByteArray all = f.read(kMaxJournalBytes + 1);
    if (all.size() > kMaxJournalBytes)
        return JournalRead::Damaged;
    QList<QByteArray> lines = all.split('\n');
    // The last piece has no newline: empty, or a record cut short.
    lines.removeLast();
    if (lines.size() < 4 || lines[0] != kMagic || !lines[1].startsWith("link ") ||
        !lines[3].startsWith("params "))
        return JournalRead::Damaged;
    JournalContent c;
    c.identity = QString::fromUtf8(lines[1].mid(5));
    const QList<QByteArray> numbering = lines[2].split(' ');
    bool ok = false;
    if (numbering.size() != 3 || numbering[0] != "numbering")
        return JournalRead::Damaged;
    c.total = numbering[1].toInt(&ok);
    if (!ok || c.total < 0 || c.total > kMaxProgrammePictures ||
        !ParseDigest(numbering[2], &c.numbering))
        return JournalRead::Damaged;
    const QByteArray params = lines[3].mid(7);
    if (params != "-") {
        c.params = QByteArray::fromHex(params);
        if (c.params.size() != kParamBlockBytes || c.params.toHex() != params)
            return JournalRead::Damaged;
    }
    for (qsizetype i = 4; i < lines.size(); ++i) {
        const QList<QByteArray> w = lines[i].split(' ');
        int n = 0;
        JournalRecord r;
        if (w.size() == 4 && w[0] == "R" && ParseNumber(w[1], c.total, &n) &&
            ParseDigest(w[2], &r.digest) && ParseTime(w[3], &r.at))
            c.pictures.insert(n, r);
        else if (w.size() == 2 && w[0] == "F" && w[1] == "L")
            c.list = {};
        else if (w.size() == 2 && w[0] == "F" && ParseNumber(w[1], c.total, &n))
            c.pictures.remove(n);
        else if (w.size() == 3 && w[0] == "L" && ParseDigest(w[1], &r.digest) &&
                 ParseTime(w[2], &r.at))
            c.list = r;
        else
            return JournalRead::Damaged;
        ++c.records;
    }
    *content = std::move(c);
    return JournalRead::Ok;
}

bool VoidJournals(const QString& folder, const QStringList& identities, QString* path,
                  QString* reason) {
    if (folder.isEmpty())
        return true;
    bool ok = true;
    for (const QString& identity : identities) {
        if (identity.isEmpty())
            continue;
        // Removing the name is enough: a send that holds the journal open
        // appends to a file no one reads again, and the next send finds none.
        const QString file = JournalFile(folder, identity);
        if (::unlink(QFile::encodeName(file).constData()) != 0 && errno != ENOENT) {
            if (ok && path && reason) {
                *path = file;
                *reason = QString::fromLocal8Bit(strerror(errno));
            }
            ok = false;
        }
    }
    return ok;
}

void JournalOutcome::Add(const JournalOutcome& o) {
    sent += o.sent;
    leftOut += o.leftOut;
    if (o.heldAt > 0 && (heldAt == 0 || o.heldAt < heldAt))
        heldAt = o.heldAt;
}

QString DescribeLeftOut(const JournalOutcome& o, int language) {
    if (o.leftOut == 0)
        return {};
    const QString when =
        o.heldAt > 0
            ? QDateTime::fromSecsSinceEpoch(o.heldAt).toString(QStringLiteral("yyyy-MM-dd HH:mm"))
            : QStringLiteral("?");
    return OwnLabel(language, "journal.leftOut").arg(o.sent).arg(o.leftOut).arg(when);
}

ScreenJournal::ScreenJournal(const JournalSettings& settings, const Link& link,
                             const PictureNumbers& numbers, const QString& screenName, int language)
    : settings_(settings), screenName_(screenName), language_(language) {
    const QString identity = LinkIdentity(link);
    if (settings.folder.isEmpty() || identity.isEmpty())
        return;
    path_ = JournalFile(settings.folder, identity);
    now_.identity = identity;
    now_.total = numbers.Total();
    now_.numbering = NumberingDigest(numbers);

    // One send at a time per controller, across processes: the lock is a
    // file beside the journal that is never removed, so that every send
    // locks the same file.
    QDir().mkpath(settings.folder);
    int error = 0;
    lockFd_ = OpenRegular(path_ + QStringLiteral(".lock"), O_RDWR | O_CREAT, &error);
    if (lockFd_ < 0) {
        Note(OwnLabel(language_, "journal.writeFailed")
                 .arg(path_ + QStringLiteral(".lock"), QString::fromLocal8Bit(strerror(error))));
        return;
    }
    int r;
    do {
        r = ::flock(lockFd_, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
        busy_ = errno == EWOULDBLOCK;
        if (!busy_)
            Note(
                OwnLabel(language_, "journal.writeFailed")
                    .arg(path_ + QStringLiteral(".lock"), QString::fromLocal8Bit(strerror(errno))));
        ::close(lockFd_);
        lockFd_ = -1;
        return;
    }
    locked_ = true;
    read_ = ReadJournal(path_, &old_);
}

void ScreenJournal::Begin(const std::optional<QByteArray>& params) {
    if (!locked_ || active_)
        return;
    active_ = true;
    now_.params = params.value_or(QByteArray());
    const int language = language_;
    QString why;
    if (read_ == JournalRead::Missing)
        why = OwnLabel(language, "journal.none");
    else if (read_ == JournalRead::Damaged || old_.identity != now_.identity)
        why = OwnLabel(language, "journal.damaged");
    else if (!params)
        why = OwnLabel(language, "journal.noParams");
    else if (old_.params != *params)
        why = OwnLabel(language, "journal.params");
    else if (old_.total != now_.total)
        why = OwnLabel(language, "journal.count").arg(old_.total).arg(now_.total);
    else if (old_.numbering != now_.numbering)
        why = OwnLabel(language, "journal.numbering");

    if (settings_.changedOnly && why.isEmpty()) {
        changedOnly_ = true;
        content_ = std::move(old_);
        // Every transfer appends; a journal sent to often is written anew
        // with one record per number.
        if (content_.records > 2 * (content_.pictures.size() + 1) + 64 && !Rewrite(content_))
            return;
    } else {
        if (settings_.changedOnly) {
            fallback_ = why;
            Note(OwnLabel(language, "journal.fullSend").arg(screenName_, why));
        }
        // A full send claims nothing until the controller answers.
        content_ = std::move(now_);
        if (!Rewrite(content_))
            return;
    }
    int error = 0;
    const int fd = OpenRegular(path_, O_WRONLY | O_APPEND, &error);
    if (fd < 0 ||
        !log_.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        Note(OwnLabel(language_, "journal.writeFailed")
                 .arg(path_, QString::fromLocal8Bit(strerror(error ? error : EIO))));
        Drop();
    }
}

ScreenJournal::~ScreenJournal() {
    log_.close();
    if (lockFd_ >= 0)
        ::close(lockFd_); // releases the lock
}

bool ScreenJournal::Holds(int number, const QByteArray& digest) {
    if (!changedOnly_)
        return false;
    const auto it = content_.pictures.constFind(number);
    if (it == content_.pictures.cend() || it->digest != digest)
        return false;
    ++outcome_.leftOut;
    if (outcome_.heldAt == 0 || (it->at > 0 && it->at < outcome_.heldAt))
        outcome_.heldAt = it->at;
    return true;
}

void ScreenJournal::Sending(int number) {
    if (active_ && content_.pictures.remove(number) > 0)
        Append("F " + QByteArray::number(number));
}

void ScreenJournal::Acknowledged(int number, const QByteArray& digest) {
    ++outcome_.sent;
    if (!active_)
        return;
    const JournalRecord r{digest, NowSeconds()};
    content_.pictures.insert(number, r);
    Append(RecordLine(number, r));
}

void ScreenJournal::SendingList() {
    if (active_ && !content_.list.digest.isEmpty()) {
        content_.list = {};
        Append("F L");
    }
}

void ScreenJournal::ListAcknowledged(const QByteArray& digest) {
    if (!active_)
        return;
    content_.list = {digest, NowSeconds()};
    Append(ListLine(content_.list));
}

void ScreenJournal::Append(const QByteArray& line) {
    // A record that voids another ("F") must be in the file before its
    // transfer starts. A record of an acknowledgement may wait in the buffer:
    // lost in a crash, it only makes the next changed-only send send that
    // number again, and the send is spared a write per picture.
    const bool voids = line.startsWith('F');
    const QByteArray bytes = line + '\n';
    if (log_.write(bytes) == bytes.size() && (!voids || log_.flush()))
        return;
    // A record that did not land could leave a void one standing: the
    // journal goes, so that the next send is a full one.
    Note(OwnLabel(language_, "journal.writeFailed").arg(path_, log_.errorString()));
    log_.close();
    QFile::remove(path_);
    Drop();
}

void ScreenJournal::Drop() {
    active_ = false;
    changedOnly_ = false;
}

bool ScreenJournal::Rewrite(const JournalContent& content) {
    // Whatever stands at the journal's name that is no regular file (a link,
    // a pipe) goes first: the new journal replaces the name, never writes
    // through it.
    struct stat st {};
    if (::lstat(QFile::encodeName(path_).constData(), &st) == 0 && !S_ISREG(st.st_mode))
        ::unlink(QFile::encodeName(path_).constData());
    QByteArray bytes = HeaderOf(content);
    QList<int> numbers = content.pictures.keys();
    std::sort(numbers.begin(), numbers.end());
    for (const int n : std::as_const(numbers))
        bytes += RecordLine(n, content.pictures.value(n)) + '\n';
    if (!content.list.digest.isEmpty())
        bytes += ListLine(content.list) + '\n';
    QSaveFile f(path_);
    if (QDir().mkpath(QFileInfo(path_).absolutePath()) && f.open(QIODevice::WriteOnly) &&
        f.write(bytes) == bytes.size() && f.commit())
        return true;
    Note(OwnLabel(language_, "journal.writeFailed").arg(path_, f.errorString()));
    QFile::remove(path_);
    Drop();
    return false;
}

void ScreenJournal::Note(const QString& text) const {
    if (settings_.note)
        settings_.note(text);
}

} // namespace quorlin
