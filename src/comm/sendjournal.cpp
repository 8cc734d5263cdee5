#include "sendjournal.h"

#include "link.h"
#include "picturecount.h"
#include "picturedata.h"
#include "protocolconstants.h"

#include "lang/ownlabels.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace quorlin {
namespace {

// The file, one record a line:
//   quorlin-send-journal 1
//   link <identity>
//   numbering <T> <digest of the numbering>
//   R <number> <digest>     the controller acknowledged these bytes
//   F <number>              a transfer of <number> began: its record is void
//   L <digest> / F L        the same for the programme list
// Records are appended as the controller answers; a line cut short by a
// crash (no newline yet) is a record that never happened.
constexpr char kMagic[] = "quorlin-send-journal 1";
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

QByteArray HeaderOf(const JournalContent& c) {
    return QByteArray(kMagic) + "\nlink " + c.identity.toUtf8() + "\nnumbering " +
           QByteArray::number(c.total) + ' ' + c.numbering.toHex() + '\n';
}

} // namespace

QString DefaultJournalFolder() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return base.isEmpty() ? QString() : base + QStringLiteral("/send-journals");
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
    QFile f(path);
    if (!f.exists())
        return JournalRead::Missing;
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxJournalBytes)
        return JournalRead::Damaged;
    const QByteArray all = f.readAll();
    QList<QByteArray> lines = all.split('\n');
    // The last piece has no newline: empty, or a record cut short.
    lines.removeLast();
    if (lines.size() < 3 || lines[0] != kMagic || !lines[1].startsWith("link "))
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
    for (qsizetype i = 3; i < lines.size(); ++i) {
        const QList<QByteArray> w = lines[i].split(' ');
        int n = 0;
        QByteArray digest;
        if (w.size() == 3 && w[0] == "R" && ParseNumber(w[1], c.total, &n) &&
            ParseDigest(w[2], &digest))
            c.pictures.insert(n, digest);
        else if (w.size() == 2 && w[0] == "F" && w[1] == "L")
            c.list.clear();
        else if (w.size() == 2 && w[0] == "F" && ParseNumber(w[1], c.total, &n))
            c.pictures.remove(n);
        else if (w.size() == 2 && w[0] == "L" && ParseDigest(w[1], &digest))
            c.list = digest;
        else
            return JournalRead::Damaged;
        ++c.records;
    }
    *content = std::move(c);
    return JournalRead::Ok;
}

ScreenJournal::ScreenJournal(const JournalSettings& settings, const Link& link,
                             const PictureNumbers& numbers, const QString& screenName, int language)
    : settings_(settings), language_(language) {
    const QString identity = LinkIdentity(link);
    if (settings.folder.isEmpty() || identity.isEmpty())
        return;
    path_ = JournalFile(settings.folder, identity);
    active_ = true;

    JournalContent now;
    now.identity = identity;
    now.total = numbers.Total();
    now.numbering = NumberingDigest(numbers);

    JournalContent old;
    const JournalRead read = ReadJournal(path_, &old);
    QString why;
    if (read == JournalRead::Missing)
        why = OwnLabel(language, "journal.none");
    else if (read == JournalRead::Damaged || old.identity != identity)
        why = OwnLabel(language, "journal.damaged");
    else if (old.total != now.total)
        why = OwnLabel(language, "journal.count").arg(old.total).arg(now.total);
    else if (old.numbering != now.numbering)
        why = OwnLabel(language, "journal.numbering");

    if (settings.changedOnly && why.isEmpty()) {
        changedOnly_ = true;
        content_ = std::move(old);
        // Every transfer appends; a journal sent to often is written anew
        // with one record per number.
        if (content_.records > 2 * (content_.pictures.size() + 1) + 64 && !Rewrite(content_))
            return;
    } else {
        if (settings.changedOnly) {
            fallback_ = why;
            Note(OwnLabel(language, "journal.fullSend").arg(screenName, why));
        }
        // A full send claims nothing until the controller answers.
        content_ = std::move(now);
        if (!Rewrite(content_))
            return;
    }
    log_.setFileName(path_);
    if (!log_.open(QIODevice::WriteOnly | QIODevice::Append)) {
        Note(OwnLabel(language_, "journal.writeFailed").arg(path_, log_.errorString()));
        active_ = false;
    }
}

ScreenJournal::~ScreenJournal() = default;

bool ScreenJournal::Holds(int number, const QByteArray& digest) const {
    if (!changedOnly_)
        return false;
    const auto it = content_.pictures.constFind(number);
    return it != content_.pictures.cend() && *it == digest;
}

void ScreenJournal::Sending(int number) {
    if (active_ && content_.pictures.remove(number) > 0)
        Append("F " + QByteArray::number(number));
}

void ScreenJournal::Acknowledged(int number, const QByteArray& digest) {
    if (!active_)
        return;
    content_.pictures.insert(number, digest);
    Append("R " + QByteArray::number(number) + ' ' + digest.toHex());
}

void ScreenJournal::SendingList() {
    if (active_ && !content_.list.isEmpty()) {
        content_.list.clear();
        Append("F L");
    }
}

void ScreenJournal::ListAcknowledged(const QByteArray& digest) {
    if (!active_)
        return;
    content_.list = digest;
    Append("L " + digest.toHex());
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
    active_ = false;
    changedOnly_ = false;
}

bool ScreenJournal::Rewrite(const JournalContent& content) {
    QByteArray bytes = HeaderOf(content);
    QList<int> numbers = content.pictures.keys();
    std::sort(numbers.begin(), numbers.end());
    for (const int n : std::as_const(numbers))
        bytes += "R " + QByteArray::number(n) + ' ' + content.pictures.value(n).toHex() + '\n';
    if (!content.list.isEmpty())
        bytes += "L " + content.list.toHex() + '\n';
    QSaveFile f(path_);
    if (QDir().mkpath(QFileInfo(path_).absolutePath()) && f.open(QIODevice::WriteOnly) &&
        f.write(bytes) == bytes.size() && f.commit())
        return true;
    Note(OwnLabel(language_, "journal.writeFailed").arg(path_, f.errorString()));
    QFile::remove(path_);
    active_ = false;
    changedOnly_ = false;
    return false;
}

void ScreenJournal::Note(const QString& text) const {
    if (settings_.note)
        settings_.note(text);
}

} // namespace quorlin
