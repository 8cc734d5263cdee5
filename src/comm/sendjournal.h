#pragma once

#include "picturedata.h"
#include "programmelist.h"
#include "screensend.h"

#include "model/scrparamunit.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorlin {

class Link;

// A send journal records, per controller, what that controller acknowledged:
// for every picture number the digest of the bytes it took, the clock sets,
// the programme list, and the parameter block the controller answered when
// the journal was begun. A "changed only" send first reads the controller's
// parameter block: when it is the recorded one, the programme's digests are
// compared with the journal and what the controller holds is left out;
// otherwise (a reset or replaced card, no answer) everything is sent.
//
// The journal only ever claims what an acknowledgement proved: a full send
// starts it afresh, a transfer forgets its number before it goes out, and
// the record is appended once the controller answered. An interrupted send
// therefore leaves a journal that is a true, if smaller, picture of the
// controller. A journal is held by one send at a time, across processes;
// whatever else writes to the controller (an export written for it, a
// parameter write, new network settings, a send under another of its
// identities) voids it.

// A transfer left out because the controller holds the same bytes already.
inline constexpr int kResultUnchanged = 1;
// The controller's journal is held by another send; nothing was sent.
inline constexpr int kResultJournalBusy = -9002;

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

// What makes two screens the same controller, whatever way the address was
// written: the serial device's resolved path and the card address (not the
// line speed, which a command changes), or the controller's IPv4 address as
// the sockets read it ("127.0.125" and "127.0.0.0175" are 127.0.0.125).
// Empty for what is no single controller (no device, a broadcast address).
QString SerialIdentity(const QString& device, int address);
QString NetworkIdentity(const QString& ipText);
// The identity of the controller a link reaches; empty for the export files.
QString LinkIdentity(const Link& link);
// The journal file of an identity within `folder`.
QString JournalFile(const QString& folder, const QString& identity);

// Digests of exactly what goes to the controller under a number.
QByteArray PictureDigest(const PictureData& data, int width, int height, int planes, int selector,
                         int number, int total);
QByteArray ClockSetDigest(const QList<QByteArray>& records, int clockSet, int clockCount,
                          int total);
QByteArray ListDigest(const ProgrammeList& list);
// Which picture, clock set or nothing every number of the group stands for.
QByteArray NumberingDigest(const PictureNumbers& numbers);

// One record: the digest the controller acknowledged and when.
struct JournalRecord {
    QByteArray digest;
    qint64 at = 0; // seconds since the epoch, UTC
    bool operator==(const JournalRecord&) const = default;
};

// The journal's content as read from its file.
struct JournalContent {
    QString identity;
    int total = 0;
    QByteArray numbering;
    QByteArray params;                  // the controller's parameter block; empty: none answered
    QHash<int, JournalRecord> pictures; // picture and clock set numbers
    JournalRecord list;
    int records = 0; // lines after the header, for compaction
};

// Only a regular file of a bounded size is read; anything else (a device, a
// pipe, a link to one) is Damaged without a byte read from it.
enum class JournalRead { Missing, Damaged, Ok };
JournalRead ReadJournal(const QString& path, JournalContent* content);

// Forgets what the journals of `identities` claim: the controller was
// written to some other way. False (with the file and the reason) when a
// journal could not be removed.
bool VoidJournals(const QString& folder, const QStringList& identities, QString* path = nullptr,
                  QString* reason = nullptr);

// "4 pictures sent, 48 left out as held according to this PC's send journal
// (sent 2026-12-17 10:20)"; empty when nothing was left out.
QString DescribeLeftOut(const JournalOutcome& o, int language);

// One screen's send against its controller's journal.
class ScreenJournal {
public:
    // `language` for the notes. Inactive (every call does nothing and nothing
    // is held) without a folder or for the export files. Takes the journal's
    // lock; Busy() when another send holds it.
    ScreenJournal(const JournalSettings& settings, const Link& link, const PictureNumbers& numbers,
                  const QString& screenName, int language);
    ~ScreenJournal();
    ScreenJournal(const ScreenJournal&) = delete;
    ScreenJournal& operator=(const ScreenJournal&) = delete;

    // True when the journal is kept for this send (after Begin).
    bool Active() const { return active_; }
    // Another send to this controller holds its journal: nothing may be sent.
    bool Busy() const { return busy_; }
    // Whether Begin needs the controller's parameter block.
    bool WantsParams() const { return locked_; }
    // Decides between a changed-only and a full send and starts the file:
    // `params` is the parameter block the controller answered just now, or
    // nullopt when it did not answer.
    void Begin(const std::optional<QByteArray>& params);

    // True when transfers the controller holds are left out.
    bool ChangedOnly() const { return changedOnly_; }
    // Why a changed-only send sends everything; empty when it does not.
    const QString& FallbackReason() const { return fallback_; }

    // Whether the controller acknowledged exactly `digest` under `number`;
    // each true answer counts as left out.
    bool Holds(int number, const QByteArray& digest);
    // Before a transfer of `number`: its old record no longer holds.
    void Sending(int number);
    void Acknowledged(int number, const QByteArray& digest);
    void SendingList();
    void ListAcknowledged(const QByteArray& digest);
    const JournalOutcome& Outcome() const { return outcome_; }

private:
    void Append(const QByteArray& line);
    bool Rewrite(const JournalContent& content);
    void Note(const QString& text) const;
    void Drop();

    JournalSettings settings_;
    QString path_;
    QString screenName_;
    int language_;
    int lockFd_ = -1;
    bool locked_ = false;
    bool busy_ = false;
    bool active_ = false;
    bool changedOnly_ = false;
    QString fallback_;
    JournalContent now_;
    JournalContent old_;
    JournalRead read_ = JournalRead::Missing;
    JournalContent content_;
    JournalOutcome outcome_;
    QFile log_;
};

} // namespace quorlin
