#include "render/rtfreader.h"
#include "render/rtfwriter.h"
#include "support/testmain.h"

#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <ostream>

// Failures show texts as text rather than as UTF-16 code units.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace quorlin {
namespace {

QString Face(const QTextCharFormat& f) {
    return f.fontFamilies().toStringList().value(0);
}

QString Describe(const QTextCharFormat& f) {
    QString s = QStringLiteral("%1 %2pt").arg(Face(f)).arg(f.fontPointSize());
    if (f.fontWeight() >= QFont::DemiBold)
        s += QStringLiteral(" bold");
    if (f.fontItalic())
        s += QStringLiteral(" italic");
    if (f.fontUnderline())
        s += QStringLiteral(" underline");
    if (f.hasProperty(QTextFormat::ForegroundBrush))
        s += QStringLiteral(" fg") + f.foreground().color().name();
    if (f.hasProperty(QTextFormat::BackgroundBrush))
        s += QStringLiteral(" bg") + f.background().color().name();
    return s;
}

// Paragraph by paragraph: alignment, then runs of equal format as
// [format]"text"; an empty paragraph shows the format of its mark.
QString Dump(const QTextDocument& doc) {
    QString out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const Qt::Alignment a = b.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        out += a & Qt::AlignHCenter ? QStringLiteral("C:")
               : a & Qt::AlignRight ? QStringLiteral("R:")
                                    : QStringLiteral("L:");
        QString last;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QString format = Describe(it.fragment().charFormat());
            if (format != last)
                out += QLatin1Char('[') + format + QLatin1Char(']');
            out += QLatin1Char('"') + it.fragment().text() + QLatin1Char('"');
            last = format;
        }
        if (b.length() <= 1)
            out += QLatin1Char('[') + Describe(b.charFormat()) + QLatin1Char(']');
        out += QLatin1Char('\n');
    }
    return out;
}

QString Text(const QTextDocument& doc) {
    QStringList lines;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        lines << b.text();
    return lines.join(QLatin1Char('\n'));
}

QTextCharFormat Format(const QString& face, qreal points, QColor fg = {}) {
    QTextCharFormat f;
    f.setFontFamilies({face});
    f.setFontPointSize(points);
    if (fg.isValid())
        f.setForeground(fg);
    return f;
}

const QString kSong = QStringLiteral("宋体");
const QString kTimes = QStringLiteral("Times New Roman");

// What a Windows rich-edit control writes on a Simplified Chinese system,
// including control words this reader has no use for.
const char kRichEditSample[] =
    "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052"
    "{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}"
    "{\\f1\\froman\\fprq2\\fcharset0 Times New Roman;}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;\\red255\\green255\\blue0;}\r\n"
    "{\\*\\generator Riched20 10.0.19041;}"
    "\\viewkind4\\uc1\\pard\\qc\\cf1\\lang2052\\f0\\fs24\\'d6\\'d0\\'ce\\'c4\\par\r\n"
    "\\pard\\cf2\\b\\f1\\fs32 LED \\b0\\'b2\\'e2\\'ca\\'d4\\par\r\n"
    "\\par\r\n}\r\n";

TEST(RtfReader, ReadsWindowsRichEditText) {
    QTextDocument doc;
    ASSERT_TRUE(ReadRtf(QLatin1String(kRichEditSample), &doc));
    EXPECT_EQ(Dump(doc), QStringLiteral("C:[宋体 12pt fg#ff0000]\"中文\"\n"
                                        "L:[Times New Roman 16pt bold fg#ffff00]\"LED \""
                                        "[Times New Roman 16pt fg#ffff00]\"测试\"\n"
                                        "L:[Times New Roman 16pt fg#ffff00]\n"));
}

TEST(RtfReader, ReadsBig5Fonts) {
    QTextDocument doc;
    ReadRtf(QLatin1String("{\\rtf1\\ansi\\ansicpg950\\deff0{\\fonttbl{\\f0\\fnil\\fcharset136 "
                          "\\'b7\\'73\\'b2\\'d3\\'a9\\'fa\\'c5\\'e9;}{\\f1\\fnil\\fcharset0 "
                          "Arial;}}\\f0\\fs20 \\'a4\\'a4\\'c5\\'e3\\f1 \\'a4\\'e5\\par}"),
            &doc);
    EXPECT_EQ(Dump(doc), QStringLiteral("L:[新細明體 10pt]\"中顯\"[Arial 10pt]\"文\"\n"));
}

// Trail bytes of GBK and Big5 may be ASCII; writers leave them unescaped.
TEST(RtfReader, JoinsLiteralTrailBytesToTheirLeadByte) {
    QTextDocument doc;
    ReadRtf(QLatin1String("{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fcharset134 A;}"
                          "{\\f1\\fcharset136 B;}}\\'ef@\\'b3\\\\\\f1 \\'a5\\\\}"),
            &doc);
    EXPECT_EQ(Text(doc), QStringLiteral("顯砛功"));
}

struct UnicodeCase {
    const char* name;
    const char* rtf;
    const char16_t* text;
};

class RtfUnicode : public ::testing::TestWithParam<UnicodeCase> {};

TEST_P(RtfUnicode, SkipsTheFallback) {
    QTextDocument doc;
    ReadRtf(QLatin1String(GetParam().rtf), &doc);
    EXPECT_EQ(Text(doc), QString::fromUtf16(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RtfUnicode,
    ::testing::Values(
        UnicodeCase{"uc1", "{\\rtf1\\uc1 A\\u20013?B}", u"A中B"},
        UnicodeCase{"uc0", "{\\rtf1\\uc0 A\\u20013 B}", u"A中B"},
        UnicodeCase{"uc2_hex_fallback",
                    "{\\rtf1\\ansicpg936\\uc2 \\u20013\\'d6\\'d0\\u25991\\'ce\\'c4!}", u"中文!"},
        UnicodeCase{"uc_is_scoped", "{\\rtf1{\\uc2\\u20013??}\\u25991?}", u"中文"},
        UnicodeCase{"negative", "{\\rtf1\\u-24?}", u"\uFFE8"},
        UnicodeCase{"surrogates", "{\\rtf1\\u-10179?\\u-8694?}", u"\U0001F60A"},
        UnicodeCase{"in_font_name",
                    "{\\rtf1{\\fonttbl{\\f0\\fcharset0 \\u23435?\\u20307?;}}\\f0 x}", u"x"},
        UnicodeCase{"symbols", "{\\rtf1 a\\~b\\emdash\\ldblquote c\\rdblquote\\{\\}\\\\}",
                    u"a\u00A0b\u2014\u201Cc\u201D{}\\"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RtfReader, FontNamesTakeUnicode) {
    QTextDocument doc;
    ReadRtf(QLatin1String("{\\rtf1{\\fonttbl{\\f0\\fcharset0 \\u23435?\\u20307?;}}\\f0 x}"), &doc);
    EXPECT_EQ(Face(doc.begin().begin().fragment().charFormat()), kSong);
}

TEST(RtfReader, ReadsOtherTextAsPlainText) {
    QTextDocument doc;
    EXPECT_FALSE(ReadRtf(QStringLiteral("第一行\r\n{\\b x}\rthird\n"), &doc));
    EXPECT_EQ(Text(doc), QStringLiteral("第一行\n{\\b x}\nthird\n"));
    EXPECT_FALSE(ReadRtf(QString(), &doc));
    EXPECT_EQ(Text(doc), QString());
}

TEST(RtfReader, SkipsDestinationsThatAreNotText) {
    QTextDocument doc;
    ReadRtf(QLatin1String("{\\rtf1{\\*\\generator Riched20;}{\\info{\\title t}}"
                          "{\\stylesheet{\\s0 Normal;}}{\\pict\\wmetafile8 0102ab}"
                          "{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt link}}"
                          "{\\pntext\\'b7\\tab}a\\bin3 {\\}\\unknownword42 b\\line c\\tab d}"),
            &doc);
    EXPECT_EQ(Text(doc), QStringLiteral("linkab\u2028c\td"));
}

// Damaged input reads as far as it goes and never takes the process down.
struct DamagedCase {
    const char* name;
    QString rtf;
    QString text;
};

QString Repeat(const char* s, int n) {
    return QLatin1String(s).toString().repeated(n);
}

class RtfDamaged : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(RtfDamaged, GivesBestEffortText) {
    QTextDocument doc;
    ReadRtf(GetParam().rtf, &doc);
    EXPECT_EQ(Text(doc), GetParam().text);
    // Whatever was read can be written and read back the same.
    const QString rtf = WriteRtf(doc);
    QTextDocument again;
    ASSERT_TRUE(ReadRtf(rtf, &again));
    EXPECT_EQ(Dump(again), Dump(doc));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RtfDamaged,
    ::testing::Values(
        DamagedCase{"header_only", QStringLiteral("{\\rtf"), QString()},
        DamagedCase{"unclosed_groups", QStringLiteral("{\\rtf1 abc{\\b def\\par ghi"),
                    QStringLiteral("abcdef\nghi")},
        DamagedCase{"extra_close", QStringLiteral("{\\rtf1 abc}} def}"), QStringLiteral("abc")},
        DamagedCase{"truncated_escape", QStringLiteral("{\\rtf1 ab\\'c"), QStringLiteral("ab")},
        DamagedCase{"bad_escape", QStringLiteral("{\\rtf1 ab\\'cz}"), QStringLiteral("abz")},
        DamagedCase{"trailing_backslash", QStringLiteral("{\\rtf1 ab\\"), QStringLiteral("ab")},
        DamagedCase{"lone_lead_byte", QStringLiteral("{\\rtf1\\ansicpg936 a\\'d6}"),
                    QStringLiteral("a?")},
        DamagedCase{"huge_numbers",
                    QStringLiteral("{\\rtf1\\uc99999999999 \\fs99999999999 a\\cf99999999999 "
                                   "b\\f-99999999999 c\\highlight4294967296 d\\bin99999999999 "
                                   "e}"),
                    QStringLiteral("abcd")},
        DamagedCase{"deep_nesting",
                    QStringLiteral("{\\rtf1 ") + Repeat("{", 100000) + QStringLiteral("deep") +
                        Repeat("}", 100000) + QStringLiteral(" end}"),
                    QStringLiteral("deep end")},
        DamagedCase{"deep_nesting_unclosed",
                    QStringLiteral("{\\rtf1 ") + Repeat("{\\b x", 1000) + Repeat("{", 100000),
                    Repeat("x", 1000)},
        DamagedCase{"control_characters",
                    QStringLiteral("{\\rtf1 a") + QChar(0) + QChar(0x7F) + QChar(0xFDD0) +
                        QChar(0x2029) + QStringLiteral("b\\'0d\\'00c\\u-1?d}"),
                    QStringLiteral("abc\uFFFFd")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RtfReader, ClampsSizes) {
    QTextDocument doc;
    ReadRtf(QStringLiteral("{\\rtf1\\fs99999999999 a\\fs0 b}"), &doc);
    QTextBlock::iterator it = doc.begin().begin();
    EXPECT_EQ(it.fragment().charFormat().fontPointSize(), 1638);
    ++it;
    EXPECT_EQ(it.fragment().charFormat().fontPointSize(), 1);
}

TEST(RtfReader, SurvivesBinaryGarbage) {
    QRandomGenerator random(20240229);
    for (int round = 0; round < 50; ++round) {
        QString rtf = QStringLiteral("{\\rtf1");
        for (int i = 0; i < 4000; ++i) {
            // Mostly RTF syntax characters, so that the garbage reaches the
            // control word and group code.
            static const char kSyntax[] = "{}\\'0123456789abcdefu-; ";
            rtf += random.bounded(2) ? QChar(char16_t(random.bounded(256)))
                                     : QChar(char16_t(kSyntax[random.bounded(23)]));
        }
        QTextDocument doc;
        ReadRtf(rtf, &doc);
        QTextDocument again;
        ReadRtf(WriteRtf(doc), &again);
        ASSERT_EQ(Dump(again), Dump(doc)) << "round " << round;
    }
}

TEST(RtfWriter, WritesRichEditForm) {
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextBlockFormat centre;
    centre.setAlignment(Qt::AlignHCenter);
    cursor.setBlockFormat(centre);
    cursor.insertText(QStringLiteral("中文"), Format(kSong, 12, Qt::red));
    EXPECT_EQ(WriteRtf(doc), QLatin1String("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl"
                                           "{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}\n"
                                           "{\\colortbl ;\\red255\\green0\\blue0;}\n"
                                           "\\uc1\\pard\\qc\\cf1\\f0\\fs24\\'d6\\'d0\\'ce\\'c4"
                                           "\\par\n}"));
}

TEST(RtfWriter, RoundTripsContentAndFormats) {
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextBlockFormat centre;
    centre.setAlignment(Qt::AlignHCenter);
    cursor.setBlockFormat(centre);
    cursor.insertText(QStringLiteral("中文 ABC{}\\;é€한\U0001F60A"), Format(kSong, 12, Qt::red));
    QTextCharFormat styled = Format(kTimes, 10.5, QColor(1, 2, 3));
    styled.setFontWeight(QFont::Bold);
    styled.setFontItalic(true);
    styled.setFontUnderline(true);
    styled.setBackground(Qt::blue);
    cursor.insertText(QStringLiteral(" é中\u2028line\ttab\u00A0"), styled);
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    cursor.insertBlock(right, Format(kSong, 24, Qt::yellow));
    cursor.insertBlock(QTextBlockFormat(), Format(QStringLiteral("楷体_GB2312"), 9));
    cursor.insertText(QStringLiteral("123"), Format(QStringLiteral("a;b{c}"), 72));
    cursor.insertText(QStringLiteral("4"), Format(QStringLiteral("a;b{c}"), 72, Qt::red));
    cursor.insertBlock(centre, Format(kTimes, 12));

    const QString rtf = WriteRtf(doc);
    for (const QChar c : rtf)
        ASSERT_LT(c.unicode(), 0x80) << qPrintable(rtf);
    QTextDocument read;
    ASSERT_TRUE(ReadRtf(rtf, &read));
    EXPECT_EQ(Dump(read), Dump(doc));
    EXPECT_EQ(WriteRtf(read), rtf);
}

TEST(RtfWriter, RewritesWindowsRichEditTextStably) {
    QTextDocument doc;
    ReadRtf(QLatin1String(kRichEditSample), &doc);
    const QString rtf = WriteRtf(doc);
    QTextDocument read;
    ReadRtf(rtf, &read);
    EXPECT_EQ(Dump(read), Dump(doc));
    EXPECT_EQ(WriteRtf(read), rtf);
}

TEST(RtfWriter, KeepsEmptyDocumentEmpty) {
    QTextDocument doc;
    QTextDocument read;
    ReadRtf(WriteRtf(doc), &read);
    EXPECT_EQ(read.blockCount(), 1);
    EXPECT_EQ(Text(read), QString());
}

} // namespace
} // namespace quorlin

const quorlin::test::Program kProgram(quorlin::test::GuiApplication);
