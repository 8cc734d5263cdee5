/*
 * Converts a QTextDocument into an ASCII-only RTF string. RtfWriter::Write first walks every
 * block, so that the body is written while the font and colour tables fill up. It then builds the
 * header from those tables and appends the body. The body tracks the current character state in
 * cur_ and emits only the control words that change it. AppendText escapes text for both the body
 * and the font table, and needSpace_ records whether the last control word still needs a space
 * before literal text.
 */
#include "render/rtfwriter.h"

#include "lang/codepage.h"

#include <QColor>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <vector>

namespace quorlin {
namespace {

// Bounds on the \fs value in half points; FormatOf clamps every size into this range.
constexpr int kWriteMinHalfPoints = 2;
constexpr int kWriteMaxHalfPoints = 3276;

// Chinese faces whose names are ASCII; every face with a non-ASCII name counts
// as Chinese too.
constexpr const char16_t* kCjkAsciiFaces[] = {
    u"SimSun",          u"NSimSun",         u"SimHei",  u"KaiTi",    u"KaiTi_GB2312", u"FangSong",
    u"FangSong_GB2312", u"Microsoft YaHei", u"MingLiU", u"PMingLiU", u"DFKai-SB",
};

// Checks for a non-ASCII character before the name list, so any face with such a character counts
// as Chinese without a lookup.
bool IsCjkFace(const QString& face) {
    for (const QChar c : face) {
        if (c.unicode() >= 0x80)
            return true;
    }
    // The name match ignores case, so "simsun" also counts as Chinese.
    for (const char16_t* name : kCjkAsciiFaces) {
        if (face.compare(QString::fromUtf16(name), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// What a paragraph cannot hold: structure characters of the text document and
// control characters other than the tab.
bool DroppedOnWrite(QChar c) {
    // WriteBlock removes these characters from each fragment, so a fragment made only of them
    // writes nothing and does not count as content.
    const char16_t u = c.unicode();
    return (u < 0x20 && u != u'\t') || u == 0x7F || u == QChar::ParagraphSeparator || u == 0xFDD0 ||
           u == 0xFDD1 || u == QChar::ObjectReplacementCharacter;
}

struct RunFormat {
    // The -1 values for font and halfPoints can never occur in a real run: FormatOf always gives
    // an index >= 0 and at least kWriteMinHalfPoints. So the first EmitFormat always writes \f and
    // \fs.
    int font = -1;
    int halfPoints = -1;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    // These indices point into the colour table, whose first entry is empty. Index 0 therefore
    // means no colour was set.
    int color = 0;     // 0: automatic
    int highlight = 0; // 0: none
};

class RtfWriter {
public:
    explicit RtfWriter(const QTextDocument& doc) : doc_(doc) {}

    // The blocks must be written before the header, because WriteBlock adds the fonts and colours
    // that the tables below list.
    QString Write() {
        for (QTextBlock block = doc_.begin(); block.isValid(); block = block.next())
            WriteBlock(block);

        QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl");
        // A font's number in the table is its position in fonts_, and that is the number that \f
        // refers to in the body.
        for (qsizetype i = 0; i < fonts_.size(); ++i) {
            const bool cjk = IsCjkFace(fonts_[i]);
            out += QStringLiteral("{\\f") + QString::number(i) +
                   QStringLiteral("\\fnil\\fcharset") + QString::number(cjk ? 134 : 0) +
                   QLatin1Char(' ');
            bool needSpace = false;
            AppendText(&out, &needSpace, fonts_[i], cjk, true);
            out += QStringLiteral(";}");
        }
        out += QStringLiteral("}\n");
        if (!colors_.empty()) {
            // The empty entry after "\colortbl " is index 0, so ColorIndex returns 1-based
            // indices.
            out += QStringLiteral("{\\colortbl ;");
            for (const QRgb rgb : colors_) {
                out += QStringLiteral("\\red") + QString::number(qRed(rgb)) +
                       QStringLiteral("\\green") + QString::number(qGreen(rgb)) +
                       QStringLiteral("\\blue") + QString::number(qBlue(rgb)) + QLatin1Char(';');
            }
            out += QStringLiteral("}\n");
        }
        out += QStringLiteral("\\uc1\\pard");
        out += body_;
        out += QLatin1Char('}');
        return out;
    }

private:
    void WriteBlock(const QTextBlock& block) {
        const Qt::Alignment align = AlignmentOf(block.blockFormat().alignment());
        // align_ starts as left, the default after \pard, so only a change is written. The
        // alignment also carries on across \par.
        if (align != align_) {
            align_ = align;
            Control(align == Qt::AlignHCenter   ? QLatin1String("qc")
                    : align == Qt::AlignRight   ? QLatin1String("qr")
                    : align == Qt::AlignJustify ? QLatin1String("qj")
                                                : QLatin1String("ql"));
        }
        bool empty = true;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QString text = fragment.text();
            text.removeIf(DroppedOnWrite);
            if (text.isEmpty())
                continue;
            empty = false;
            const RunFormat format = FormatOf(fragment.charFormat());
            EmitFormat(format);
            // FormatOf has just added the run's face to fonts_ if it was missing, so this index is
            // always valid.
            AppendText(&body_, &needSpace_, text, IsCjkFace(fonts_[format.font]), false);
        }
        // The mark of an empty paragraph carries the font that sets its height.
        if (empty)
            EmitFormat(FormatOf(block.charFormat()));
        Control(QLatin1String("par"));
        body_ += QLatin1Char('\n');
        // The newline after \par already ends that control word, so the next literal text needs no
        // space.
        needSpace_ = false;
    }

    static Qt::Alignment AlignmentOf(Qt::Alignment alignment) {
        // Leading and trailing map to left and right without regard to layout direction. Centre
        // wins over right, and right wins over justify, when several bits are set.
        const Qt::Alignment h = alignment & Qt::AlignHorizontal_Mask;
        if (h & Qt::AlignHCenter)
            return Qt::AlignHCenter;
        if (h & (Qt::AlignRight | Qt::AlignTrailing))
            return Qt::AlignRight;
        if (h & Qt::AlignJustify)
            return Qt::AlignJustify;
        return Qt::AlignLeft;
    }

    RunFormat FormatOf(const QTextCharFormat& f) {
        const QFont base = doc_.defaultFont();
        RunFormat r;
        // A run without a face keeps none: an entry with an empty name, which
        // reads back as no face.
        const QString face = f.fontFamilies().toStringList().value(0);
        // indexOf returns -1 for a face not yet in the table. An empty face gets its own entry the
        // same way.
        r.font = static_cast<int>(fonts_.indexOf(face));
        if (r.font < 0) {
            r.font = static_cast<int>(fonts_.size());
            fonts_.append(face);
        }
        qreal points = f.fontPointSize();
        if (points <= 0 && f.hasProperty(QTextFormat::FontPixelSize))
            points = f.intProperty(QTextFormat::FontPixelSize) * 72.0 / 96.0;
        if (points <= 0)
            points = base.pointSizeF();
        if (points <= 0 && base.pixelSize() > 0)
            points = base.pixelSize() * 72.0 / 96.0;
        if (points <= 0)
            points = 12;
        r.halfPoints = std::clamp(qRound(points * 2), kWriteMinHalfPoints, kWriteMaxHalfPoints);
        // DemiBold and any heavier weight are written as \b. A lighter weight writes no bold.
        r.bold = f.fontWeight() >= QFont::DemiBold;
        r.italic = f.fontItalic();
        r.underline = f.fontUnderline();
        if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
            r.color = ColorIndex(f.foreground().color());
        if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
            r.highlight = ColorIndex(f.background().color());
        return r;
    }

    int ColorIndex(const QColor& color) {
        // The colour is rebuilt without its alpha, so colours that differ only in alpha share one
        // table entry.
        const QRgb rgb = qRgb(color.red(), color.green(), color.blue());
        const auto it = std::find(colors_.begin(), colors_.end(), rgb);
        if (it != colors_.end())
            return static_cast<int>(it - colors_.begin()) + 1;
        colors_.push_back(rgb);
        return static_cast<int>(colors_.size());
    }

    void EmitFormat(const RunFormat& r) {
        // Only properties that differ from cur_ are written, so a run with the same format as the
        // one before it adds no control words.
        if (r.color != cur_.color)
            Control(QLatin1String("cf"), r.color);
        if (r.highlight != cur_.highlight)
            Control(QLatin1String("highlight"), r.highlight);
        if (r.bold != cur_.bold)
            Control(r.bold ? QLatin1String("b") : QLatin1String("b0"));
        if (r.italic != cur_.italic)
            Control(r.italic ? QLatin1String("i") : QLatin1String("i0"));
        if (r.underline != cur_.underline)
            Control(r.underline ? QLatin1String("ul") : QLatin1String("ulnone"));
        if (r.font != cur_.font)
            Control(QLatin1String("f"), r.font);
        if (r.halfPoints != cur_.halfPoints)
            Control(QLatin1String("fs"), r.halfPoints);
        cur_ = r;
    }

    void Control(QLatin1String word, int param) {
        Control(word);
        // The digits end the parameter, but a following digit would join it. That is why Control
        // has already set needSpace_.
        body_ += QString::number(param);
    }

    void Control(QLatin1String word) {
        body_ += QLatin1Char('\\');
        body_ += word;
        needSpace_ = true;
    }

    // Text in a Chinese face goes out as GBK where GBK holds it; everything
    // else that is not ASCII as \uN (signed 16 bits) with the fallback '?'.
    // A literal ';' would end a font-table entry, so font names escape it.
    static void AppendText(QString* out, bool* needSpace, const QString& text, bool gbk,
                           bool fontName) {
        // Writes the space that ends a pending control word before ASCII text. Without it, "\b"
        // followed by "old" would read as one control word.
        auto literal = [&](QLatin1String s) {
            if (*needSpace)
                out->append(QLatin1Char(' '));
            out->append(s);
            *needSpace = false;
        };
        auto control = [&](QLatin1String s) {
            out->append(s);
            *needSpace = true;
        };
        // A \'hh escape ends after its two hex digits, so no space is needed after it.
        auto escapeBytes = [&](const QByteArray& bytes) {
            for (const char b : bytes) {
                out->append(QStringLiteral("\\'"));
                out->append(QString::number(static_cast<unsigned char>(b), 16)
                                .rightJustified(2, QLatin1Char('0')));
            }
            *needSpace = false;
        };
        qsizetype i = 0;
        while (i < text.size()) {
            const QChar c = text.at(i);
            const char16_t u = c.unicode();
            // No-break space and line separator are cut out of non-ASCII spans because the switch
            // below writes them as \~ and \line.
            if (u >= 0x80 && u != 0x00A0 && u != QChar::LineSeparator) {
                qsizetype end = i;
                while (end < text.size() && text.at(end).unicode() >= 0x80 &&
                       text.at(end).unicode() != 0x00A0 &&
                       text.at(end).unicode() != QChar::LineSeparator)
                    ++end;
                const QString span = text.mid(i, end - i);
                // The whole span is tried as GBK first. Only when that fails is it encoded one
                // character at a time, so the GBK characters in a mixed span still go out as GBK.
                if (gbk && CanEncode(span, CodePage::Gbk)) {
                    escapeBytes(EncodeCodePage(span, CodePage::Gbk));
                } else {
                    for (const QChar sc : span) {
                        const QString one(sc);
                        if (gbk && CanEncode(one, CodePage::Gbk)) {
                            escapeBytes(EncodeCodePage(one, CodePage::Gbk));
                            continue;
                        }
                        const int n = sc.unicode() > 0x7FFF ? sc.unicode() - 0x10000 : sc.unicode();
                        out->append(QStringLiteral("\\u") + QString::number(n) + QLatin1Char('?'));
                        *needSpace = false;
                    }
                }
                i = end;
                continue;
            }
            ++i;
            switch (u) {
            case u'\\':
                out->append(QStringLiteral("\\\\"));
                *needSpace = false;
                break;
            case u'{':
                out->append(QStringLiteral("\\{"));
                *needSpace = false;
                break;
            case u'}':
                out->append(QStringLiteral("\\}"));
                *needSpace = false;
                break;
            case u'\t':
                control(QLatin1String("\\tab"));
                break;
            case QChar::LineSeparator:
                control(QLatin1String("\\line"));
                break;
            case 0x00A0:
                out->append(QStringLiteral("\\~"));
                *needSpace = false;
                break;
            case u';':
                // Inside a font name a ';' is written as the escape \'3b, so it does not end the
                // table entry.
                if (fontName)
                    escapeBytes(QByteArray(";"));
                else
                    literal(QLatin1String(";"));
                break;
            default:
                // Other control characters reach this point only in font names, which
                // DroppedOnWrite does not filter, and they are skipped here.
                if (u >= 0x20 && u < 0x7F) {
                    const char ch = static_cast<char>(u);
                    literal(QLatin1String(&ch, 1));
                }
                break;
            }
        }
    }

    const QTextDocument& doc_;
    QStringList fonts_;
    std::vector<QRgb> colors_;
    RunFormat cur_;
    Qt::Alignment align_ = Qt::AlignLeft;
    QString body_;
    // Starts true because the body begins right after "\pard", so the first literal text needs a
    // separating space.
    bool needSpace_ = true;
};

} // namespace

// Uses a fresh RtfWriter for each call, so the tables and current state never carry over from one
// document to another.
QString WriteRtf(const QTextDocument& doc) {
    return RtfWriter(doc).Write();
}

} // namespace quorlin
