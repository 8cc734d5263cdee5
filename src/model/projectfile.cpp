#include "projectfile.h"

#include "plainxml.h"
#include "projectfields.h"
#include "projectops.h"

#include "lang/genformfun.h"
#include "lang/ownlabels.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSysInfo>
#include <QtEndian>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <type_traits>

namespace quorlin {
namespace {

using namespace fields;

const QDate kEpoch(1899, 12, 30);

// ---------------------------------------------------------------------------
// Writing

class Writer {
public:
    QString out;

    void Open(const char* name) {
        out += QLatin1Char('<');
        out += QLatin1String(name);
        out += QLatin1Char('>');
    }
    void Close(const char* name) {
        out += QLatin1String("</");
        out += QLatin1String(name);
        out += QLatin1Char('>');
    }
    void Value(const char* name, const QString& text) {
        if (text.isEmpty()) {
            out += QLatin1Char('<');
            out += QLatin1String(name);
            out += QLatin1String("/>");
            return;
        }
        Open(name);
        Escape(text);
        Close(name);
    }
    void Value(const char* name, int v) { Value(name, QString::number(v)); }
    // Closes a record after the elements it was read with but does not know.
    template <typename R> void Close(const char* name, const R& r) {
        out += r.unknownXml;
        Close(name);
    }
    // A record holding records keeps its unknown elements after its own
    // values, before the records it holds.
    template <typename R> void Unknown(const R& r) { out += r.unknownXml; }

    template <typename R, size_t N> void Fields(const R& r, const Field<R> (&fields)[N]) {
        for (const Field<R>& f : fields) {
            switch (f.kind) {
            case Kind::Int:
            case Kind::SignedInt:
            case Kind::Index:
                Value(f.name, r.*(f.i));
                break;
            case Kind::Text:
                Value(f.name, r.*(f.s));
                break;
            case Kind::DateTime:
                Value(f.name, FormatPointDateTime(r.*(f.d)));
                break;
            }
        }
    }

private:
    // Characters are copied in runs: nearly all of a project's text needs no
    // escaping, and appending it one character at a time was most of a save.
    void Escape(const QString& text) {
        const QChar* d = text.constData();
        const qsizetype n = text.size();
        qsizetype run = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t u = d[i].unicode();
            if ((u >= 0x20 && u < 0xD800 && u != u'<' && u != u'>' && u != u'&') || u == u'\t' ||
                u == u'\n' || (u >= 0xE000 && u <= 0xFFFD))
                continue;
            if (d[i].isHighSurrogate() && i + 1 < n && d[i + 1].isLowSurrogate()) {
                ++i;
                continue;
            }
            out.append(d + run, i - run);
            run = i + 1;
            switch (u) {
            case u'<':
                out += QLatin1String("&lt;");
                break;
            case u'>':
                out += QLatin1String("&gt;");
                break;
            case u'&':
                out += QLatin1String("&amp;");
                break;
            // A raw carriage return would come back as a line feed.
            case u'\r':
                out += QLatin1String("&#13;");
                break;
            default:
                // XML 1.0 cannot carry other control characters or unpaired
                // surrogates at all; they are dropped rather than making the
                // whole file unreadable.
                break;
            }
        }
        out.append(d + run, n - run);
    }
};

// ---------------------------------------------------------------------------
// Reading

// Element names of the format are ASCII; compared without measuring `s` first,
// as this runs for every element of a file against every field of its record.
bool NameIs(QStringView name, const char* s) {
    for (QChar c : name) {
        if (*s == 0 || c.unicode() != static_cast<unsigned char>(*s))
            return false;
        ++s;
    }
    return *s == 0;
}

bool AllDigits(QStringView text) {
    for (QChar c : text) {
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return false;
    }
    return true;
}

// `Xml` is QXmlStreamReader, or PlainXmlTokens for documents in the form
// project files have.
template <typename Xml> class Reader {
    static constexpr bool kFullXml = std::is_same_v<Xml, QXmlStreamReader>;

public:
    Reader(Xml& xml, ProjectReadResult& result, int language)
        : xml_(xml), r_(result), language_(language) {}

    bool failed() const { return !error_.isEmpty(); }
    QString error() const { return error_; }

    void Document() {
        while (!xml_.atEnd() && !xml_.isStartElement())
            xml_.readNext();
        if (xml_.atEnd())
            return;
        // Files of other programs that call their root otherwise still hold
        // the project's records; a document with neither that root nor one
        // of them is something else, and opening it as an empty project
        // would let the next save overwrite it.
        const QString root = xml_.name().toString();
        int cards = 0;
        while (NextChild()) {
            const auto name = xml_.name();
            if (name == QLatin1String("ScrCardParams")) {
                if (cards >= TCardLibrary::kSlots) {
                    ++droppedCards_;
                    xml_.skipCurrentElement();
                    continue;
                }
                TScrCardParam c;
                Card(c);
                r_.project.cards.entries[cards] = c;
                r_.project.cards.count = ++cards;
                r_.hasCardTypes = true;
            } else if (name == QLatin1String("Group")) {
                TGroupParam g;
                Group(g);
                if (r_.project.groups.size() >= TProject::kGroupLimit)
                    ++droppedGroups_;
                else
                    r_.project.groups.append(std::move(g));
            } else {
                KeepUnknown(r_.project.unknownXml);
            }
            if (failed())
                return;
        }
        if (root != QLatin1String("Setting") && !r_.hasCardTypes && r_.project.groups.isEmpty() &&
            droppedGroups_ == 0) {
            error_ = T("read.notProject").arg(root);
            return;
        }
        if (droppedCards_)
            Warn(T("read.extraCards").arg(droppedCards_).arg(TCardLibrary::kSlots));
        if (clamped_)
            Warn(T("read.clamped").arg(clamped_).arg(clampExamples_.join(QStringLiteral(", "))));
        if (droppedGroups_)
            Warn(T("read.extraGroups").arg(droppedGroups_).arg(TProject::kGroupLimit));
    }

private:
    // Moves to the next child start element of the current element; false at its end.
    bool NextChild() {
        if (failed())
            return false;
        while (!xml_.atEnd()) {
            const auto t = xml_.readNext();
            if (t == QXmlStreamReader::StartElement)
                return true;
            if (t == QXmlStreamReader::EndElement)
                return false;
        }
        return false;
    }

    void Fail(const QString& why) {
        if (error_.isEmpty())
            error_ = T("read.position").arg(xml_.lineNumber()).arg(xml_.columnNumber()).arg(why);
    }
    // What the reader did not keep: shown, and a reason not to write the file back.
    void Warn(const QString& w) {
        r_.warnings.append(w);
        r_.losses.append(w);
    }
    // Shown only: nothing was lost.
    void Note(const QString& w) { r_.warnings.append(w); }

    // Appends the current element, with everything in it, to `into` as XML
    // text. Iterative, so that no depth of nesting can exhaust the stack.
    void KeepUnknown(QString& into) {
        if constexpr (!kFullXml) {
            // Unknown elements are kept as QXmlStreamWriter writes them, so
            // the full reader takes the document.
            Q_UNUSED(into);
            xml_.giveUp();
            return;
        } else {
            KeepUnknownXml(into);
        }
    }

    void KeepUnknownXml(QString& into) {
        const qsizetype start = into.size();
        // A carriage return the element held as "&#13;" is written back as
        // one: written raw, the next read would take it for a line end and
        // give an LF.
        const auto crKept = qScopeGuard([&into, start] {
            for (qsizetype i = into.size() - 1; i >= start; --i)
                if (into[i] == QLatin1Char('\r'))
                    into.replace(i, 1, QStringLiteral("&#13;"));
        });
        QXmlStreamWriter w(&into);
        int depth = 0;
        while (!xml_.hasError()) {
            if (xml_.isStartElement())
                ++depth;
            else if (xml_.isEndElement())
                --depth;
            w.writeCurrentToken(xml_);
            if (depth == 0 || xml_.atEnd())
                return;
            xml_.readNext();
        }
    }

    // The text of the current element and of everything nested in it, read
    // without recursion so that no depth of nesting can exhaust the stack.
    QString ReadText() {
        QString text;
        int depth = 1;
        while (depth > 0 && !xml_.atEnd()) {
            switch (xml_.readNext()) {
            case QXmlStreamReader::StartElement:
                ++depth;
                break;
            case QXmlStreamReader::EndElement:
                --depth;
                break;
            case QXmlStreamReader::Characters:
            case QXmlStreamReader::EntityReference:
                text += xml_.text();
                break;
            default:
                break;
            }
        }
        return text;
    }

    // `index`: a list position, where "no selection" is written as -1 and must
    // come back as such, not as the 1 its digits would give.
    int ReadInt(bool isSigned, int lo = INT_MIN, int hi = INT_MAX, bool index = false) {
        // A view into the document when it outlives the reading; QXmlStreamReader
        // reuses the storage of names.
        const auto name = ElementName();
        const QString text = ReadText();
        // Nearly every number of a file: plain digits that fit, read at once.
        if (text.size() <= 9 && !text.isEmpty() && AllDigits(text)) {
            const int v = text.toInt();
            if (v >= lo && v <= hi)
                return v;
        }
        if (index && text.trimmed().startsWith(QLatin1Char('-')))
            return -1;
        const QString digits = isSigned ? LeadingSignedInteger(text) : DigitsOnly(text);
        const std::optional<int> v = ParseInt32(digits);
        if (!v) {
            Fail(T("read.int32").arg(text.left(40), name));
            return 0;
        }
        if (*v < lo || *v > hi) {
            const int bounded = std::clamp(*v, lo, hi);
            if (clamped_++ < kClampExamples)
                clampExamples_.append(QStringLiteral("%1 %2 -> %3").arg(name).arg(*v).arg(bounded));
            return bounded;
        }
        return *v;
    }

    auto ElementName() const {
        if constexpr (kFullXml)
            return xml_.name().toString();
        else
            return xml_.name();
    }

    // Reads the current element if it is one of `fields`; true when it was.
    template <typename R, size_t N> bool TryField(R& r, const Field<R> (&fields)[N]) {
        const QStringView name = xml_.name();
        for (const Field<R>& f : fields) {
            if (!NameIs(name, f.name))
                continue;
            switch (f.kind) {
            case Kind::Int:
                r.*(f.i) = ReadInt(false, f.lo, f.hi);
                break;
            case Kind::SignedInt:
                r.*(f.i) = ReadInt(true, f.lo, f.hi);
                break;
            case Kind::Index:
                r.*(f.i) = ReadInt(false, f.lo, f.hi, true);
                break;
            case Kind::Text:
                r.*(f.s) = ReadText();
                break;
            case Kind::DateTime: {
                const QString text = ReadText().trimmed();
                if (text.isEmpty()) {
                    r.*(f.d) = 0;
                    break;
                }
                // One field in another locale's form must not cost the operator
                // the whole programme: it keeps its default and is reported.
                const std::optional<double> v = ParsePointDateTime(text);
                if (!v)
                    Warn(T("read.dateTime").arg(text.left(40), QLatin1String(f.name)));
                else
                    r.*(f.d) = *v;
                break;
            }
            }
            return true;
        }
        return false;
    }

    // Reads an element holding only value elements.
    template <typename R, size_t N> void Values(R& r, const Field<R> (&fields)[N]) {
        while (NextChild()) {
            if (!TryField(r, fields))
                KeepUnknown(r.unknownXml);
        }
    }

    void Card(TScrCardParam& c) {
        while (NextChild()) {
            if (!TryField(c, kCardFields))
                KeepUnknown(c.unknownXml);
        }
        // Unit boards narrower than 4 or lower than 2 pixels do not exist. A
        // missing size gets the same correction as a zero one: the writer always
        // writes the element, so leaving it at 0 would turn into 64 or 32 only
        // on the next reading and a read-save cycle would not be stable.
        if (c.scrCardWidth < 4)
            c.scrCardWidth = 64;
        if (c.scrCardHeight < 2)
            c.scrCardHeight = 32;
    }

    // Applies a count element to a slot array filled from the document. The
    // texts are made only for a warning: looking labels up for every area and
    // item of a large project cost more than reading their values.
    template <typename Arr, typename Where>
    void ApplyCount(Arr& arr, int count, int dropped, const char* whatKey, const Where& where) {
        if (dropped)
            Warn(T("read.beyondCapacity")
                     .arg(where())
                     .arg(dropped)
                     .arg(T(whatKey))
                     .arg(Arr::capacity()));
        if (count < arr.size()) {
            Warn(T("read.beyondCount")
                     .arg(where())
                     .arg(arr.size() - count)
                     .arg(T(whatKey))
                     .arg(count));
            arr.truncate(count);
        } else if (count > arr.size()) {
            Note(T("read.countLowered").arg(where()).arg(count).arg(T(whatKey)).arg(arr.size()));
        }
    }

    template <typename Arr, typename T> void Put(Arr& arr, T&& value, int& dropped) {
        if (!arr.append(std::forward<T>(value)))
            ++dropped;
    }

    void Group(TGroupParam& g) {
        int scrCount = 0, pageCount = 0, droppedScreens = 0, droppedPages = 0;
        QList<bool> hasSend, hasCard;
        while (NextChild()) {
            const auto name = xml_.name();
            if (name == QLatin1String("ScrCount")) {
                scrCount = ReadInt(false);
            } else if (name == QLatin1String("PageCount")) {
                pageCount = ReadInt(false);
            } else if (name == QLatin1String("Screen")) {
                TScrParam s;
                bool send = false, card = false;
                Screen(s, send, card);
                if (!g.screens.full()) {
                    hasSend.append(send);
                    hasCard.append(card);
                }
                Put(g.screens, std::move(s), droppedScreens);
            } else if (name == QLatin1String("Page")) {
                TPageParam p;
                Page(p);
                Put(g.pages, std::move(p), droppedPages);
            } else if (!TryField(g, kGroupFields)) {
                KeepUnknown(g.unknownXml);
            }
            if (failed())
                return;
        }
        const auto where = [&] { return T("read.inGroup").arg(g.GroupName); };
        ApplyCount(g.screens, scrCount, droppedScreens, "read.screens", where);
        ApplyCount(g.pages, pageCount, droppedPages, "read.pages", where);
        // A screen always has both parameter records; one the file lacks gets
        // the defaults of a new screen in this group.
        for (int i = 0; i < g.screens.size(); ++i) {
            if (!hasSend[i])
                g.screens[i].SendParam = NewScreenSendParam();
            if (!hasCard[i])
                g.screens[i].CardParam = NewScreenCardParam(g.width, g.height);
        }
    }

    void Screen(TScrParam& s, bool& hasSend, bool& hasCard) {
        while (NextChild()) {
            const auto name = xml_.name();
            if (name == QLatin1String("ScrSendParam")) {
                Values(s.SendParam, kSendFields);
                hasSend = true;
            } else if (name == QLatin1String("ScrCardParam")) {
                Card(s.CardParam);
                hasCard = true;
            } else if (!TryField(s, kScreenFields)) {
                KeepUnknown(s.unknownXml);
            }
        }
    }

    void Page(TPageParam& p) {
        int areaCount = 0, droppedAreas = 0, droppedSplits = 0;
        while (NextChild()) {
            const auto name = xml_.name();
            if (name == QLatin1String("itemscrcount")) {
                areaCount = ReadInt(false);
            } else if (name == QLatin1String("ItemSpl")) {
                TItemSplParam s;
                Values(s, kSplitFields);
                Put(p.splits, s, droppedSplits);
            } else if (name == QLatin1String("ItemScr")) {
                TItemScrParam a;
                Area(a);
                Put(p.areas, std::move(a), droppedAreas);
            } else if (!TryField(p, kPageFields)) {
                KeepUnknown(p.unknownXml);
            }
            if (failed())
                return;
        }
        const auto where = [&] { return T("read.inPage").arg(p.pagename); };
        ApplyCount(p.areas, areaCount, droppedAreas, "read.areas", where);
        // Split lines follow the area count: always one fewer.
        const int splitCount = std::max(0, p.areas.size() - 1);
        ApplyCount(p.splits, splitCount, droppedSplits, "read.splitLines", where);
        if (p.splits.size() < splitCount) {
            // Areas without the split lines that made them cannot be edited
            // consistently; keep as many areas as there are lines for.
            Warn(T("read.noSplitLines").arg(where()).arg(p.areas.size() - p.splits.size() - 1));
            p.areas.truncate(p.splits.size() + 1);
        }
    }

    void Area(TItemScrParam& a) {
        int itemCount = 0, dropped = 0;
        while (NextChild()) {
            const auto name = xml_.name();
            if (name == QLatin1String("itemcount")) {
                itemCount = ReadInt(false);
            } else if (name == QLatin1String("Item")) {
                TItemParam it;
                Item(it);
                Put(a.items, std::move(it), dropped);
            } else if (!TryField(a, kAreaFields)) {
                KeepUnknown(a.unknownXml);
            }
            if (failed())
                return;
        }
        ApplyCount(a.items, itemCount, dropped, "read.items",
                   [&] { return T("read.inArea").arg(a.ItemscrName); });
    }

    void Item(TItemParam& it) {
        int clockCount = 0, dropped = 0;
        while (NextChild()) {
            const auto name = xml_.name();
            if (name == QLatin1String("ClockCount")) {
                clockCount = ReadInt(false);
            } else if (name == QLatin1String("Clock")) {
                TClockFieldPage c;
                Values(c, kClockFields);
                Put(it.clocks, c, dropped);
            } else if (!TryField(it, kItemFields)) {
                KeepUnknown(it.unknownXml);
            }
            if (failed())
                return;
        }
        ApplyCount(it.clocks, clockCount, dropped, "read.clockFields",
                   [&] { return T("read.inItem").arg(it.ItemName); });
    }

    QString T(const char* key) const { return OwnLabel(language_, key); }

    Xml& xml_;
    ProjectReadResult& r_;
    int language_;
    QString error_;
    int droppedCards_ = 0;
    int droppedGroups_ = 0;
    static constexpr int kClampExamples = 3;
    int clamped_ = 0;
    QStringList clampExamples_;
};

} // namespace

// ---------------------------------------------------------------------------

QString FormatPointDateTime(double days) {
    if (!std::isfinite(days))
        days = 0;
    // Whole seconds, as the date-time text carries no fractions.
    // 0001-01-01 to the last second of 9999-12-31.
    const double clamped = std::clamp(days, -693593.0, 2958466.0 - 1.0 / 86400.0);
    long long totalSeconds = std::llround(clamped * 86400.0);
    long long dayPart = totalSeconds / 86400;
    long long secPart = totalSeconds % 86400;
    if (secPart < 0) {
        // Before the epoch the fraction still counts forward from midnight.
        secPart = -secPart;
    }
    const QDate date = kEpoch.addDays(dayPart);
    QString text = date.toString(QStringLiteral("yyyy-MM-dd"));
    if (secPart != 0) {
        text += QStringLiteral(" %1:%2:%3")
                    .arg(secPart / 3600, 2, 10, QLatin1Char('0'))
                    .arg((secPart / 60) % 60, 2, 10, QLatin1Char('0'))
                    .arg(secPart % 60, 2, 10, QLatin1Char('0'));
    }
    return text;
}

namespace {

// A two-digit year as Windows reads it by default: 30..99 in the 1900s, 00..29
// in the 2000s.
int FullYear(const QString& digits) {
    const int y = digits.toInt();
    if (digits.size() > 2)
        return y;
    return y < 30 ? 2000 + y : 1900 + y;
}

} // namespace

std::optional<double> ParsePointDateTime(const QString& text) {
    // The date-time forms Windows writes in common locales. Group 1..3 are the
    // date's three numbers, 4 its first separator; the time is optional and may
    // carry an AM/PM marker before or after it.
    //   yyyy-MM-dd, yyyy/M/d, yyyy.MM.dd           (ISO, Chinese, Japanese, Korean, Hungarian)
    //   M/d/yyyy h:mm:ss AM                        (English, United States)
    //   dd/MM/yyyy, dd.MM.yyyy, dd-MM-yyyy HH:mm   (British, French, German, Dutch, Russian)
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*(\d{1,4})([-/.])(\d{1,2})[-/.](\d{1,4})\.?)"
                       R"((?:(?:\s+|T)(?:(AM|PM|A\.M\.|P\.M\.|上午|下午)\s*)?)"
                       R"((\d{1,2}):(\d{1,2})(?::(\d{1,2}))?(?:[.,]\d+)?)"
                       R"((?:\s*(AM|PM|A\.M\.|P\.M\.|上午|下午))?)?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QString a = m.captured(1), b = m.captured(3), c = m.captured(4);
    const QString marker = (m.captured(5) + m.captured(9)).toUpper();
    if (!m.captured(5).isEmpty() && !m.captured(9).isEmpty())
        return std::nullopt;
    QDate date;
    if (a.size() >= 3) {
        // The year first: always year, month, day.
        if (c.size() > 2)
            return std::nullopt;
        date = QDate(a.toInt(), b.toInt(), c.toInt());
    } else {
        if (c.size() == 3)
            return std::nullopt;
        const int year = FullYear(c);
        const QDate monthFirst(year, a.toInt(), b.toInt());
        const QDate dayFirst(year, b.toInt(), a.toInt());
        // Where both orders give a valid date, a 12-hour clock means the United
        // States form (month first); every other locale puts the day first.
        if (monthFirst.isValid() && dayFirst.isValid())
            date = marker.isEmpty() ? dayFirst : monthFirst;
        else
            date = monthFirst.isValid() ? monthFirst : dayFirst;
    }
    if (!date.isValid())
        return std::nullopt;
    int h = 0, mi = 0, s = 0;
    if (m.capturedLength(6) > 0) {
        h = m.captured(6).toInt();
        mi = m.captured(7).toInt();
        s = m.capturedLength(8) > 0 ? m.captured(8).toInt() : 0;
        if (!marker.isEmpty()) {
            if (h < 1 || h > 12)
                return std::nullopt;
            const bool pm = marker.startsWith(QLatin1Char('P')) || marker == QStringLiteral("下午");
            h = h % 12 + (pm ? 12 : 0);
        }
        if (h > 23 || mi > 59 || s > 59)
            return std::nullopt;
    }
    const double day = static_cast<double>(kEpoch.daysTo(date));
    const double fraction = (h * 3600 + mi * 60 + s) / 86400.0;
    return day < 0 ? day - fraction : day + fraction;
}

QByteArray SerializeProject(const TProject& project) {
    Writer w;
    w.out.reserve(64 * 1024);
    w.out += QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n");
    w.Open("Setting");
    w.Unknown(project);
    for (int i = 0; i < project.cards.count && i < TCardLibrary::kSlots; ++i) {
        w.Open("ScrCardParams");
        w.Fields(project.cards.entries[i], kCardFields);
        w.Close("ScrCardParams", project.cards.entries[i]);
    }
    for (const TGroupParam& g : project.groups) {
        w.Open("Group");
        w.Fields(g, kGroupFields);
        w.Value("ScrCount", g.ScrCount());
        w.Value("PageCount", g.PageCount());
        w.Unknown(g);
        for (const TScrParam& s : g.screens) {
            w.Open("Screen");
            w.Fields(s, kScreenFields);
            w.Unknown(s);
            w.Open("ScrSendParam");
            w.Fields(s.SendParam, kSendFields);
            w.Close("ScrSendParam", s.SendParam);
            w.Open("ScrCardParam");
            w.Fields(s.CardParam, kCardFields);
            w.Close("ScrCardParam", s.CardParam);
            w.Close("Screen");
        }
        for (const TPageParam& p : g.pages) {
            w.Open("Page");
            w.Fields(p, kPageFields);
            w.Value("itemscrcount", p.itemscrcount());
            w.Unknown(p);
            for (int i = 0; i + 1 < p.itemscrcount() && i < p.splits.size(); ++i) {
                w.Open("ItemSpl");
                w.Fields(p.splits[i], kSplitFields);
                w.Close("ItemSpl", p.splits[i]);
            }
            for (const TItemScrParam& a : p.areas) {
                w.Open("ItemScr");
                w.Fields(a, kAreaFields);
                w.Value("itemcount", a.itemcount());
                w.Unknown(a);
                for (const TItemParam& it : a.items) {
                    w.Open("Item");
                    w.Fields(it, kItemFields);
                    w.Value("ClockCount", it.ClockCount());
                    w.Unknown(it);
                    for (const TClockFieldPage& c : it.clocks) {
                        w.Open("Clock");
                        w.Fields(c, kClockFields);
                        w.Close("Clock", c);
                    }
                    w.Close("Item");
                }
                w.Close("ItemScr");
            }
            w.Close("Page");
        }
        w.Close("Group");
    }
    w.Close("Setting");
    w.out += QLatin1String("\r\n");

    QByteArray bytes(2 + w.out.size() * 2, Qt::Uninitialized);
    bytes[0] = '\xFF';
    bytes[1] = '\xFE';
    qToLittleEndian<quint16>(w.out.constData(), w.out.size(), bytes.data() + 2);
    return bytes;
}

bool WriteProjectFile(const TProject& project, const QString& path, QString* error, int language,
                      std::int64_t maxBytes) {
    const QByteArray bytes = SerializeProject(project);
    if (bytes.size() > maxBytes) {
        // Rounded up, so that a file just over the limit never reads as at it.
        const double tenths = std::ceil(double(bytes.size()) * 10 / (1 << 20));
        if (error)
            *error = OwnLabel(language, "save.tooLarge")
                         .arg(path, QString::number(tenths / 10, 'f', 1))
                         .arg(maxBytes >> 20);
        return false;
    }
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = OwnLabel(language, "read.cannotWrite").arg(path, f.errorString());
        return false;
    }
    if (f.write(bytes) != bytes.size() || !f.commit()) {
        if (error)
            *error = OwnLabel(language, "read.cannotWrite").arg(path, f.errorString());
        f.cancelWriting();
        return false;
    }
    return true;
}

namespace {

// Reads a document in the plain form; nothing when it leaves that form or the
// reader refuses it, so that QXmlStreamReader reads it again and words why.
std::optional<ProjectReadResult> ReadPlainDocument(QStringView text, int language) {
    ProjectReadResult result;
    PlainXmlTokens tokens(text);
    Reader<PlainXmlTokens> reader(tokens, result, language);
    reader.Document();
    while (!tokens.atEnd())
        tokens.readNext();
    if (reader.failed() || tokens.gaveUp())
        return std::nullopt;
    result.ok = true;
    return result;
}

} // namespace

ProjectReadResult ParseProjectDocument(const QByteArray& data, int language) {
    ProjectReadResult result;
    if (data.trimmed().isEmpty()) {
        result.error = OwnLabel(language, "read.empty");
        return result;
    }
    // Decode the byte-order marks ourselves so that the declaration's
    // "UTF-16" never has to guess the byte order.
    QString copy;
    QStringView text;
    bool decoded = false;
    if (data.startsWith("\xFF\xFE") && data.size() % 2 == 0) {
        const char* units = data.constData() + 2;
        const qsizetype count = (data.size() - 2) / 2;
        // The file's own bytes serve as the text where they can.
        if (QSysInfo::ByteOrder == QSysInfo::LittleEndian &&
            reinterpret_cast<quintptr>(units) % alignof(char16_t) == 0) {
            text = QStringView(reinterpret_cast<const char16_t*>(units), count);
        } else {
            copy = QString::fromUtf16(reinterpret_cast<const char16_t*>(units), count);
            text = copy;
        }
        decoded = true;
    } else if (data.startsWith("\xFE\xFF") && data.size() % 2 == 0) {
        QByteArray swapped = data.mid(2);
        for (qsizetype i = 0; i + 1 < swapped.size(); i += 2)
            std::swap(swapped[i], swapped[i + 1]);
        copy = QString::fromUtf16(reinterpret_cast<const char16_t*>(swapped.constData()),
                                  swapped.size() / 2);
        text = copy;
        decoded = true;
    }
    if (decoded) {
        if (std::optional<ProjectReadResult> plain = ReadPlainDocument(text, language))
            return std::move(*plain);
    }
    QXmlStreamReader xml;
    if (decoded)
        xml.addData(text.toString());
    else
        xml.addData(data);
    Reader<QXmlStreamReader> reader(xml, result, language);
    reader.Document();
    if (reader.failed()) {
        result.error = reader.error();
        return result;
    }
    // Read to the end so that damage after the last record is noticed too.
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError()) {
        result.error = OwnLabel(language, "read.position")
                           .arg(xml.lineNumber())
                           .arg(xml.columnNumber())
                           .arg(xml.errorString());
        return result;
    }
    result.ok = true;
    return result;
}

namespace {

// Up to `maxBytes` of `f`, in a buffer the size of the file: asking
// QIODevice::read for the limit at once would allocate the whole limit for
// every load (512 MB, given back when the load ends), so that every page
// the file fills would be new to the process each time. A file that grew
// since its size was taken is read on, up to the limit.
QByteArray ReadAtMost(QFile& f, qint64 maxBytes) {
    QByteArray bytes = f.read(std::clamp<qint64>(f.size(), 0, maxBytes));
    while (bytes.size() < maxBytes) {
        const QByteArray more = f.read(std::min<qint64>(qint64{1} << 20, maxBytes - bytes.size()));
        if (more.isEmpty())
            break;
        bytes += more;
    }
    return bytes;
}

} // namespace

ProjectReadResult ReadProjectFile(const QString& path, int language) {
    // Only regular files of a bounded size: a device or a pipe named as the
    // project would otherwise be read forever.
    const QFileInfo info(path);
    if (info.exists() && (!info.isFile() || info.size() > kMaxProjectFileBytes)) {
        ProjectReadResult r;
        r.error = OwnLabel(language, "read.notRegular").arg(path).arg(kMaxProjectFileBytes >> 20);
        return r;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ProjectReadResult r;
        r.error = OwnLabel(language, "read.cannotOpen").arg(path, f.errorString());
        return r;
    }
    ProjectReadResult r = ParseProjectDocument(ReadAtMost(f, kMaxProjectFileBytes + 1), language);
    if (!r.ok)
        r.error = OwnLabel(language, "read.notReadable").arg(path, r.error);
    return r;
}

} // namespace quorlin
