/*
 * Tests the RTF reader and writer against hand-written RTF, rich-edit output, office-suite output,
 * damaged input and random garbage. Each test loads text into a QTextDocument with ReadRtf and
 * flattens the result with Text (plain lines) or Dump (alignment plus runs described by Describe),
 * then compares strings. Writer tests build documents through QTextCursor and Format and call
 * WriteRtf. They check either the exact output, or that reading it back gives the same Dump and
 * writing again gives identical RTF. The WriterRtf fixture converts an embedded flat XML document
 * to RTF once per suite, and each of its tests reads that RTF into a fresh document.
 */
#include "render/rtfreader.h"
#include "render/rtfwriter.h"
#include "support/testmain.h"

#include "producers.h"
#include "testnames.h"

#include <QFile>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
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

// QList::value(0) yields an empty QString when no family is set, so a run without a font compares
// as an empty face instead of failing.
QString Face(const QTextCharFormat& f) {
    return f.fontFamilies().toStringList().value(0);
}

// Builds one comparable line per format, e.g. Format(kSong, 12, Qt::red) gives "宋体 12pt
// fg#ff0000". Any weight at or above DemiBold counts as bold, so readers that map bold to a
// different heavy weight still match. Colours appear only when the property is set, so an unset
// foreground and an explicit black one compare differently.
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
        // Masking drops vertical flags; anything neither centred nor right-aligned, including
        // justified or unset alignment, prints as "L:".
        const Qt::Alignment a = b.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        out += a & Qt::AlignHCenter ? QStringLiteral("C:")
               : a & Qt::AlignRight ? QStringLiteral("R:")
                                    : QStringLiteral("L:");
        // Describe never returns an empty string, so starting from an empty last makes the first
        // run of each paragraph always print its format.
        QString last;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QString format = Describe(it.fragment().charFormat());
            if (format != last)
                out += QLatin1Char('[') + format + QLatin1Char(']');
            out += QLatin1Char('"') + it.fragment().text() + QLatin1Char('"');
            last = format;
        }
        // A block's length counts its paragraph separator, so a length of 1 means the paragraph
        // has no text and only its mark's format can be compared.
        if (b.length() <= 1)
            out += QLatin1Char('[') + Describe(b.charFormat()) + QLatin1Char(']');
        out += QLatin1Char('\n');
    }
    return out;
}

// Blocks are joined with '\n', so there is no trailing newline and a document of one empty block
// gives an empty string; line separators from \line stay inside a block's text.
QString Text(const QTextDocument& doc) {
    QStringList lines;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        lines << b.text();
    return lines.join(QLatin1Char('\n'));
}

// A default QColor is invalid, so leaving fg out sets no foreground property and Describe then
// prints no colour.
QTextCharFormat Format(const QString& face, qreal points, QColor fg = {}) {
    QTextCharFormat f;
    f.setFontFamilies({face});
    f.setFontPointSize(points);
    if (fg.isValid())
        f.setForeground(fg);
    return f;
}

// Shared by the writer tests and the font-name check, which compare faces against these exact
// strings.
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

// Colour table entries count from 1 after the leading empty entry, so \cf1 is red and \cf2 yellow.
// \fs is in half-points, so \fs24 gives 12pt and \fs32 gives 16pt. The final bare \par yields an
// empty paragraph whose mark keeps the second paragraph's font after \b0.
TEST(RtfReader, ReadsWindowsRichEditText) {
    QTextDocument doc;
    // A true result means the input was recognised as RTF, not loaded as plain text.
    ASSERT_TRUE(ReadRtf(QLatin1String(kRichEditSample), &doc));
    EXPECT_EQ(Dump(doc), QStringLiteral("C:[宋体 12pt fg#ff0000]\"中文\"\n"
                                        "L:[Times New Roman 16pt bold fg#ffff00]\"LED \""
                                        "[Times New Roman 16pt fg#ffff00]\"测试\"\n"
                                        "L:[Times New Roman 16pt fg#ffff00]\n"));
}

// The font name and the text must be decoded with the Big5 charset the font table declares. The
// expected last character shows that bytes under a charset-0 font still decode with the document
// code page.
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
    // Three double-byte pairs must give three characters: the first pair's trail byte is a literal
    // '@', the other two trail on an escaped backslash, and \f1 switches the last pair to the Big5
    // font charset.
    QTextDocument doc;
    ReadRtf(QLatin1String("{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fcharset134 A;}"
                          "{\\f1\\fcharset136 B;}}\\'ef@\\'b3\\\\\\f1 \\'a5\\\\}"),
            &doc);
    EXPECT_EQ(Text(doc), QStringLiteral("顯砛功"));
}

// rtf is Latin-1 RTF source and text is the expected plain result as UTF-16.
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

// Input without an RTF header makes ReadRtf return false and loads plain text. CRLF, a lone CR and
// LF each end a line, and braces stay literal. The trailing newline leaves an empty last block,
// hence the final '\n'. Reusing doc for the empty input also shows that earlier content is
// replaced.
TEST(RtfReader, ReadsOtherTextAsPlainText) {
    QTextDocument doc;
    EXPECT_FALSE(ReadRtf(QStringLiteral("第一行\r\n{\\b x}\rthird\n"), &doc));
    EXPECT_EQ(Text(doc), QStringLiteral("第一行\n{\\b x}\nthird\n"));
    EXPECT_FALSE(ReadRtf(QString(), &doc));
    EXPECT_EQ(Text(doc), QString());
}

// Generator, info, stylesheet, picture, field instruction and list-number text are dropped, while
// a field result such as "link" is kept. \bin3 swallows the next three characters after its
// delimiting space as data. An unknown word with a parameter is ignored, \line becomes U+2028 and
// \tab becomes a tab.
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

// Builds long nesting inputs without writing them out.
QString Repeat(const char* s, int n) {
    return QLatin1String(s).toString().repeated(n);
}

class RtfDamaged : public ::testing::TestWithParam<DamagedCase> {};

// Besides the expected text, whatever damaged input produced must survive a write and reread with
// an identical Dump, and WriteRtf's output must always be accepted as RTF.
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

// \fs is clamped rather than wrapped: the overflowing size becomes 1638 points and \fs0 becomes 1
// point, so every run has a usable size.
TEST(RtfReader, ClampsSizes) {
    QTextDocument doc;
    ReadRtf(QStringLiteral("{\\rtf1\\fs99999999999 a\\fs0 b}"), &doc);
    QTextBlock::iterator it = doc.begin().begin();
    EXPECT_EQ(it.fragment().charFormat().fontPointSize(), 1638);
    ++it;
    EXPECT_EQ(it.fragment().charFormat().fontPointSize(), 1);
}

// The fixed seed makes every run produce the same inputs. Each round appends 4000 characters to a
// header, half any code below 256 and half taken from the syntax set. Only stability is checked:
// the reread of the written document must match what the garbage produced.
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

// The exact form is checked: GBK code page, the font name as hex escapes, a colour table whose
// empty first entry makes red \cf1, the size doubled to \fs24, and newlines after the font table,
// the colour table and the last \par.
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

// The text mixes RTF specials {}\;, Latin, euro, Hangul and an astral emoji. A 10.5pt size must
// survive the half-point conversion, and a face name with ';', '{' and '}' must be escaped in the
// font table. The two empty paragraphs from insertBlock test that their marks' fonts, colours and
// alignment survive. "123" and "4" differ only in colour, so they must stay two runs.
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
    // Every character the writer emits must be 7-bit, so anything else has to be escaped.
    for (const QChar c : rtf)
        ASSERT_LT(c.unicode(), 0x80) << qPrintable(rtf);
    QTextDocument read;
    ASSERT_TRUE(ReadRtf(rtf, &read));
    EXPECT_EQ(Dump(read), Dump(doc));
    // Writing the reread document must give byte-identical RTF, so the writer's output is a fixed
    // point of the read-write cycle.
    EXPECT_EQ(WriteRtf(read), rtf);
}

// Rich-edit input must reach the same fixed point: its first rewrite, once reread and rewritten,
// must not change again.
TEST(RtfWriter, RewritesWindowsRichEditTextStably) {
    QTextDocument doc;
    ReadRtf(QLatin1String(kRichEditSample), &doc);
    const QString rtf = WriteRtf(doc);
    QTextDocument read;
    ReadRtf(rtf, &read);
    EXPECT_EQ(Dump(read), Dump(doc));
    EXPECT_EQ(WriteRtf(read), rtf);
}

// Writing an empty document and reading it back must give one empty block rather than an extra
// paragraph.
TEST(RtfWriter, KeepsEmptyDocumentEmpty) {
    QTextDocument doc;
    QTextDocument read;
    ReadRtf(WriteRtf(doc), &read);
    EXPECT_EQ(read.blockCount(), 1);
    EXPECT_EQ(Text(read), QString());
}

// --- Rich text as other programs write it ---------------------------------

// The character format of the first character of `piece` in the document.
QTextCharFormat FormatOf(const QTextDocument& doc, const QString& piece) {
    // The EXPECT records a missing piece but lets the lookup go on, so one absent run fails its
    // own case without aborting the suite.
    const QTextCursor found = doc.find(piece);
    EXPECT_FALSE(found.isNull()) << piece.toStdString();
    // QTextCursor needs a non-const document pointer; this cursor only reads a format.
    QTextCursor c(const_cast<QTextDocument*>(&doc));
    // A cursor's charFormat is the format of the character before its position, so one past the
    // start of the match gives the piece's first character.
    c.setPosition(found.selectionStart() + 1);
    return c.charFormat();
}

// Latin, Simplified and Traditional runs in three sizes, bold and italic
// only on the Chinese of a run, a word deleted under change tracking, a
// table and a bulleted list, as a Writer document.
const char kWriterDocument[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:dc="http://purl.org/dc/elements/1.1/" office:version="1.3"
 office:mimetype="application/vnd.oasis.opendocument.text">
 <office:font-face-decls>
  <style:font-face style:name="Liberation Serif" svg:font-family="'Liberation Serif'"/>
  <style:font-face style:name="WenQuanYi Zen Hei" svg:font-family="'WenQuanYi Zen Hei'"/>
 </office:font-face-decls>
 <office:automatic-styles>
  <style:style style:name="T1" style:family="text"><style:text-properties
   style:font-name="Liberation Serif" fo:font-size="24pt" fo:font-weight="bold"
   style:font-name-asian="WenQuanYi Zen Hei" style:font-size-asian="24pt"
   style:font-weight-asian="bold"/></style:style>
  <style:style style:name="T2" style:family="text"><style:text-properties fo:font-size="18pt"
   style:font-name-asian="WenQuanYi Zen Hei" style:font-size-asian="18pt"
   style:font-style-asian="italic"/></style:style>
  <style:style style:name="T3" style:family="text"><style:text-properties fo:font-size="30pt"
   style:font-size-asian="30pt" style:font-weight-asian="bold"/></style:style>
  <text:list-style style:name="L1"><text:list-level-style-bullet text:level="1"
   text:bullet-char="&#x2022;"><style:list-level-properties
   text:list-level-position-and-space-mode="label-alignment"><style:list-level-label-alignment
   text:label-followed-by="listtab" fo:text-indent="-0.25in" fo:margin-left="0.5in"/>
   </style:list-level-properties></text:list-level-style-bullet></text:list-style>
 </office:automatic-styles>
 <office:body><office:text>
  <text:tracked-changes text:track-changes="true"><text:changed-region xml:id="ct1"
   text:id="ct1"><text:deletion><office:change-info><dc:creator>editor</dc:creator>
   <dc:date>2026-01-01T00:00:00</dc:date></office:change-info><text:p>GONE删除</text:p>
   </text:deletion></text:changed-region></text:tracked-changes>
  <text:p><text:span text:style-name="T1">Welcome <text:change text:change-id="ct1"/>欢迎光临</text:span></text:p>
  <text:p><text:span text:style-name="T2">Small 歡迎光臨</text:span> plain 普通</text:p>
  <text:p><text:span text:style-name="T3">Big 大字</text:span></text:p>
  <table:table table:name="T"><table:table-column table:number-columns-repeated="2"/>
   <table:table-row><table:table-cell><text:p>A1甲</text:p></table:table-cell>
    <table:table-cell><text:p>B1乙</text:p></table:table-cell></table:table-row>
   <table:table-row><table:table-cell><text:p>A2丙</text:p></table:table-cell>
    <table:table-cell><text:p>B2丁</text:p></table:table-cell></table:table-row>
  </table:table>
  <text:list text:style-name="L1"><text:list-item><text:p>first item</text:p></text:list-item>
   <text:list-item><text:p>second 第二</text:p></text:list-item></text:list>
 </office:text></office:body>
</office:document>
)";

// Converts the embedded document once for the whole suite. The temporary directory is removed when
// SetUpTestSuite returns, so the RTF file must be read before then. It is read as Latin-1 so each
// byte becomes one QChar for ReadRtf.
struct WriterRtf : ::testing::Test {
    static void SetUpTestSuite() {
        QTemporaryDir dir;
        const QString fodt = dir.filePath(QStringLiteral("welcome.fodt"));
        QFile f(fodt);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kWriterDocument);
        f.close();
        QString log;
        const QString rtf =
            producers::ConvertWithOffice(fodt, QStringLiteral("rtf"), dir.path(), &log);
        // The conversion log is printed only when no output file path comes back.
        ASSERT_FALSE(rtf.isEmpty()) << log.toStdString();
        QFile r(rtf);
        ASSERT_TRUE(r.open(QIODevice::ReadOnly));
        rtfText = new QString(QString::fromLatin1(r.readAll()));
    }
    static void TearDownTestSuite() {
        delete rtfText;
        rtfText = nullptr;
    }
    // An ASSERT inside SetUpTestSuite only returns from that function, so checking rtfText here
    // makes every test fail when the conversion did not happen.
    void SetUp() override {
        ASSERT_NE(rtfText, nullptr);
        ASSERT_TRUE(ReadRtf(*rtfText, &doc));
    }
    // Owned by the suite: allocated in SetUpTestSuite and deleted and reset in TearDownTestSuite.
    static QString* rtfText;
    // Each test gets a fresh document read from the shared RTF.
    QTextDocument doc;
};

QString* WriterRtf::rtfText = nullptr;

// Rows are lines with a space between the cells; the list keeps its bullet;
// deleted text is gone; no control word or font name leaks.
TEST_F(WriterRtf, GivesTheDocumentsLines) {
    // Table rows become single lines with a space between cells, list items keep a leading space
    // and a bullet, and the tracked deletion leaves no trace.
    EXPECT_EQ(Text(doc), QStringLiteral("Welcome 欢迎光临\n"
                                        "Small 歡迎光臨 plain 普通\n"
                                        "Big 大字\n"
                                        "A1甲 B1乙\n"
                                        "A2丙 B2丁\n"
                                        " \u2022 first item\n"
                                        " \u2022 second 第二"));
}

// piece is UTF-8 text whose first character is checked; points, bold and italic are its expected
// format.
struct RunCase {
    const char* piece;
    double points;
    bool bold;
    bool italic;
};

// Combines the per-suite conversion with a parameter, so all run cases share one converted
// document.
class WriterRuns : public WriterRtf, public ::testing::WithParamInterface<RunCase> {};

TEST_P(WriterRuns, KeepTheirSizeWeightAndSlant) {
    const RunCase& c = GetParam();
    const QTextCharFormat f = FormatOf(doc, QString::fromUtf8(c.piece));
    EXPECT_EQ(f.fontPointSize(), c.points);
    EXPECT_EQ(f.fontWeight() >= QFont::DemiBold, c.bold);
    EXPECT_EQ(f.fontItalic(), c.italic);
}

// The asian properties must reach only the Chinese text. In T2 the Latin "Small" is 18pt upright
// and its Chinese is italic; in T3 "Big" is 30pt regular and its Chinese is bold. Unstyled text
// and the table cell read as 12pt. Names come from CaseName with the index and the piece.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriterRuns,
    ::testing::Values(RunCase{"Welcome", 24, true, false}, RunCase{"欢迎光临", 24, true, false},
                      RunCase{"Small", 18, false, false}, RunCase{"歡迎光臨", 18, false, true},
                      RunCase{"plain", 12, false, false}, RunCase{"普通", 12, false, false},
                      RunCase{"Big", 30, false, false}, RunCase{"大字", 30, true, false},
                      RunCase{"B2丁", 12, false, false}),
    [](const auto& info) { return CaseName(info.index, QString::fromUtf8(info.param.piece)); });

// The Chinese run must take the asian face from its text style and the Latin run the Western face,
// so one span yields two fonts.
TEST_F(WriterRtf, ChineseTakesItsOwnFont) {
    EXPECT_EQ(Face(FormatOf(doc, QStringLiteral("欢迎光临"))), QStringLiteral("WenQuanYi Zen Hei"));
    EXPECT_EQ(Face(FormatOf(doc, QStringLiteral("Welcome"))), QStringLiteral("Liberation Serif"));
}

// The same constructs as Word and rich-edit controls write them.
struct ConstructCase {
    const char* name;
    const char* rtf;
    const char16_t* text;
};

class RtfConstructs : public ::testing::TestWithParam<ConstructCase> {};

TEST_P(RtfConstructs, ReadAsWriterAndWordShowThem) {
    QTextDocument doc;
    ReadRtf(QLatin1String(GetParam().rtf), &doc);
    EXPECT_EQ(Text(doc), QString::fromUtf16(GetParam().text));
}

// Cells end with a space and \row ends a line, so an empty cell leaves two spaces and a \par
// inside a cell becomes a space. Row properties written after the cells, inside their own group,
// must still end the row. List text is kept with its \tab turned into a space, and the symbol-font
// bullet bytes map to the characters expected. Text under \deleted is dropped, including a
// paragraph mark, until \deleted0.
INSTANTIATE_TEST_SUITE_P(
    Cases, RtfConstructs,
    ::testing::Values(
        ConstructCase{"table_rows",
                      "{\\rtf1\\trowd\\cellx100\\cellx200\\pard\\intbl A\\cell "
                      "B\\cell\\row\\trowd\\cellx100\\cellx200\\pard\\intbl "
                      "C\\cell D\\cell\\row\\pard after\\par}",
                      u"A B\nC D\nafter"},
        ConstructCase{"empty_cell_and_cell_paragraphs",
                      "{\\rtf1\\pard\\intbl A\\cell\\cell x\\par y\\cell\\row}", u"A  x y"},
        ConstructCase{"word_row_properties_after_cells",
                      "{\\rtf1\\pard\\intbl{A\\cell B\\cell}\\pard\\intbl{\\trowd\\cellx1\\row}"
                      "\\pard next}",
                      u"A B\nnext"},
        ConstructCase{"word_symbol_bullet",
                      "{\\rtf1{\\fonttbl{\\f0 Times;}{\\f3\\fcharset2 Symbol;}}"
                      "{\\listtext\\pard\\plain\\f3 \\'b7\\tab}\\ls1 item\\par}",
                      u"\u2022 item"},
        ConstructCase{"wingdings_square_bullet",
                      "{\\rtf1{\\fonttbl{\\f0 Times;}{\\f9\\fcharset2 Wingdings;}}"
                      "{\\listtext\\f9 \\'a7\\tab}item}",
                      u"\u25AA item"},
        ConstructCase{"numbered_list",
                      "{\\rtf1{\\listtext 1.\\tab}one\\par{\\listtext 2.\\tab}two}",
                      u"1. one\n2. two"},
        ConstructCase{"deleted_text", "{\\rtf1 keep{\\deleted gone} this}", u"keep this"},
        ConstructCase{"deleted_paragraph_mark", "{\\rtf1 one{\\deleted\\par }two\\par three}",
                      u"onetwo\nthree"},
        ConstructCase{"deleted_off_again", "{\\rtf1\\deleted x\\deleted0 y}", u"y"}),
    [](const auto& info) { return std::string(info.param.name); });

// The expected point size and boldness for "Ab" and for "中文", which share one run in each input.
struct AssociatedCase {
    const char* name;
    const char* rtf;
    double latinPoints, chinesePoints;
    bool latinBold, chineseBold;
};

class RtfAssociated : public ::testing::TestWithParam<AssociatedCase> {};

// "Ab" then "中文" in one run: the Chinese takes the East Asian properties.
TEST_P(RtfAssociated, ApplyToTheTextTheRunTypeNames) {
    const AssociatedCase& c = GetParam();
    QTextDocument doc;
    ReadRtf(QLatin1String(c.rtf), &doc);
    ASSERT_EQ(Text(doc), QStringLiteral("Ab中文"));
    const QTextCharFormat latin = FormatOf(doc, QStringLiteral("Ab"));
    const QTextCharFormat chinese = FormatOf(doc, QStringLiteral("中文"));
    EXPECT_EQ(latin.fontPointSize(), c.latinPoints);
    EXPECT_EQ(chinese.fontPointSize(), c.chinesePoints);
    EXPECT_EQ(latin.fontWeight() >= QFont::DemiBold, c.latinBold);
    EXPECT_EQ(chinese.fontWeight() >= QFont::DemiBold, c.chineseBold);
}

// Without associated words both parts share \fs32 (16pt) and bold. After \dbch, \afs48 and \ab
// reach only the Chinese (24pt, bold), and even plain \fs40 and \b given after \dbch apply only to
// it. Properties set under \rtlch are dropped. After \hich the associated values size the whole
// run, 15pt and bold. \plain discards earlier associated settings.
INSTANTIATE_TEST_SUITE_P(
    Cases, RtfAssociated,
    ::testing::Values(
        AssociatedCase{"rich_edit_has_none", "{\\rtf1\\fs32\\b Ab\\u20013?\\u25991?}", 16, 16, true,
                       true},
        AssociatedCase{"writer_dbch", "{\\rtf1\\fs24\\dbch\\afs48\\ab\\loch Ab\\u20013?\\u25991?}",
                       12, 24, false, true},
        AssociatedCase{"plain_words_after_dbch",
                       "{\\rtf1\\loch\\fs20\\dbch\\fs40\\b Ab\\u20013?\\u25991?}", 10, 20, false,
                       true},
        AssociatedCase{"complex_script_props_dropped",
                       "{\\rtf1\\rtlch\\afs60\\ab \\ltrch\\fs24 Ab\\u20013?\\u25991?}", 12, 12,
                       false, false},
        AssociatedCase{"hich_sets_the_run_itself", "{\\rtf1\\hich\\afs30\\ab Ab\\u20013?\\u25991?}",
                       15, 15, true, true},
        AssociatedCase{"plain_resets",
                       "{\\rtf1\\dbch\\afs48\\ab\\plain\\fs24 Ab\\u20013?\\u25991?}", 12, 12, false,
                       false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quorlin

// A namespace-scope object, so its constructor runs during static initialisation before main; it
// is given GuiApplication.
const quorlin::test::Program kProgram(quorlin::test::GuiApplication);
