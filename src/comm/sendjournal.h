#pragma once

#include "picturedata.h"
#include "programmelist.h"

#include "model/scrparamunit.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>

#include <functional>

namespace quorlin {

class Link;

// A send journal records, per controller, what that controller acknowledged:
// for every picture number the digest of the bytes it took, the clock sets,
// and the programme list. A "changed only" send compares the programme's
// digests with it and leaves out what the controller holds already.
//
// The journal only ever claims what an acknowledgement proved: a full send
// starts it afresh, a transfer forgets its number before it goes out, and
// the record is appended once the controller answered. An interrupted send
// therefore leaves a journal that is a true, if smaller, picture of the
// controller.

// A transfer left out because the controller holds the same bytes already.
inline constexpr int kResultUnchanged = 1;

struct JournalSettings {
    // Where the journals live; empty: no journal is read or written.
    QString folder;
    // Leave out the pictures and clock sets the journal shows as held.
    bool changedOnly = false;
    // Why a changed-only send sends everything, and journal write failures;
    // when empty the send's status callback gets them.
    std::function<void(const QString&)> note;
};

// The journals' folder in the per-user data folder.
QString DefaultJournalFolder();

// What makes two screens the same controller: the serial device, its line
// speed and the card address, or the controller's IP address and command
// port. Empty for the USB export files, which are no controller.
QString LinkIdentity(const Link& link);
// The journal file of a link identity within `folder`.
QString JournalFile(const QString& folder, const QString& identity);

// Digests of exactly what goes to the controller under a number.
QByteArray PictureDigest(const PictureData& data, int width, int height, int planes, int selector,
                         int number, int total);
QByteArray ClockSetDigest(const QList<QByteArray>& records, int clockSet, int clockCount,
                          int total);
QByteArray ListDigest(const ProgrammeList& list);
// Which picture, clock set or nothing every number of the group stands for.
QByteArray NumberingDigest(const PictureNumbers& numbers);

// The journal's content as read from its file.
struct JournalContent {
    QString identity;
    int total = 0;
    QByteArray numbering;
    QHash<int, QByteArray> pictures; // picture and clock set numbers
    QByteArray list;
    int records = 0; // lines after the header, for compaction
};

enum class JournalRead { Missing, Damaged, Ok };
JournalRead ReadJournal(const QString& path, JournalContent* content);

// One screen's send against its controller's journal.
class ScreenJournal {
public:
    // `language` for the notes. Inactive (every call does nothing and nothing
    // is held) without a folder or for the USB export files.
    ScreenJournal(const JournalSettings& settings, const Link& link, const PictureNumbers& numbers,
                  const QString& screenName, int language);
    ~ScreenJournal();
    ScreenJournal(const ScreenJournal&) = delete;
    ScreenJournal& operator=(const ScreenJournal&) = delete;

    bool Active() const { return active_; }
    // True when transfers the controller holds are left out.
    bool ChangedOnly() const { return changedOnly_; }
    // Why a changed-only send sends everything; empty when it does not.
    const QString& FallbackReason() const { return fallback_; }

    // Whether the controller acknowledged exactly `digest` under `number`.
    bool Holds(int number, const QByteArray& digest) const;
    // Before a transfer of `number`: its old record no longer holds.
    void Sending(int number);
    void Acknowledged(int number, const QByteArray& digest);
    void SendingList();
    void ListAcknowledged(const QByteArray& digest);

private:
    void Append(const QByteArray& line);
    bool Rewrite(const JournalContent& content);
    void Note(const QString& text) const;

    JournalSettings settings_;
    QString path_;
    int language_;
    bool active_ = false;
    bool changedOnly_ = false;
    QString fallback_;
    JournalContent content_;
    QFile log_;
};

} // namespace quorlin
