/*
 * Sends a project's groups to their screens' controllers. Pictures are rendered, converted,
 * digested and handed to a Link, then each item's clock set, then the programme list. RunSendJob
 * wraps the status and progress callbacks into a SendEnv that carries the session, the link
 * settings, the status lines and the journal settings, and passes it to one of the four Send
 * commands. A single screen goes through SendScreenOn. SendScreenOn opens the link and the
 * controller's ScreenJournal, reads the parameter block, and sends every picture, then every clock
 * set, then the list. While that runs, env.screenJournal points at its journal, so that
 * SendPicture and SendClockSet can leave out what the controller holds and record what it
 * acknowledges.
 */
#include "transmission.h"

#include "comsenddata.h"
#include "failuretext.h"
#include "parallelsend.h"
#include "picturecount.h"
#include "picturedata.h"
#include "protocolconstants.h"
#include "udpsenddata.h"

#include "render/clockformat.h"
#include "render/pictodata.h"
#include "render/renderitem.h"
#include "render/workbudget.h"

#include "lang/ownlabels.h"

#include <QElapsedTimer>
#include <QScopeGuard>

#include <algorithm>
#include <map>
#include <utility>

namespace quorlin {
namespace {

// Every text shown to the operator is looked up in the session's label tables by table and index,
// so the wording follows the session's language.
const QString& Label(const Session& s, Lan table, int i) {
    return s.labels.Text(table, i);
}
QString Working(const Session& s) {
    return Label(s, Lan::LanShowMessageStr0, 1);
}
QString Preparing(const Session& s) {
    return Label(s, Lan::LanShowMessageStr0, 16);
}
QString PageWord(const Session& s) {
    return Label(s, Lan::LanShowMessageStr0, 0);
}
QString SendFailedWord(const Session& s) {
    return Label(s, Lan::LanShowMessageStr2, 1);
}
QString DataSendFailed(const Session& s) {
    return Label(s, Lan::LanShowMessageStr2, 2);
}
QString DataSendSucceeded(const Session& s) {
    return Label(s, Lan::LanShowMessageStr1, 2);
}

// The status and message callbacks are optional; when one is null the call does nothing.
void Tell(const SendEnv& env, const QString& text) {
    if (env.status)
        env.status(text);
}

void Message(const SendEnv& env, const QString& text) {
    if (env.message)
        env.message(text);
}

// The line is kept in sendStatus, which FinishGroupStatus joins into a failed group's outcome, and
// it is also shown at once through the status callback.
void AddStatusLine(SendEnv& env, const QString& line) {
    env.sendStatus.append(line);
    Tell(env, line);
}

// Null for an index outside the project's groups, so callers can chain the lookups without
// checking the index first.
TGroupParam* GroupAt(Session& s, int group) {
    return group >= 0 && group < s.project.groups.size() ? &s.project.groups[group] : nullptr;
}
const TGroupParam* GroupAt(const Session& s, int group) {
    return group >= 0 && group < s.project.groups.size() ? &s.project.groups[group] : nullptr;
}

// Once CheckGroupForSend has passed, ScrColorSign is 0 to 2, so a screen has 1 to 3 planes; sign
// 1, for example, gives 2 planes.
int Planes(const TScrParam& screen) {
    return screen.CardParam.ScrColorSign + 1;
}
// The same selector feeds PreparePicture, the digest and the byte counts, so all three describe
// one layout.
int Selector(const TScrParam& screen) {
    return LayoutSelector(ModelCode(screen.CardParam.ScrCardMode));
}

// Chunks of one picture, as the protocols count them.
int PictureChunks(int width, int height, int planes, int selector) {
    // The picture's byte size is worked out first and then turned into chunks, so EstimateSend and
    // the byte reports of SendScreenOn count alike.
    return PictureChunkCount(PictureSendBytes(width, height, planes, selector));
}

// The records of an item's clock set in sending order: digital fields, then
// analogue ones, each in slot order.
QList<QByteArray> ClockRecords(const Session& s, const TItemParam& item, int firstPicture) {
    // Each record carries the count of its own class, so both counts are taken before any record
    // is built. ClockClass 1 counts as analogue and any other value as digital.
    int digital = 0, analogue = 0;
    for (const TClockFieldPage& f : item.clocks)
        ++(f.ClockClass == 1 ? analogue : digital);
    QList<QByteArray> records;
    // Only digital records get a controller clock format, built from the field's text, its clock
    // type and the session language.
    for (const TClockFieldPage& f : item.clocks)
        if (f.ClockClass == 0)
            records.append(
                EncodeClockRecord(f, digital, firstPicture,
                                  ClockFormatForController(f.text, f.ClockType, s.Language)));
    for (const TClockFieldPage& f : item.clocks)
        if (f.ClockClass == 1)
            records.append(EncodeAnalogClockRecord(f, analogue, firstPicture));
    return records;
}

// Refuses a list with a block that one data frame cannot carry.
bool ListFits(SendEnv& env, const TGroupParam& g, const ProgrammeList& list, const Link& l) {
    // A negative block index means every block of the list fits in one frame.
    const OversizedBlock big = FindOversizedBlock(g, list, l.MaxListBlock());
    if (big.block < 0)
        return true;
    const Session& s = env.session;
    QString where = g.GroupName;
    // The page and the area are -1 when the oversized block belongs to none. The area is shown
    // counted from 1.
    if (big.page >= 0)
        where += QLatin1Char(' ') + g.pages[big.page].pagename;
    if (big.area >= 0)
        where += QLatin1Char(' ') + Label(s, Lan::LanPageStr, 3) + QString::number(big.area + 1);
    Message(env, QStringLiteral("%1: the programme list needs %2 bytes here, more than one frame "
                                "carries (%3); nothing was sent.")
                     .arg(where)
                     .arg(big.bytes)
                     .arg(l.MaxListBlock()));
    return false;
}

void Report(SendEnv& env, const Link& link, int group, int screenIndex, const TScrParam& screen,
            int number, int total, bool clockSet, qint64 bytes, qint64& sent, int result,
            bool unchanged) {
    // sent is this screen's running byte total. The caller passes 0 bytes for a failed transfer,
    // so a failure adds nothing to it.
    sent += bytes;
    if (env.progress)
        env.progress({screen.ScrName, number, total, clockSet, bytes, sent, result, group,
                      screenIndex, &link, unchanged});
}

// A failure while the operator's Cancel was pending is the cancellation.
int Normalised(const SendEnv& env, int r) {
    // Only negative results are rewritten, and only while Cancel is pending. A transfer that broke
    // off because of Cancel is therefore reported as cancelled, not as a line failure. Results of
    // 0 and above pass through unchanged.
    return r < 0 && env.comm.Cancelled() ? kResultCancelled : r;
}

} // namespace

// The session's render context takes the send's clock and cancel flag, so rendering draws the
// send's time and can stop on Cancel.
RenderContext RenderContextFor(const Session& s, const CommContext& ctx) {
    RenderContext rc = RenderContextOf(s);
    rc.Now = ctx.Now;
    rc.Cancel = ctx.Cancel;
    return rc;
}

// txtPageCount holds the frame count minus one: an item budgeted to 3 frames stores 2. Any
// non-empty text that BudgetedFrameCount leaves in cut is collected for the caller's status lines.
void RecountFrames(const RenderContext& rc, TGroupParam& g, QStringList* cuts) {
    QString cut;
    for (TPageParam& p : g.pages)
        for (TItemScrParam& a : p.areas)
            for (TItemParam& item : a.items) {
                item.txtPageCount = BudgetedFrameCount(rc, g, p, a, item, &cut) - 1;
                if (cuts && !cut.isEmpty())
                    cuts->append(cut);
            }
}

// Returns 0 or -1, and on -1 the reason has already been shown as a message. Screen -1 checks
// every screen of the group; any other value checks only that screen.
int CheckGroupForSend(SendEnv& env, int group, int screen) {
    const Session& s = env.session;
    const TGroupParam* g = GroupAt(s, group);
    if (!g)
        return -1;
    if (const QString why = PictureCountRefusal(*g, s.Language); !why.isEmpty()) {
        Message(env, why);
        return -1;
    }
    // Every area's width must be a multiple of 8: a width of 104 passes and 100 is refused.
    for (const TPageParam& p : g->pages)
        for (int a = 0; a < p.itemscrcount(); ++a)
            if (p.areas[a].Width % 8 != 0) {
                Message(env, g->GroupName + QLatin1Char(' ') + p.pagename + QLatin1Char(' ') +
                                 Label(s, Lan::LanPageStr, 3) + QString::number(a + 1) +
                                 Label(s, Lan::LanShowMessageStr0, 10));
                return -1;
            }
    // A checked screen must have exactly the group's width and height.
    auto differs = [&](const TScrParam& scr) {
        return scr.CardParam.ScrWidth != g->width || scr.CardParam.ScrHeight != g->height;
    };
    if (screen == -1) {
        for (const TScrParam& scr : g->screens)
            if (differs(scr)) {
                Message(env, scr.ScrName + Label(s, Lan::LanShowMessageStr0, 12));
                return -1;
            }
    } else if (const TScrParam* scr = g->screens.at(screen); scr && differs(*scr)) {
        Message(env, Label(s, Lan::LanShowMessageStr0, 11));
        return -1;
    }
    // A colour type left unchosen (-1 in the file) would give pictures of no
    // colour plane, which no controller shows: the sign would go dark.
    for (int i = 0; i < g->ScrCount(); ++i) {
        const TScrParam& scr = g->screens[i];
        if ((screen == -1 || screen == i) &&
            (scr.CardParam.ScrColorSign < 0 || scr.CardParam.ScrColorSign > 2)) {
            Message(env, OwnLabel(s.Language, "comm.noColourType").arg(scr.ScrName));
            return -1;
        }
    }
    return 0;
}

// A whole numbering is built for one lookup; a loop should keep one PictureNumbers, as
// SendScreenOn does.
int PictureNumber(const TGroupParam& g, int page, int frame, int item, int area) {
    return PictureNumbers(g).Number(page, area, item, frame);
}

namespace {

// The time the clock fields of a picture are drawn at for its digest.
QDateTime ClockDigestTime() {
    // The instant is fixed, so a picture's digest does not change from send to send just because
    // the clock moved on.
    return QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
}

// Frame 0 of an area's first item carries the item's clock fields.
bool CarriesClocks(const TItemParam& it, int item, int frame) {
    // Matches the case in which RenderSendPicture draws the clock fields, narrowed to items that
    // have any.
    return item == 0 && frame == 0 && it.ClockCount() > 0;
}

} // namespace

// Returns -1 for a negative or missing index, 0 for an item of type above 2 (nothing is sent), and
// kResultUnchanged when the journal shows the controller holds these bytes. Otherwise it returns
// the link's result.
int SendPicture(SendEnv& env, Link& link, const PictureNumbers& numbers, int group, int screen,
                int frame, int item, int area, int page) {
    if (group < 0 || screen < 0 || frame < 0 || item < 0 || area < 0 || page < 0)
        return -1;
    Session& s = env.session;
    const TGroupParam* g = GroupAt(s, group);
    const TScrParam* scr = g ? g->screens.at(screen) : nullptr;
    const TPageParam* p = g ? g->pages.at(page) : nullptr;
    const TItemScrParam* a = p ? p->areas.at(area) : nullptr;
    const TItemParam* it = a ? a->items.at(item) : nullptr;
    if (!scr || !it)
        return -1;
    // An item of type above 2 has no picture. It counts as success, and SendScreenOn reports 0
    // bytes for it.
    if (it->ItemType > 2)
        return 0;
    CommContext& ctx = env.comm;
    const int number = numbers.Number(page, area, item, frame);
    // The picture is rendered with the send's clock. For a picture that carries clock fields, and
    // only when a journal folder is set, it is rendered a second time at ClockDigestTime; that
    // copy goes only into the digest.
    auto convert = [&] {
        const RenderContext rc = RenderContextFor(s, ctx);
        const QImage picture = RenderSendPicture(rc, *g, page, area, item, frame);
        ConvertedPicture c{PreparePicture(picture, picture.width(), picture.height(), Planes(*scr),
                                          Selector(*scr), ctx.ColorSetValue),
                           picture.width(), picture.height(), std::nullopt};
        if (!env.journal.folder.isEmpty() && CarriesClocks(*it, item, frame)) {
            // The controller draws the clock values over these cells itself;
            // a picture that differs only in them is the same picture.
            RenderContext fixed = rc;
            fixed.Now = ClockDigestTime;
            const QImage stable = RenderSendPicture(fixed, *g, page, area, item, frame);
            c.stable = PreparePicture(stable, stable.width(), stable.height(), Planes(*scr),
                                      Selector(*scr), ctx.ColorSetValue);
        }
        return c;
    };
    // In a send to several screens at once the picture is made by the first
    // screen of this colour type and layout that gets here.
    const std::shared_ptr<const ConvertedPicture> converted =
        env.pictures && env.pictures->cache
            ? env.pictures->cache->Take(env.pictures->screen, number, convert)
            : std::make_shared<const ConvertedPicture>(convert());
    ScreenJournal* journal = env.screenJournal;
    QByteArray digest;
    // The stable copy is digested in place of the data that is sent, when it exists. digest stays
    // empty while the journal is inactive.
    if (journal && journal->Active()) {
        digest = PictureDigest(converted->stable ? *converted->stable : converted->data,
                               converted->width, converted->height, Planes(*scr), Selector(*scr),
                               number, numbers.Total());
        // Holds counts each true answer as left out, so it is asked once per picture.
        if (journal->Holds(number, digest))
            return kResultUnchanged;
        // The old record is forgotten before the transfer, so a failed or interrupted transfer
        // never leaves the journal claiming the earlier bytes.
        journal->Sending(number);
    }
    const int r = link.SendPreparedPicture(ctx, converted->data, converted->width,
                                           converted->height, number, numbers.Total());
    // Acknowledged follows only a result of 0 or above. The journal's header says an inactive
    // journal ignores the call, so the empty digest is never recorded.
    if (r >= 0 && journal)
        journal->Acknowledged(number, digest);
    return r;
}

// The indexes are used unchecked; SendPicture validates them before calling here.
QImage RenderSendPicture(const RenderContext& rc, const TGroupParam& g, int page, int area,
                         int item, int frame) {
    const TPageParam& p = g.pages[page];
    const TItemScrParam& a = p.areas[area];
    const TItemParam& it = a.items[item];
    QImage picture = RenderItemFrame(rc, g, p, a, it, frame);
    // The clock fields belong to the first picture of their item.
    if (item == 0 && frame == 0)
        DrawClockFieldsOver(rc, g, p, a, it, true, &picture);
    return picture;
}

// Public wrappers, so other files build the same records, planes and selector as the sends here.
QList<QByteArray> ItemClockRecords(const Session& s, const TItemParam& item, int firstPicture) {
    return ClockRecords(s, item, firstPicture);
}

int ScreenPlanes(const TScrParam& screen) {
    return Planes(screen);
}

int ScreenLayoutSelector(const TScrParam& screen) {
    return Selector(screen);
}

// The clock set has its own number, at frame kClockSetFrame, and its records refer to the item's
// first picture number. An item without clock fields sends nothing, leaves the journal alone and
// returns 0.
int SendClockSet(SendEnv& env, Link& link, const PictureNumbers& numbers, int group, int screen,
                 int item, int area, int page) {
    Session& s = env.session;
    const TGroupParam* g = GroupAt(s, group);
    const TScrParam* scr = g ? g->screens.at(screen) : nullptr;
    const TPageParam* p = g ? g->pages.at(page) : nullptr;
    const TItemScrParam* a = p ? p->areas.at(area) : nullptr;
    const TItemParam* it = a ? a->items.at(item) : nullptr;
    if (!scr || !it)
        return -1;
    const QList<QByteArray> records = ClockRecords(s, *it, numbers.Number(page, area, item, 0));
    const int clockSet = numbers.Number(page, area, item, PictureNumbers::kClockSetFrame);
    ScreenJournal* journal = env.screenJournal;
    QByteArray digest;
    if (journal && journal->Active() && !records.isEmpty()) {
        digest = ClockSetDigest(records, clockSet, it->ClockCount(), numbers.Total());
        if (journal->Holds(clockSet, digest))
            return kResultUnchanged;
        journal->Sending(clockSet);
    }
    // Records are numbered from 1 against ClockCount. The first failing record ends the set with
    // its result and no acknowledgement, so the set stays forgotten after Sending.
    for (int i = 0; i < records.size(); ++i) {
        const int r = link.SendClockRecord(env.comm, records[i], i + 1, it->ClockCount(),
                                           numbers.Total(), clockSet);
        if (r < 0)
            return r;
    }
    // Reached only once every record succeeded.
    if (journal && !records.isEmpty())
        journal->Acknowledged(clockSet, digest);
    return 0;
}

// Sends the list alone, with no journal. Returns kListBlockTooLong when a block is too large for
// one frame. refreshPanels runs whatever the link answered.
int SendList(SendEnv& env, Link& link, int group, int screen) {
    if (screen < 0)
        return -1;
    const TGroupParam* g = GroupAt(env.session, group);
    const TScrParam* scr = g ? g->screens.at(screen) : nullptr;
    if (!scr)
        return -1;
    const ProgrammeList list = BuildProgrammeList(*g, PictureNumbers(*g));
    if (!ListFits(env, *g, list, link))
        return kListBlockTooLong;
    const int r = link.SendList(env.comm, list);
    if (env.refreshPanels)
        env.refreshPanels();
    return r;
}

// Opens a link of its own from the screen's settings for this one list.
int SendList(SendEnv& env, int group, int screen) {
    const TGroupParam* g = GroupAt(env.session, group);
    const TScrParam* scr = g && screen >= 0 ? g->screens.at(screen) : nullptr;
    if (!scr)
        return -1;
    const std::unique_ptr<Link> link = OpenLink(*scr, env.comm);
    return SendList(env, *link, group, screen);
}

namespace {

// `given`: the screen's link when the caller opened it, else null.
int SendScreenOn(SendEnv& env, Link* given, int group, int screen) {
    if (screen < 0)
        return -1;
    Session& s = env.session;
    TGroupParam* g = GroupAt(s, group);
    const TScrParam* scr = g ? g->screens.at(screen) : nullptr;
    if (!scr)
        return -1;
    CommContext& ctx = env.comm;
    // A send to several screens counted the frames once for all of them.
    if (!env.framesCounted) {
        QStringList cuts;
        RecountFrames(RenderContextFor(s, ctx), *g, &cuts);
        for (const QString& cut : std::as_const(cuts))
            AddStatusLine(env, cut);
    }
    // A group with no pages sends nothing, not even a list, and counts as success.
    if (g->PageCount() == 0)
        return 0;
    Tell(env, Preparing(s));
    const PictureNumbers numbers(*g);
    // Checked here as well as in CheckGroupForSend, because the frames were just recounted.
    if (!numbers.Fits()) {
        Message(env, PictureCountRefusal(*g, s.Language));
        return -1;
    }
    if (const QString why = SendWorkRefusal(*g, s.Language); !why.isEmpty()) {
        Message(env, why);
        return -1;
    }
    const int total = numbers.Total();
    // One link for the whole screen: the settings and the device are looked
    // up once, not at every transfer.
    std::unique_ptr<Link> opened;
    // opened owns the link only when the caller gave none. given points at it for the rest of the
    // send, and it is destroyed on return.
    if (!given) {
        opened = OpenLink(*scr, ctx);
        given = opened.get();
    }
    Link& l = *given;
    const ProgrammeList list = BuildProgrammeList(*g, numbers);
    const QString prefix = g->GroupName + QStringLiteral("  ") + scr->ScrName;
    // The list is checked before any picture goes out, so a list that cannot be carried sends
    // nothing at all.
    if (!ListFits(env, *g, list, l)) {
        AddStatusLine(env, prefix + SendFailedWord(s));
        return kListBlockTooLong;
    }

    // The journal of the screen's controller: what it holds, and what it
    // acknowledges from now on.
    JournalSettings journalSettings = env.journal;
    // When the job gave no note callback, journal notes go to this send's status line.
    if (!journalSettings.note)
        journalSettings.note = [&env](const QString& text) { Tell(env, text); };
    ScreenJournal journal(journalSettings, l, numbers,
                          g->GroupName + QStringLiteral(" / ") + scr->ScrName, s.Language);
    if (journal.Busy()) {
        // Two sends at once would leave the card holding a mix of both.
        ctx.LastFailure = {FailureKind::JournalBusy, l.Describe()};
        AddStatusLine(env, WithReason(prefix + SendFailedWord(s), ctx.LastFailure, s.Language));
        return kResultJournalBusy;
    }
    // Done on every send that has a journal folder, changed-only or not. A removal that fails is
    // only noted; the send goes on.
    if (!env.journal.folder.isEmpty()) {
        // The card is about to change: what the journals of its other
        // identities (the serial line for a send over the network, say; all
        // of them for the export files) claim no longer holds.
        QStringList others = ControllerIdentities(*scr, ctx);
        // The link's own identity is kept out of the list, so this send's journal is not voided.
        others.removeAll(l.Identity());
        QString path, reason;
        if (!VoidJournals(env.journal.folder, others, &path, &reason))
            journalSettings.note(OwnLabel(s.Language, "journal.writeFailed").arg(path, reason));
    }
    if (journal.WantsParams()) {
        // The card is checked before its journal is trusted: a reset or
        // replaced card answers another parameter block, or none.
        QByteArray block;
        std::optional<QByteArray> params;
        // A read that fails gives nullopt, which Begin takes as no answer. LastFailure is cleared
        // afterwards so the failed read is not reported as the reason of a later transfer.
        if (l.ReadParams(ctx, &block) >= 0)
            params = block;
        ctx.LastFailure = {};
        // A Cancel during the read stops the send before Begin, so the journal is never started.
        if (ctx.Cancelled()) {
            ctx.LastFailure = {FailureKind::Cancelled};
            AddStatusLine(env, WithReason(prefix + SendFailedWord(s), ctx.LastFailure, s.Language));
            return kResultCancelled;
        }
        journal.Begin(params);
    }
    // The note reports how many frames the programme list evened out for this screen.
    if (list.evenedFrames > 0)
        journalSettings.note(OwnLabel(s.Language, "list.evened")
                                 .arg(g->GroupName + QStringLiteral(" / ") + scr->ScrName)
                                 .arg(list.evenedFrames));
    // The journal lives in this stack frame. The guard clears env.screenJournal on every return,
    // so SendPicture and SendClockSet never see a pointer to a journal that is gone. It also adds
    // this screen's outcome to the job's.
    env.screenJournal = &journal;
    const auto journalGone = qScopeGuard([&env, &journal] {
        env.journalOutcome.Add(journal.Outcome());
        env.screenJournal = nullptr;
    });

    qint64 sent = 0;
    // Turns a failure into a status line naming the picture or clock set number and its reason,
    // and returns the normalised result. A cancellation replaces LastFailure, so the line reads as
    // cancelled.
    auto failed = [&](int number, int r) {
        r = Normalised(env, r);
        if (r == kResultCancelled)
            ctx.LastFailure = {FailureKind::Cancelled};
        AddStatusLine(env, WithReason(prefix + QLatin1Char(' ') +
                                          OwnLabel(s.Language, "comm.pictureFailed").arg(number),
                                      ctx.LastFailure, s.Language));
        return r;
    };
    auto working = [&](int number) {
        Tell(env, Working(s) + QStringLiteral("  ") + scr->ScrName + QLatin1Char(' ') +
                      QString::number(number) + PageWord(s));
    };

    // Pictures go out first, then clock sets, and the list last, only after all of them succeeded.
    // Cancel is checked before each transfer.
    for (const PictureNumbers::Picture& pic : numbers.Pictures()) {
        if (ctx.Cancelled())
            return failed(pic.number, kResultCancelled);
        working(pic.number);
        const int r =
            SendPicture(env, l, numbers, group, screen, pic.frame, pic.item, pic.area, pic.page);
        const TItemParam& it = g->pages[pic.page].areas[pic.area].items[pic.item];
        const bool unchanged = r == kResultUnchanged;
        // Items without a picture and pictures left out report 0 bytes, so sent grows only by what
        // went on the wire.
        const qint64 bytes = it.ItemType > 2 || unchanged
                                 ? 0
                                 : l.PictureWireBytes(PictureChunks(it.Width, it.Height,
                                                                    Planes(*scr), Selector(*scr)));
        // A failed transfer is still reported, with its result and 0 bytes, before the send stops.
        Report(env, l, group, screen, *scr, pic.number, total, false, r < 0 ? 0 : bytes, sent, r,
               unchanged);
        if (r < 0)
            return failed(pic.number, r);
    }

    // Every item is visited for Cancel and the working status, but Report is made only for items
    // with clock fields, matching the transfers that SendClockSet makes.
    for (int p = 0; p < g->PageCount(); ++p)
        for (int a = 0; a < g->pages[p].itemscrcount(); ++a)
            for (int i = 0; i < g->pages[p].areas[a].itemcount(); ++i) {
                const int number = numbers.Number(p, a, i, PictureNumbers::kClockSetFrame);
                if (ctx.Cancelled())
                    return failed(number, kResultCancelled);
                working(number);
                const int r = SendClockSet(env, l, numbers, group, screen, i, a, p);
                const TItemParam& it = g->pages[p].areas[a].items[i];
                if (it.ClockCount() > 0) {
                    const bool unchanged = r == kResultUnchanged;
                    const qint64 bytes =
                        unchanged
                            ? 0
                            : l.ClockSetWireBytes(ClockRecords(s, it, numbers.Number(p, a, i, 0)));
                    Report(env, l, group, screen, *scr, number, total, true, r < 0 ? 0 : bytes,
                           sent, r, unchanged);
                }
                if (r < 0)
                    return failed(number, r);
            }

    // A Cancel that arrives after the last clock set still stops the list from going out.
    if (ctx.Cancelled()) {
        ctx.LastFailure = {FailureKind::Cancelled};
        AddStatusLine(env, WithReason(prefix + SendFailedWord(s), ctx.LastFailure, s.Language));
        return kResultCancelled;
    }
    // Same order as for pictures: the old list record is forgotten first, and the new digest is
    // recorded only after the controller answered.
    journal.SendingList();
    const int r = Normalised(env, l.SendList(ctx, list));
    if (r >= 0)
        journal.ListAcknowledged(ListDigest(list));
    // The panels are refreshed whether or not the list went through.
    if (env.refreshPanels)
        env.refreshPanels();
    if (r < 0) {
        AddStatusLine(env, WithReason(prefix + SendFailedWord(s), ctx.LastFailure, s.Language));
        return r;
    }
    return 0;
}

} // namespace

int SendScreen(SendEnv& env, int group, int screen) {
    return SendScreenOn(env, nullptr, group, screen);
}

int SendScreen(SendEnv& env, Link& link, int group, int screen) {
    return SendScreenOn(env, &link, group, screen);
}

// Returns -1 for a missing group. Otherwise the group goes to SendScreensAtOnce as a list of one.
int SendGroup(SendEnv& env, int group) {
    if (!GroupAt(env.session, group))
        return -1;
    return SendScreensAtOnce(env, {group});
}

namespace {

// Group outcome: the whole send-status list when anything failed.
void FinishGroupStatus(SendEnv& env, CommandOutcome& out) {
    const Session& s = env.session;
    if (out.code == kResultCancelled)
        out.status = OwnLabel(s.Language, "comm.cancelled");
    else if (out.code != 0)
        out.status =
            env.sendStatus.isEmpty() ? DataSendFailed(s) : env.sendStatus.join(QLatin1Char('\n'));
    else
        out.status = DataSendSucceeded(s);
    Tell(env, out.status);
}

// Unlike the group case, only negative codes count as failure here, and the reason comes from
// LastFailure.
void FinishScreenStatus(SendEnv& env, CommandOutcome& out) {
    const Session& s = env.session;
    if (out.code == kResultCancelled)
        out.status = OwnLabel(s.Language, "comm.cancelled");
    else if (out.code < 0)
        out.status = WithReason(DataSendFailed(s), env.comm.LastFailure, s.Language);
    else
        out.status = DataSendSucceeded(s);
    Tell(env, out.status);
}

// The current group, with the first screen made current when none is.
TGroupParam* GroupForCommand(Session& s) {
    TGroupParam* g = s.CurrentGroup();
    if (g && g->ScrCount() > 0 && s.cursor.CurScreen < 0)
        s.cursor.CurScreen = 0;
    return g;
}

// Only the screen and plan commands call this; group sends do not apply pending edits.
void ApplyPending(SendEnv& env) {
    if (env.applyPendingEdits)
        env.applyPendingEdits();
}

} // namespace

// out.ran stays false when no group is current. sendStatus is cleared, so the outcome holds only
// this send's lines.
CommandOutcome SendCurrentScreen(SendEnv& env) {
    env.sendStatus.clear();
    CommandOutcome out;
    Session& s = env.session;
    if (!GroupForCommand(s))
        return out;
    out.ran = true;
    const int group = s.cursor.CurGroup, screen = s.cursor.CurScreen;
    if (CheckGroupForSend(env, group, screen) < 0) {
        out.code = -1;
        return out;
    }
    ApplyPending(env);
    Tell(env, Working(s));
    out.code = SendScreen(env, group, screen);
    FinishScreenStatus(env, out);
    return out;
}

// Checks every screen of the group, screen -1, before anything is sent.
CommandOutcome SendCurrentGroup(SendEnv& env) {
    env.sendStatus.clear();
    CommandOutcome out;
    Session& s = env.session;
    if (!s.CurrentGroup())
        return out;
    out.ran = true;
    const int group = s.cursor.CurGroup;
    if (CheckGroupForSend(env, group, -1) < 0) {
        out.code = -1;
        return out;
    }
    Tell(env, Working(s));
    out.code = SendGroup(env, group);
    FinishGroupStatus(env, out);
    return out;
}

// Every group is checked before any is sent, so one group that fails its check stops the whole
// send with nothing sent.
CommandOutcome SendAllGroups(SendEnv& env) {
    env.sendStatus.clear();
    CommandOutcome out;
    out.ran = true;
    Session& s = env.session;
    const int groups = static_cast<int>(s.project.groups.size());
    for (int g = 0; g < groups; ++g)
        if (CheckGroupForSend(env, g, -1) < 0) {
            out.code = -1;
            return out;
        }
    Tell(env, Working(s));
    QList<int> all;
    for (int g = 0; g < groups; ++g)
        all.append(g);
    out.code = SendScreensAtOnce(env, all);
    FinishGroupStatus(env, out);
    return out;
}

// Sends only the programme list. LastFailure is cleared first, so the status shows only this
// send's reason.
CommandOutcome SendPlan(SendEnv& env) {
    CommandOutcome out;
    Session& s = env.session;
    if (!GroupForCommand(s))
        return out;
    out.ran = true;
    const int group = s.cursor.CurGroup, screen = s.cursor.CurScreen;
    if (CheckGroupForSend(env, group, screen) < 0) {
        out.code = -1;
        return out;
    }
    ApplyPending(env);
    env.comm.LastFailure = {};
    out.code = Normalised(env, SendList(env, group, screen));
    FinishScreenStatus(env, out);
    return out;
}

// Counts everything as if it were sent, with no regard to the journal. Each picture, each
// non-empty clock set and the list is one transfer: 3 pictures and 1 clock set make 5 transfers.
// Items of type above 2 and clock sets without records add nothing.
SendEstimate EstimateSend(const Session& s, const Link& l, int group, int screen, bool listOnly) {
    SendEstimate e;
    const TGroupParam* g = GroupAt(s, group);
    const TScrParam* scr = g ? g->screens.at(screen) : nullptr;
    if (!scr)
        return e;
    if (g->PageCount() == 0) {
        // Nothing goes out, but the estimate still names the screen's link.
        l.EstimateTime(e, 0);
        return e;
    }
    const PictureNumbers numbers(*g);
    int transfers = 0; // each starts with a wake-up and a drained line
    if (!listOnly) {
        for (const PictureNumbers::Picture& pic : numbers.Pictures()) {
            const TItemParam& it = g->pages[pic.page].areas[pic.area].items[pic.item];
            if (it.ItemType > 2)
                continue;
            const int chunks = PictureChunks(it.Width, it.Height, Planes(*scr), Selector(*scr));
            ++e.pictures;
            ++transfers;
            e.bytes += l.PictureWireBytes(chunks);
            e.answers += l.AnswersFor(chunks);
            // Picture answers are also kept apart from the total, which includes the clock set and
            // list answers.
            e.pictureAnswers += l.AnswersFor(chunks);
        }
        for (const PictureNumbers::ClockSet& set : numbers.ClockSets()) {
            const TItemParam& it = g->pages[set.page].areas[set.area].items[set.item];
            const QList<QByteArray> records =
                ClockRecords(s, it, numbers.Number(set.page, set.area, set.item, 0));
            if (records.isEmpty())
                continue;
            ++e.clockSets;
            ++transfers;
            e.clockRecords += static_cast<int>(records.size());
            e.bytes += l.ClockSetWireBytes(records);
            e.answers += l.AnswersFor(static_cast<int>(records.size()));
        }
    }
    const ProgrammeList list = BuildProgrammeList(*g, numbers);
    e.listBlocks = static_cast<int>(list.blocks.size());
    ++transfers;
    e.bytes += l.ListWireBytes(list);
    e.answers += l.AnswersFor(e.listBlocks);
    l.EstimateTime(e, transfers);
    return e;
}

// Returns an empty estimate for a missing group or screen. Otherwise it opens a throwaway link on
// a local context copied from ctx.
SendEstimate EstimateSend(const Session& s, const CommContext& ctx, int group, int screen,
                          bool listOnly) {
    const TGroupParam* g = GroupAt(s, group);
    const TScrParam* scr = g ? g->screens.at(screen) : nullptr;
    if (!scr)
        return {};
    CommContext local;
    CopyLinkSettings(local, ctx);
    // This link sends nothing: the job's counters count the links that do.
    local.Counters = nullptr;
    local.PortSettings = ctx.PortSettings;
    return EstimateSend(s, *OpenLink(*scr, local), group, screen, listOnly);
}

// The send works on the snapshot's session. TakeRecountedFrames later carries the recounted frames
// back to the live project. The cancel flag is shared with the caller.
std::unique_ptr<SendSnapshot> TakeSendSnapshot(const Session& live, const CommSettings& settings,
                                               const std::atomic<bool>* cancel) {
    auto snap = std::make_unique<SendSnapshot>();
    snap->session = live;
    CopyLinkSettings(snap->comm, settings);
    snap->comm.Cancel = cancel;
    return snap;
}

namespace {

// The screen count shown in job progress: 1 for a screen or plan send when the current group has
// screens, otherwise the screens of the groups involved.
int ScreensOfJob(const Session& s, SendKind kind) {
    const TGroupParam* g = GroupAt(s, s.cursor.CurGroup);
    switch (kind) {
    case SendKind::Screen:
    case SendKind::Plan:
        return g && g->ScrCount() > 0 ? 1 : 0;
    case SendKind::Group:
        return g ? g->ScrCount() : 0;
    case SendKind::AllGroups: {
        int n = 0;
        for (const TGroupParam& group : s.project.groups)
            n += group.ScrCount();
        return n;
    }
    }
    return 0;
}

} // namespace

// Only Group and AllGroups put groups in the list; Screen and Plan pass none.
QList<ScreenSlot> ScreensOfSend(const Session& s, SendKind kind) {
    QList<int> groups;
    if (kind == SendKind::Group && GroupAt(s, s.cursor.CurGroup))
        groups.append(s.cursor.CurGroup);
    if (kind == SendKind::AllGroups)
        for (int g = 0; g < s.project.groups.size(); ++g)
            groups.append(g);
    return ScreensOfGroups(s, groups);
}

// Runs one send command on the snapshot and returns its outcome, messages, status lines, journal
// outcome and last failure. The progress callbacks are wrapped to add a time-left estimate per
// screen and for the whole job.
SendJobResult RunSendJob(SendSnapshot& snap, SendKind kind, const StatusCallback& status,
                         const JobProgressCallback& progress, const ProgressCallback& transfer,
                         const ScreenProgressCallback& screens,
                         const ScreenCancelFlags* screenCancel) {
    SendJobResult res;
    Session& s = snap.session;
    const int screenCount = ScreensOfJob(s, kind);

    // The time left follows the bytes answered per elapsed time, per screen
    // (the rows of a send to several at once) and for the whole job. A
    // screen's clock starts when its lane starts it, the job's with the job;
    // until a transfer is answered the estimate stands in. The estimates are
    // taken at the first transfer, when the send has recounted the frames.
    // Screens sent at once report one call at a time, so the paces need no
    // lock.
    struct Pace {
        // The order, counted from 1, in which screens started; 0 until the screen starts.
        int index = 0;
        SendEstimate estimate;
        bool estimated = false;
        QElapsedTimer clock;
        qint64 sent = 0;
        int answered = 0;
        bool over = false; // done, failed or cancelled: nothing more goes out
    };
    // Keyed by group and screen index, so rows for the same screen share one pace.
    std::map<std::pair<int, int>, Pace> paces;
    QElapsedTimer jobClock;
    jobClock.start();
    const bool listOnly = kind == SendKind::Plan;
    const QList<ScreenSlot> rows = ScreensOfSend(s, kind);
    bool jobEstimated = false;
    int started = 0;
    // A new pace's clock is a copy of the job clock, so until its lane restarts it, its elapsed
    // time counts from the start of the job.
    auto paceOf = [&](int group, int screen) -> Pace& {
        auto [at, first] = paces.try_emplace({group, screen});
        if (first)
            at->second.clock = jobClock;
        return at->second;
    };
    auto start = [&](Pace& pace) {
        if (pace.index == 0)
            pace.index = ++started;
    };
    // Every screen of a send to several at once, the ones still waiting
    // included, once the frames are recounted.
    auto estimateAll = [&] {
        // Only for sends of more than one row; a single screen is estimated at its first transfer.
        if (jobEstimated || rows.size() <= 1)
            return;
        jobEstimated = true;
        for (const ScreenSlot& row : rows) {
            Pace& pace = paceOf(row.group, row.screen);
            if (!pace.estimated) {
                pace.estimate = EstimateSend(s, snap.comm, row.group, row.screen, listOnly);
                pace.estimated = true;
            }
        }
    };
    // The total is never less than what was already sent. estimateMs is -1 while no estimate
    // exists, which leaves MeasuredMsLeft to the measured pace.
    auto screenLeft = [](const Pace& pace) {
        SendPace m;
        m.bytesDone = pace.sent;
        m.bytesTotal = std::max(pace.estimate.bytes, pace.sent);
        m.elapsedMs = pace.clock.elapsed();
        m.answered = pace.answered;
        m.estimateMs = pace.estimated ? pace.estimate.Milliseconds() : -1;
        return MeasuredMsLeft(m);
    };
    ProgressCallback onTransfer;
    if (progress || transfer || screens)
        onTransfer = [&](const SendProgress& p) {
            if (transfer)
                transfer(p);
            Pace& pace = paceOf(p.group, p.screenIndex);
            start(pace);
            // The estimate is taken from the link the transfer used, at the first transfer, when
            // the frames have been recounted.
            if (!pace.estimated && p.link) {
                pace.estimate = EstimateSend(s, *p.link, p.group, p.screenIndex, listOnly);
                pace.estimated = true;
            }
            estimateAll();
            pace.sent = p.sentBytes;
            // Left-out transfers (kResultUnchanged is 1) also count as answered.
            if (p.result >= 0)
                ++pace.answered;
            if (!progress)
                return;
            JobProgress j;
            j.screen = p.screen;
            j.screenIndex = pace.index;
            j.screenCount = screenCount;
            j.picture = p.number;
            j.total = p.total;
            j.bytesSent = p.sentBytes;
            j.bytesTotal = std::max(pace.estimate.bytes, p.sentBytes);
            if (rows.size() <= 1) {
                j.msLeft = screenLeft(pace);
            } else {
                SendPace job;
                job.elapsedMs = jobClock.elapsed();
                job.estimateMs = 0;
                for (const auto& [at, other] : paces) {
                    job.bytesDone += other.sent;
                    // A finished screen counts only what it sent, so the unsent remainder of a
                    // failed one drops out: an estimate of 1000 bytes with 400 sent then adds 400.
                    job.bytesTotal +=
                        other.over ? other.sent : std::max(other.estimate.bytes, other.sent);
                    job.answered += other.answered;
                    job.estimateMs += other.estimate.Milliseconds();
                }
                j.msLeft = MeasuredMsLeft(job);
            }
            progress(j);
        };
    // The rows of a send to several at once carry their screen's time left.
    ScreenProgressCallback onScreen;
    if (screens)
        onScreen = [&](const ScreenSendProgress& p) {
            ScreenSendProgress q = p;
            if (p.state == ScreenSendState::Sending) {
                auto at = paces.find({p.group, p.screen});
                // No pace yet, or no total yet, means the lane is starting this screen now. Its
                // clock restarts unless a transfer was already answered.
                if (at == paces.end() || p.total <= 0) {
                    // The lane starts this screen now.
                    Pace& pace = paceOf(p.group, p.screen);
                    start(pace);
                    if (pace.answered == 0)
                        pace.clock.start();
                    q.msLeft = pace.estimated ? pace.estimate.Milliseconds() : -1;
                } else {
                    q.msLeft = screenLeft(at->second);
                }
            } else if (p.state != ScreenSendState::Waiting) {
                paceOf(p.group, p.screen).over = true;
                if (p.state == ScreenSendState::Done)
                    q.msLeft = 0;
            }
            screens(q);
        };
    // Messages are collected into the result rather than shown.
    SendEnv env(s, snap.comm, status, onTransfer,
                [&res](const QString& m) { res.messages.append(m); });
    env.journal = snap.journal;
    // Why a changed-only send went in full outlasts the transfers' texts.
    QStringList notes;
    // When no note callback was set, notes are both kept for the final status and shown at once.
    if (!env.journal.note)
        env.journal.note = [&notes, &status](const QString& text) {
            notes.append(text);
            if (status)
                status(text);
        };
    env.screenProgress = onScreen;
    env.screenCancel = screenCancel;
    switch (kind) {
    case SendKind::Screen:
        res.outcome = SendCurrentScreen(env);
        break;
    case SendKind::Group:
        res.outcome = SendCurrentGroup(env);
        break;
    case SendKind::AllGroups:
        res.outcome = SendAllGroups(env);
        break;
    case SendKind::Plan:
        res.outcome = SendPlan(env);
        break;
    }
    // A changed-only send that left pictures out never says only that it
    // succeeded: what it sent, what it left out and what that relies on.
    res.journal = env.journalOutcome;
    // The left-out summary comes before the other notes.
    const QString leftOut = DescribeLeftOut(env.journalOutcome, s.Language);
    if (!leftOut.isEmpty())
        notes.prepend(leftOut);
    // Notes are added only to a successful outcome; a failure keeps its own status.
    if (res.outcome.code == 0 && !notes.isEmpty()) {
        res.outcome.status += notes.join(QStringLiteral("  "));
        if (status)
            status(res.outcome.status);
    }
    res.cancelled = res.outcome.code == kResultCancelled;
    res.sendStatus = env.sendStatus;
    // The snapshot's LastFailure is the one the send itself set.
    res.failure = snap.comm.LastFailure;
    return res;
}

// Loops stop at the shorter of the two groups at each level, so pages, areas or items added or
// removed since the snapshot are left alone. An item takes the count only if its type, text, width
// and height still match the snapshot's.
void TakeRecountedFrames(TGroupParam& lg, const TGroupParam& sg) {
    for (int p = 0; p < std::min(lg.PageCount(), sg.PageCount()); ++p)
        for (int a = 0; a < std::min(lg.pages[p].itemscrcount(), sg.pages[p].itemscrcount()); ++a) {
            TItemScrParam& la = lg.pages[p].areas[a];
            const TItemScrParam& sa = sg.pages[p].areas[a];
            for (int i = 0; i < std::min(la.itemcount(), sa.itemcount()); ++i) {
                TItemParam& li = la.items[i];
                const TItemParam& si = sa.items[i];
                // Only an item that still shows what was counted.
                if (li.ItemType == si.ItemType && li.text == si.text && li.Width == si.Width &&
                    li.Height == si.Height)
                    li.txtPageCount = si.txtPageCount;
            }
        }
}

void TakeRecountedFrames(TProject& live, const TProject& sent) {
    const qsizetype groups = std::min(live.groups.size(), sent.groups.size());
    for (qsizetype g = 0; g < groups; ++g)
        TakeRecountedFrames(live.groups[g], sent.groups[g]);
}

} // namespace quorlin
