/*
 * Reads RTF into a QTextDocument in one pass over its characters. Braces push and pop a GroupState
 * stack, control words are looked up in a table and applied to the current state, and all other
 * characters become 8-bit bytes or Unicode characters. Bytes are collected and decoded in the code
 * page of the run's font only when the run is flushed. A flush happens before every group change
 * and every control word, so each change of format starts a new piece of text. The font and colour
 * tables are gathered while their destinations are open and are looked up when formats are built.
 * Paragraph marks are deferred so that no empty block is left at the end, and table cells become
 * spaces within one line.
 */
#include "render/rtfreader.h"

#include "lang/codepage.h"

#include <QColor>
#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace quorlin {
namespace {

// Nesting beyond this is garbage; deeper groups share the innermost state
// instead of growing the stack.
constexpr int kMaxDepth = 512;
// Parameters are saturated here while their digits are read.
constexpr int kMaxParam = 1'000'000'000;
// Half points: 1 pt to the 1638 pt that Windows rich-edit controls allow.
constexpr int kMinHalfPoints = 2;
constexpr int kMaxHalfPoints = 3276;
// The size used when \fs has no parameter, after \plain, and at the start: 24 half points, which
// is 12 pt.
constexpr int kDefaultHalfPoints = 24;
constexpr int kMaxUc = 16;
// Empty cells in a row add a gap each, up to this many in a row.
constexpr int kMaxGaps = 64;

// Where the bytes and characters that are read go: into the document, into the font or colour
// table being built, or nowhere.
enum class Dest { Text, FontTable, ColorTable, Skip };

// What the text that follows is, as \loch, \hich, \dbch, \rtlch and \ltrch
// announce it. Writers give East Asian text its own font, size, weight and
// slant this way.
enum class RunType { None, Latin, EastAsian, Complex };

// The East Asian properties where they differ from the run's own; unset
// ones follow the run.
struct EastAsianProps {
    // A member is set by \f, \fs, \b or \i (or their \af forms) only while the run type is East
    // Asian, and \plain clears them all.
    std::optional<int> font;
    std::optional<int> halfPoints;
    std::optional<bool> bold;
    std::optional<bool> italic;
};

// Everything that a group restores at its closing brace. A copy is pushed when a group opens and
// copied back when it closes, so any change made inside a group ends with the group.
struct GroupState {
    Dest dest = Dest::Text;
    int font = -1; // -1: the default font (\deff)
    // Font size in half points; Format halves it, so 24 gives 12 pt.
    int halfPoints = kDefaultHalfPoints;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    // color and highlight are indices into the colour table; a highlight of 0 means no highlight.
    int color = 0;
    int highlight = 0;
    int uc = 1;
    Qt::Alignment align = Qt::AlignLeft;
    // Decides whether the control words that follow change the East Asian properties or the run's
    // own.
    RunType run = RunType::None;
    EastAsianProps eastAsian;
    bool inTable = false;  // \intbl: the paragraph is in a table cell
    bool deleted = false;  // \deleted: removed under change tracking
    bool listText = false; // the bullet or number a list item shows
};

// One entry of the font table. Its charset chooses the code page used for its name and for text
// written in that font.
struct FontEntry {
    QString name;
    int charset = 0;
};

// Each control word that the reader acts on. Names missing from Words() map to Unknown and are
// ignored.
enum class Word {
    Unknown,
    Ansi,
    AnsiCpg,
    Deff,
    FontTbl,
    ColorTbl,
    SkipDest,
    Font,
    FCharset,
    Red,
    Green,
    Blue,
    FontSize,
    Bold,
    Italic,
    Underline,
    UnderlineNone,
    Color,
    Highlight,
    Plain,
    Pard,
    Loch,
    Hich,
    Dbch,
    Rtlch,
    Ltrch,
    // AssocFont to AssocItalic must stay consecutive and in this order, because ControlWord
    // indexes a four-entry table by their offset from AssocFont.
    AssocFont,
    AssocFontSize,
    AssocBold,
    AssocItalic,
    InTable,
    Cell,
    Row,
    NestRow,
    Deleted,
    ListText,
    AlignLeft,
    AlignCenter,
    AlignRight,
    AlignJustify,
    Par,
    Line,
    Tab,
    Unicode,
    UnicodeSkip,
    Bin,
    EmDash,
    EnDash,
    Bullet,
    LQuote,
    RQuote,
    LDblQuote,
    RDblQuote,
    EmSpace,
    EnSpace,
};

// Maps control-word names (letters only, matched with case) to the action taken. The table is
// built once, on the first call. Several underline styles share ul's action, and nestcell shares
// cell's.
const QHash<QString, Word>& Words() {
    static const QHash<QString, Word> words{
        {QStringLiteral("ansi"), Word::Ansi},
        {QStringLiteral("ansicpg"), Word::AnsiCpg},
        {QStringLiteral("deff"), Word::Deff},
        {QStringLiteral("fonttbl"), Word::FontTbl},
        {QStringLiteral("colortbl"), Word::ColorTbl},
        // Destinations whose text is not document text.
        {QStringLiteral("stylesheet"), Word::SkipDest},
        {QStringLiteral("info"), Word::SkipDest},
        {QStringLiteral("pict"), Word::SkipDest},
        {QStringLiteral("object"), Word::SkipDest},
        {QStringLiteral("nonshppict"), Word::SkipDest},
        {QStringLiteral("header"), Word::SkipDest},
        {QStringLiteral("headerl"), Word::SkipDest},
        {QStringLiteral("headerr"), Word::SkipDest},
        {QStringLiteral("headerf"), Word::SkipDest},
        {QStringLiteral("footer"), Word::SkipDest},
        {QStringLiteral("footerl"), Word::SkipDest},
        {QStringLiteral("footerr"), Word::SkipDest},
        {QStringLiteral("footerf"), Word::SkipDest},
        {QStringLiteral("footnote"), Word::SkipDest},
        {QStringLiteral("fldinst"), Word::SkipDest},
        {QStringLiteral("pntext"), Word::SkipDest},
        {QStringLiteral("pntxta"), Word::SkipDest},
        {QStringLiteral("pntxtb"), Word::SkipDest},
        {QStringLiteral("listtext"), Word::ListText},
        {QStringLiteral("listtable"), Word::SkipDest},
        {QStringLiteral("listoverridetable"), Word::SkipDest},
        {QStringLiteral("rsidtbl"), Word::SkipDest},
        {QStringLiteral("revtbl"), Word::SkipDest},
        {QStringLiteral("filetbl"), Word::SkipDest},
        {QStringLiteral("xe"), Word::SkipDest},
        {QStringLiteral("tc"), Word::SkipDest},
        {QStringLiteral("f"), Word::Font},
        {QStringLiteral("fcharset"), Word::FCharset},
        {QStringLiteral("red"), Word::Red},
        {QStringLiteral("green"), Word::Green},
        {QStringLiteral("blue"), Word::Blue},
        {QStringLiteral("fs"), Word::FontSize},
        {QStringLiteral("b"), Word::Bold},
        {QStringLiteral("i"), Word::Italic},
        {QStringLiteral("ul"), Word::Underline},
        {QStringLiteral("uld"), Word::Underline},
        {QStringLiteral("uldb"), Word::Underline},
        {QStringLiteral("ulw"), Word::Underline},
        {QStringLiteral("ulnone"), Word::UnderlineNone},
        {QStringLiteral("cf"), Word::Color},
        {QStringLiteral("highlight"), Word::Highlight},
        {QStringLiteral("plain"), Word::Plain},
        {QStringLiteral("loch"), Word::Loch},
        {QStringLiteral("hich"), Word::Hich},
        {QStringLiteral("dbch"), Word::Dbch},
        {QStringLiteral("rtlch"), Word::Rtlch},
        {QStringLiteral("ltrch"), Word::Ltrch},
        {QStringLiteral("af"), Word::AssocFont},
        {QStringLiteral("afs"), Word::AssocFontSize},
        {QStringLiteral("ab"), Word::AssocBold},
        {QStringLiteral("ai"), Word::AssocItalic},
        {QStringLiteral("intbl"), Word::InTable},
        {QStringLiteral("cell"), Word::Cell},
        {QStringLiteral("nestcell"), Word::Cell},
        {QStringLiteral("row"), Word::Row},
        {QStringLiteral("nestrow"), Word::NestRow},
        {QStringLiteral("deleted"), Word::Deleted},
        {QStringLiteral("pard"), Word::Pard},
        {QStringLiteral("ql"), Word::AlignLeft},
        {QStringLiteral("qc"), Word::AlignCenter},
        {QStringLiteral("qr"), Word::AlignRight},
        {QStringLiteral("qj"), Word::AlignJustify},
        {QStringLiteral("par"), Word::Par},
        {QStringLiteral("line"), Word::Line},
        {QStringLiteral("tab"), Word::Tab},
        {QStringLiteral("u"), Word::Unicode},
        {QStringLiteral("uc"), Word::UnicodeSkip},
        {QStringLiteral("bin"), Word::Bin},
        {QStringLiteral("emdash"), Word::EmDash},
        {QStringLiteral("endash"), Word::EnDash},
        {QStringLiteral("bullet"), Word::Bullet},
        {QStringLiteral("lquote"), Word::LQuote},
        {QStringLiteral("rquote"), Word::RQuote},
        {QStringLiteral("ldblquote"), Word::LDblQuote},
        {QStringLiteral("rdblquote"), Word::RDblQuote},
        {QStringLiteral("emspace"), Word::EmSpace},
        {QStringLiteral("enspace"), Word::EnSpace},
    };
    return words;
}

// Windows-1252, the code page of every charset other than the Chinese ones.
QString DecodeWindows1252(const QByteArray& bytes) {
    static constexpr char16_t kHigh[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // Bytes 0x80 to 0x9F are looked up in kHigh. Every other byte becomes the code point of
        // the same value, so 0x41 gives 'A' and 0xE9 gives U+00E9.
        out.append(b >= 0x80 && b < 0xA0 ? QChar(kHigh[b - 0x80]) : QChar(char16_t(b)));
    }
    return out;
}

// -1 for a character that is no hex digit.
int HexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

bool IsAsciiLetter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool IsDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Characters that QTextCursor::insertText would turn into structure (blocks,
// frames, objects) or that no line can show.
bool Droppable(QChar c) {
    // The line separator U+2028, which \line inserts, is not in this set, so it survives as a line
    // break inside a block.
    const char16_t u = c.unicode();
    return (u < 0x20 && u != u'\t') || u == 0x7F || u == QChar::ParagraphSeparator || u == 0xFDD0 ||
           u == 0xFDD1 || u == QChar::ObjectReplacementCharacter;
}

// Ideographs, kana, hangul, CJK punctuation and full-width forms: the text
// that a run's East Asian properties apply to.
bool IsEastAsian(QChar c) {
    // Each test looks at one UTF-16 unit, and surrogate halves match none of the ranges.
    const char16_t u = c.unicode();
    return (u >= 0x1100 && u <= 0x11FF) || (u >= 0x2E80 && u <= 0x9FFF) ||
           (u >= 0xA960 && u <= 0xA97F) || (u >= 0xAC00 && u <= 0xD7AF) ||
           (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) ||
           (u >= 0xFF00 && u <= 0xFFEF);
}

// The character a bullet of a symbol font stands for. List bullets come in
// the Symbol or Wingdings encoding (or as the private-use characters
// U+F0xx that stand for it); no font on a sign has those glyphs.
QChar BulletFor(int code, bool wingdings) {
    if (wingdings) {
        switch (code) {
        case 0x6C:
            return QChar(0x25CF); // black circle
        case 0x6E:
            return QChar(0x25A0); // black square
        case 0x71:
            return QChar(0x2751); // shadowed square
        case 0x76:
            return QChar(0x2756); // diamond minus x
        case 0xA7:
            return QChar(0x25AA); // small square
        case 0xD8:
            return QChar(0x27A2); // arrowhead
        case 0xFC:
            return QChar(0x2713); // check mark
        default:
            break;
        }
    }
    // Any other code, and any code at all when the font is not Wingdings, becomes the ordinary
    // bullet U+2022.
    return QChar(0x2022);
}

// Nothing resets the position, stacks or tables, so one instance reads one document, once.
class RtfReader {
public:
    // in_ refers to the caller's string, which must outlive the reader. The cursor starts at the
    // document's start.
    RtfReader(const QString& in, QTextDocument* doc) : in_(in), cursor_(doc) {}

    void Run() {
        cursor_.beginEditBlock();
        while (pos_ < in_.size() && !done_) {
            const QChar c = in_.at(pos_++);
            if (c == QLatin1Char('{'))
                OpenGroup();
            else if (c == QLatin1Char('}'))
                CloseGroup();
            else if (c == QLatin1Char('\\'))
                ControlSequence();
            else if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
                continue;
            else if (c.unicode() < 0x80)
                Byte(static_cast<char>(c.unicode()), true);
            else if (skip_ > 0)
                --skip_;
            else
                Unicode(c);
        }
        // Finish flushes the last run even when the closing brace is missing.
        Finish();
        cursor_.endEditBlock();
    }

private:
    void OpenGroup() {
        FlushRun();
        skip_ = 0;
        // Past kMaxDepth only a counter grows, and the matching closing braces count it down
        // before any real pop happens.
        if (static_cast<int>(stack_.size()) >= kMaxDepth) {
            ++overflow_;
            return;
        }
        stack_.push_back(st_);
    }

    // The counterpart of OpenGroup: it flushes under the inner state, then restores the saved one.
    void CloseGroup() {
        FlushRun();
        skip_ = 0;
        if (overflow_ > 0) {
            --overflow_;
            return;
        }
        // A font entry that lacks its ';' is still committed when its font-table group closes.
        if (st_.dest == Dest::FontTable)
            CommitFont();
        // Closing the outermost group ends the document; its state stays in
        // force for the last paragraph.
        if (stack_.size() <= 1) {
            done_ = true;
            return;
        }
        st_ = stack_.back();
        stack_.pop_back();
    }

    // A non-letter after the backslash is a control symbol. Otherwise the letters form the word, a
    // '-' directly before a digit makes the parameter negative, the digits form the parameter, and
    // one space after them is taken as the delimiter. Example: "\fs-40 x" gives the word fs and
    // the parameter -40, and reading stops at x.
    void ControlSequence() {
        if (pos_ >= in_.size())
            return;
        const QChar c = in_.at(pos_);
        if (!IsAsciiLetter(c)) {
            ++pos_;
            Symbol(c);
            return;
        }
        const qsizetype start = pos_;
        while (pos_ < in_.size() && IsAsciiLetter(in_.at(pos_)))
            ++pos_;
        const QString word = in_.mid(start, pos_ - start);
        bool negative = false;
        if (pos_ + 1 < in_.size() && in_.at(pos_) == QLatin1Char('-') &&
            IsDigit(in_.at(pos_ + 1))) {
            negative = true;
            ++pos_;
        }
        bool hasParam = false;
        int param = 0;
        while (pos_ < in_.size() && IsDigit(in_.at(pos_))) {
            hasParam = true;
            const int digit = in_.at(pos_).unicode() - u'0';
            // Saturates instead of overflowing. Example: with param 999999999 and digit 9,
            // (1000000000-9)/10 is 99999999, which param exceeds, so param becomes kMaxParam.
            param = param > (kMaxParam - digit) / 10 ? kMaxParam : param * 10 + digit;
            ++pos_;
        }
        // Only one space is the delimiter; a second space is text.
        if (pos_ < in_.size() && in_.at(pos_) == QLatin1Char(' '))
            ++pos_;
        ControlWord(Words().value(word, Word::Unknown), hasParam, negative ? -param : param);
    }

    void Symbol(QChar c) {
        switch (c.unicode()) {
        case u'\'': {
            int value = 0;
            int digits = 0;
            while (digits < 2 && pos_ < in_.size() && HexValue(in_.at(pos_)) >= 0) {
                value = value * 16 + HexValue(in_.at(pos_));
                ++digits;
                ++pos_;
            }
            // \'hh needs exactly two hex digits. With fewer, the digits read are consumed and
            // nothing is emitted.
            if (digits == 2)
                Byte(static_cast<char>(value), false);
            return;
        }
        // Escaped backslashes and braces go to Byte as ordinary text bytes, without flushing the
        // run.
        case u'\\':
        case u'{':
        case u'}':
            Byte(static_cast<char>(c.unicode()), false);
            return;
        default:
            break;
        }
        FlushRun();
        skip_ = 0;
        switch (c.unicode()) {
        case u'*':
            // Marks a destination that a reader may ignore; this one needs none.
            st_.dest = Dest::Skip;
            break;
        // \~ gives a no-break space and \_ a non-breaking hyphen.
        case u'~':
            Unicode(QChar(0x00A0));
            break;
        case u'_':
            Unicode(QChar(0x2011));
            break;
        // A backslash before a line break counts as a paragraph mark.
        case u'\r':
        case u'\n':
            ParagraphMark();
            break;
        default:
            break;
        }
    }

    void ControlWord(Word word, bool hasParam, int param) {
        FlushRun();
        if (word != Word::Unicode)
            skip_ = 0;
        // A flag word with no parameter, or with a nonzero one, turns its flag on, so \b sets bold
        // and \b0 clears it.
        const bool on = !hasParam || param != 0;
        switch (word) {
        case Word::Unknown:
            break;
        case Word::Ansi:
            // \ansi alone means code page 1252; \ansicpg replaces it with its parameter.
            ansiCpg_ = 1252;
            break;
        case Word::AnsiCpg:
            ansiCpg_ = param;
            break;
        case Word::Deff:
            // \deff names the font used when a run's font is -1 or is not in the table.
            deff_ = param;
            break;
        case Word::FontTbl:
            // A font table inside an ignored destination stays ignored.
            if (st_.dest != Dest::Skip)
                st_.dest = Dest::FontTable;
            break;
        case Word::ColorTbl:
            if (st_.dest != Dest::Skip) {
                st_.dest = Dest::ColorTable;
                // Resets the pending colour so that the first entry starts empty.
                colorSet_ = false;
                red_ = green_ = blue_ = 0;
            }
            break;
        case Word::SkipDest:
            st_.dest = Dest::Skip;
            break;
        case Word::Font:
            // Inside the font table, \fN starts a new entry and commits the previous one if its
            // ';' was missing. Elsewhere it sets the run's font, or the East Asian font after
            // \dbch.
            if (st_.dest == Dest::FontTable) {
                CommitFont();
                fontOpen_ = true;
                fontNumber_ = param;
                fontEntry_ = FontEntry{};
            } else if (st_.run == RunType::EastAsian) {
                st_.eastAsian.font = param;
            } else {
                st_.font = param;
            }
            break;
        case Word::FCharset:
            if (st_.dest == Dest::FontTable)
                fontEntry_.charset = param;
            break;
        case Word::Red:
        case Word::Green:
        case Word::Blue:
            if (st_.dest == Dest::ColorTable) {
                // Values are clamped to 0 to 255 for QColor. A component that is not given stays 0
                // once another component has been given.
                const int value = std::clamp(param, 0, 255);
                (word == Word::Red ? red_ : word == Word::Green ? green_ : blue_) = value;
                colorSet_ = true;
            }
            break;
        case Word::FontSize: {
            // Example: \fs0 becomes 2 (1 pt), \fs9999 becomes 3276 (1638 pt), and a bare \fs
            // becomes 24.
            const int halfPoints =
                hasParam ? std::clamp(param, kMinHalfPoints, kMaxHalfPoints) : kDefaultHalfPoints;
            if (st_.run == RunType::EastAsian)
                st_.eastAsian.halfPoints = halfPoints;
            else
                st_.halfPoints = halfPoints;
            break;
        }
        case Word::Bold:
            if (st_.run == RunType::EastAsian)
                st_.eastAsian.bold = on;
            else
                st_.bold = on;
            break;
        case Word::Italic:
            if (st_.run == RunType::EastAsian)
                st_.eastAsian.italic = on;
            else
                st_.italic = on;
            break;
        // Associated properties belong to the text the run type names; for
        // right-to-left (complex) text, which no sign shows, they are dropped.
        case Word::AssocFont:
        case Word::AssocFontSize:
        case Word::AssocBold:
        case Word::AssocItalic:
            // Example: after \dbch, \af3 acts as \f3 and so sets the East Asian font.
            if (st_.run == RunType::Latin || st_.run == RunType::EastAsian) {
                static const std::array<Word, 4> plain{Word::Font, Word::FontSize, Word::Bold,
                                                       Word::Italic};
                ControlWord(plain[size_t(int(word) - int(Word::AssocFont))], hasParam, param);
            }
            break;
        case Word::Loch:
        case Word::Hich:
            st_.run = RunType::Latin;
            break;
        case Word::Dbch:
            st_.run = RunType::EastAsian;
            break;
        case Word::Rtlch:
            st_.run = RunType::Complex;
            break;
        case Word::Ltrch:
            st_.run = RunType::None;
            break;
        case Word::InTable:
            st_.inTable = true;
            break;
        // A table row becomes one line, its cells (and the paragraphs inside
        // a cell) a space apart.
        case Word::Cell:
        case Word::NestRow:
            // Cell ends in deleted text, or outside body text, add no gap.
            if (st_.dest == Dest::Text && !st_.deleted)
                gaps_ = std::min(gaps_ + 1, kMaxGaps);
            break;
        case Word::Row:
            // A row end is a paragraph break even inside a table. \par only adds a gap there.
            if (st_.dest == Dest::Text && !st_.deleted)
                Par();
            break;
        case Word::Deleted:
            st_.deleted = on;
            break;
        case Word::ListText:
            if (st_.dest != Dest::Skip)
                st_.listText = true;
            break;
        case Word::Underline:
            st_.underline = on;
            break;
        case Word::UnderlineNone:
            st_.underline = false;
            break;
        case Word::Color:
            // The index is not checked here. Format ignores an index outside the colour table or
            // one that points to an empty entry.
            st_.color = param;
            break;
        case Word::Highlight:
            st_.highlight = param;
            break;
        case Word::Plain:
            st_.font = -1;
            st_.halfPoints = kDefaultHalfPoints;
            st_.bold = st_.italic = st_.underline = false;
            st_.color = st_.highlight = 0;
            st_.run = RunType::None;
            st_.eastAsian = EastAsianProps{};
            st_.deleted = false;
            break;
        case Word::Pard:
            // \pard resets only paragraph properties: the alignment and the in-table flag.
            st_.align = Qt::AlignLeft;
            st_.inTable = false;
            break;
        case Word::AlignLeft:
            st_.align = Qt::AlignLeft;
            break;
        case Word::AlignCenter:
            st_.align = Qt::AlignHCenter;
            break;
        case Word::AlignRight:
            st_.align = Qt::AlignRight;
            break;
        case Word::AlignJustify:
            st_.align = Qt::AlignJustify;
            break;
        case Word::Par:
            ParagraphMark();
            break;
        case Word::Line:
            // A line separator stays inside the block, giving a line break rather than a new
            // paragraph.
            Unicode(QChar(QChar::LineSeparator));
            break;
        case Word::Tab:
            Unicode(QLatin1Char('\t'));
            break;
        case Word::Unicode:
            // A signed 16-bit value; the characters after it are the fallback
            // for readers that do not know \u.
            Unicode(QChar(static_cast<char16_t>(param < 0 ? param + 65536 : param)));
            skip_ = st_.uc;
            break;
        case Word::UnicodeSkip:
            st_.uc = std::clamp(param, 0, kMaxUc);
            break;
        case Word::Bin:
            // Skips the stated length of binary data, capped at the end of the input. A negative
            // count skips nothing.
            pos_ += std::min<qsizetype>(std::max(param, 0), in_.size() - pos_);
            break;
        case Word::EmDash:
            Unicode(QChar(0x2014));
            break;
        case Word::EnDash:
            Unicode(QChar(0x2013));
            break;
        case Word::Bullet:
            Unicode(QChar(0x2022));
            break;
        case Word::LQuote:
            Unicode(QChar(0x2018));
            break;
        case Word::RQuote:
            Unicode(QChar(0x2019));
            break;
        case Word::LDblQuote:
            Unicode(QChar(0x201C));
            break;
        case Word::RDblQuote:
            Unicode(QChar(0x201D));
            break;
        case Word::EmSpace:
            Unicode(QChar(0x2003));
            break;
        case Word::EnSpace:
            Unicode(QChar(0x2002));
            break;
        }
    }

    // One byte of 8-bit text. Only a literal ';' ends a font or colour entry;
    // an escaped one belongs to the font name.
    void Byte(char b, bool literal) {
        if (skip_ > 0) {
            --skip_;
            return;
        }
        switch (st_.dest) {
        case Dest::Text:
            bytes_.append(b);
            break;
        case Dest::FontTable:
            if (literal && b == ';')
                CommitFont();
            else if (fontOpen_)
                fontBytes_.append(b);
            break;
        case Dest::ColorTable:
            if (literal && b == ';') {
                // An entry with no \red, \green or \blue is stored empty, and Format sets no
                // colour for it. The empty entry still takes its position, so later indices stay
                // in step.
                colors_.push_back(colorSet_ ? std::optional<QColor>(QColor(red_, green_, blue_))
                                            : std::nullopt);
                colorSet_ = false;
                red_ = green_ = blue_ = 0;
            }
            break;
        case Dest::Skip:
            break;
        }
    }

    void Unicode(QChar c) {
        switch (st_.dest) {
        case Dest::Text:
            // Bytes read before this character are decoded first, so the text keeps its order.
            run_ += Decode(bytes_, TextFont());
            bytes_.clear();
            run_.append(c);
            break;
        case Dest::FontTable:
            if (fontOpen_) {
                // The font name follows the same rule: pending bytes are decoded before the
                // Unicode character is appended.
                fontEntry_.name += DecodeCharset(fontBytes_, fontEntry_.charset);
                fontBytes_.clear();
                fontEntry_.name.append(c);
            }
            break;
        case Dest::ColorTable:
        case Dest::Skip:
            break;
        }
    }

    // Does nothing when no entry is open. A later entry with the same number replaces the earlier
    // one.
    void CommitFont() {
        if (!fontOpen_)
            return;
        fontEntry_.name += DecodeCharset(fontBytes_, fontEntry_.charset);
        fontEntry_.name = fontEntry_.name.trimmed();
        fonts_.insert(fontNumber_, fontEntry_);
        fontBytes_.clear();
        fontOpen_ = false;
    }

    const FontEntry* FontOf(int font) const {
        // A negative font means \deff, and an unknown number also falls back to \deff. The result
        // is null when that font is missing too.
        auto it = fonts_.constFind(font < 0 ? deff_ : font);
        if (it == fonts_.cend())
            it = fonts_.constFind(deff_);
        return it == fonts_.cend() ? nullptr : &it.value();
    }

    // \'hh bytes are in the code page of the font's charset; charset 0
    // (ANSI) and 1 (default) mean the document's \ansicpg.
    QString DecodeCharset(const QByteArray& bytes, int charset) const {
        if (bytes.isEmpty())
            return {};
        // Example: charset 134 decodes as GBK, 136 as Big5, and 0 with \ansicpg936 also as GBK.
        // Any other charset, or an \ansicpg other than 936 or 950, decodes as Windows-1252.
        int cpg = 1252;
        if (charset == 134)
            cpg = 936;
        else if (charset == 136)
            cpg = 950;
        else if (charset == 0 || charset == 1)
            cpg = ansiCpg_;
        if (cpg == 936)
            return DecodeCodePage(bytes, CodePage::Gbk);
        if (cpg == 950)
            return DecodeCodePage(bytes, CodePage::Big5);
        return DecodeWindows1252(bytes);
    }

    QString Decode(const QByteArray& bytes, int font) const {
        const FontEntry* entry = FontOf(font);
        // With no font-table entry the charset is taken as 0, so the document's \ansicpg applies.
        return DecodeCharset(bytes, entry ? entry->charset : 0);
    }

    // The font whose code page the run's bytes are in.
    int TextFont() const {
        // Inside an East Asian run, the East Asian font decides the code page if one was set.
        return st_.run == RunType::EastAsian ? st_.eastAsian.font.value_or(st_.font) : st_.font;
    }

    // East Asian characters take the run's East Asian properties, Latin
    // letters and digits its own; spaces and punctuation go with the run type.
    bool TakesEastAsian(QChar c) const {
        // Example: in a \dbch run, 'A' takes the run's own properties while '中' and a space take
        // the East Asian ones. Outside such a run only '中' does.
        if (IsEastAsian(c))
            return true;
        if (c.isLetterOrNumber())
            return false;
        return st_.run == RunType::EastAsian;
    }

    QTextCharFormat Format(bool eastAsian = false) const {
        // With eastAsian false every optional is unset, so the run's own properties are used.
        const EastAsianProps none;
        const EastAsianProps& ea = eastAsian ? st_.eastAsian : none;
        QTextCharFormat f;
        // A font without a name leaves the family unset, so the document's default applies.
        if (const FontEntry* entry = FontOf(ea.font.value_or(st_.font));
            entry && !entry->name.isEmpty())
            f.setFontFamilies({entry->name});
        f.setFontPointSize(ea.halfPoints.value_or(st_.halfPoints) / 2.0);
        f.setFontWeight(ea.bold.value_or(st_.bold) ? QFont::Bold : QFont::Normal);
        f.setFontItalic(ea.italic.value_or(st_.italic));
        f.setFontUnderline(st_.underline);
        // A colour index outside the table, or one that points to an empty entry, sets no
        // foreground.
        if (st_.color >= 0 && st_.color < static_cast<int>(colors_.size()) && colors_[st_.color])
            f.setForeground(*colors_[st_.color]);
        // \highlight0 is "none" whatever entry 0 of the colour table holds.
        if (st_.highlight > 0 && st_.highlight < static_cast<int>(colors_.size()) &&
            colors_[st_.highlight])
            f.setBackground(*colors_[st_.highlight]);
        return f;
    }

    // Turns the collected bytes and characters into formatted text at the cursor. Outside body
    // text the bytes are simply dropped. Deleted text vanishes, list text is rewritten by
    // ListText, and pending cell gaps are prepended as spaces only when there is text to insert.
    void FlushRun() {
        if (st_.dest != Dest::Text) {
            bytes_.clear();
            return;
        }
        run_ += Decode(bytes_, TextFont());
        bytes_.clear();
        run_.removeIf(Droppable);
        if (st_.deleted)
            run_.clear();
        if (st_.listText)
            run_ = ListText(run_);
        if (run_.isEmpty())
            return;
        // The paragraph left pending by an earlier mark is opened only now that text follows it.
        OpenPendingParagraph();
        if (gaps_ > 0) {
            run_.prepend(QString(gaps_, QLatin1Char(' ')));
            gaps_ = 0;
        }
        // Cut where the run changes between its own and its East Asian properties.
        qsizetype start = 0;
        bool eastAsian = TakesEastAsian(run_.at(0));
        // The loop runs up to run_.size() inclusive so that the last piece is inserted. Example:
        // "ab中文c" outside an East Asian run is inserted as "ab", "中文" and "c", each with its own
        // format.
        for (qsizetype i = 1; i <= run_.size(); ++i) {
            const bool next = i < run_.size() && TakesEastAsian(run_.at(i));
            if (i == run_.size() || next != eastAsian) {
                cursor_.insertText(run_.mid(start, i - start), Format(eastAsian));
                start = i;
                eastAsian = next;
            }
        }
        run_.clear();
    }

    // A list item's bullet or number: symbol-font bullets become the
    // characters they show, and the tab after it a space.
    QString ListText(const QString& text) const {
        // A font with charset 2 counts as a symbol font, whose codes 0x21 to 0xFF become bullets.
        // A private-use character U+F000 to U+F0FF is mapped by its low byte whatever the font is.
        const FontEntry* font = FontOf(TextFont());
        const bool symbolFont = font && font->charset == 2;
        const bool wingdings =
            font && font->name.contains(QLatin1String("wingdings"), Qt::CaseInsensitive);
        QString out;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u == u'\t')
                out += QLatin1Char(' ');
            else if (u >= 0xF000 && u <= 0xF0FF)
                out += BulletFor(u - 0xF000, wingdings);
            else if (symbolFont && u > 0x20 && u < 0x100)
                out += BulletFor(u, wingdings);
            else
                out += c;
        }
        return out;
    }

    // \par: a new paragraph, a gap inside a table row, nothing when the
    // mark itself was deleted (the two paragraphs are one then).
    void ParagraphMark() {
        if (st_.dest != Dest::Text || st_.deleted)
            return;
        // Inside a table cell a paragraph mark becomes a gap, which keeps the row on one line.
        if (st_.inTable)
            gaps_ = std::min(gaps_ + 1, kMaxGaps);
        else
            Par();
    }

    // A paragraph mark opens the next paragraph only once something follows
    // it, so that the mark that ends the last paragraph adds no empty one.
    void OpenPendingParagraph() {
        if (!parPending_)
            return;
        cursor_.insertBlock();
        parPending_ = false;
    }

    // Applies the alignment to the paragraph being ended and leaves the next one pending. Gaps are
    // dropped because they belong to the row that has ended.
    void Par() {
        OpenPendingParagraph();
        EndParagraph();
        parPending_ = true;
        gaps_ = 0;
    }

    void EndParagraph() {
        // The alignment is the one in force at the paragraph mark, so a \qc anywhere before the
        // mark centres the whole paragraph.
        QTextBlockFormat block = cursor_.blockFormat();
        block.setAlignment(st_.align);
        cursor_.setBlockFormat(block);
        // An empty line is as high as the font of its mark.
        if (cursor_.block().length() <= 1)
            cursor_.setBlockCharFormat(Format(st_.run == RunType::EastAsian));
    }

    // If a trailing mark already ended the last paragraph, nothing more is needed. Otherwise the
    // text after the last mark is ended here so that it gets its alignment.
    void Finish() {
        FlushRun();
        if (!parPending_)
            EndParagraph();
    }

    const QString& in_;
    qsizetype pos_ = 0;
    QTextCursor cursor_;
    // Set when the outermost group closes; any input after that is ignored.
    bool done_ = false;

    // st_ is the state in force, and stack_ holds the states of the enclosing groups, with the
    // document's own group first.
    GroupState st_;
    std::vector<GroupState> stack_;
    // Braces opened past kMaxDepth, counted off by CloseGroup before it pops anything.
    int overflow_ = 0;
    int skip_ = 0;

    // The code page for charsets 0 and 1; it is 1252 until \ansicpg changes it.
    int ansiCpg_ = 1252;
    int deff_ = 0;
    QHash<int, FontEntry> fonts_;
    // fontOpen_ to fontBytes_ describe the font-table entry being read: whether one is open, its
    // number, its charset and name, and its undecoded name bytes.
    bool fontOpen_ = false;
    int fontNumber_ = 0;
    FontEntry fontEntry_;
    QByteArray fontBytes_;
    // The colour table in file order; empty entries keep their position.
    std::vector<std::optional<QColor>> colors_;
    // The components of the colour entry being read; colorSet_ records whether any component was
    // given.
    bool colorSet_ = false;
    int red_ = 0;
    int green_ = 0;
    int blue_ = 0;

    // bytes_ holds 8-bit text not yet decoded and run_ holds decoded text not yet inserted. Both
    // take the current state's format when flushed.
    QByteArray bytes_;
    QString run_;
    // Set by a paragraph mark, and cleared when the next text opens a new block.
    bool parPending_ = false;
    int gaps_ = 0; // cell ends waiting for the next text of the row
};

} // namespace

// Clears doc first. Input that does not start with {\rtf is taken as plain text: CR LF and lone CR
// become LF, and the result is false. A result of true means the RTF reader ran, whatever the
// content was.
bool ReadRtf(const QString& rtf, QTextDocument* doc) {
    if (!doc)
        return false;
    doc->clear();
    // The prefix check is case-sensitive, so leading whitespace or any other leading character
    // makes the input plain text.
    if (!rtf.startsWith(QLatin1String("{\\rtf"))) {
        QString text = rtf;
        // CR LF is replaced before lone CR, so a CR LF line end becomes one line break, not two.
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        doc->setPlainText(text);
        return false;
    }
    RtfReader(rtf, doc).Run();
    return true;
}

} // namespace quorlin
