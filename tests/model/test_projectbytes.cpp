// The bytes of saved projects and what reading documents gives, pinned by
// digests taken from a version of the reader and writer known to be right, so
// that work on their speed cannot change a byte of any file.

#include "support/sampleproject.h"

#include "model/plainxml.h"
#include "model/projectfile.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

using namespace quorlin;

namespace {

// Puts the two-byte UTF-16 little-endian byte order mark first, then the string's code units as
// they lie in memory, two bytes each. A string of 5 code units gives 12 bytes.
QByteArray Utf16(const QString& s) {
    QByteArray b("\xFF\xFE", 2);
    b.append(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
    return b;
}

// Puts the big-endian byte order mark first, then writes each code unit high byte first whatever
// the host order, so 'A' (0x0041) becomes the bytes 0x00 0x41. A surrogate half is written like
// any other code unit.
QByteArray Utf16Be(const QString& s) {
    QByteArray b("\xFE\xFF", 2);
    for (QChar c : s) {
        b.append(char(c.unicode() >> 8));
        b.append(char(c.unicode() & 0xFF));
    }
    return b;
}

// SHA-256 of the bytes as 64 lowercase hex digits, the form every pinned digest in this file is
// compared in.
QString Hex(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Text with everything a writer has to take care of: markup characters, line
// ends of every kind, characters XML cannot carry, surrogates paired and not.
QString Awkward(int n) {
    // Markup, entity text and the CDATA closing sequence are written here as plain characters, so
    // a writer has to carry them as text and not as markup.
    QString s = QStringLiteral("欢迎 <b>&amp; \"q\" 'a' ]]> \r\n\r\t\n end ");
    s += QChar(0x01);
    s += QChar(0xD83D);
    s += QChar(0xDE00); // a pair: kept
    s += QChar(0xD800); // alone: dropped
    s += QStringLiteral(" x ");
    s += QChar(0xDC00); // alone: dropped
    // 0xFFFE and 0xFFFF are noncharacters outside the XML 1.0 character range, while 0x7F is a
    // control character that range still admits.
    s += QChar(0xFFFE);
    s += QChar(0xFFFF);
    s += QChar(0x7F);
    // The number goes last so that every call with a different n gives a different text.
    s += QString::number(n);
    return s;
}

// Many records with long texts, a table picture, clock fields and elements
// kept from a later version.
TProject LargeProject() {
    // Starts from SampleProject and adds text kept as unknown elements at three levels: the
    // project, each group and each item. The project-level one holds an entity reference, a nested
    // element and an empty element.
    TProject p = SampleProject();
    p.unknownXml = QStringLiteral("<Future kind=\"a&amp;b\">x<Inner>1</Inner><Empty/></Future>");
    QString picture;
    // One 24-character chunk repeated 20000 times gives a 480000-character picture string, given
    // to every item.
    for (int i = 0; i < 20000; ++i)
        picture += QStringLiteral("Qk0+AAAAAAAAADYAAAAoAAAA");
    // n runs across all groups, pages and areas and rises by two per item. The first item's text
    // ends in 0 and its name in 1, the second item's in 2 and 3, and its RTF lines are numbered
    // from 2 to 301.
    int n = 0;
    for (TGroupParam& g : p.groups) {
        g.unknownXml = QStringLiteral("<G1>1</G1>");
        for (TPageParam& page : g.pages) {
            for (TItemScrParam& a : page.areas) {
                for (TItemParam& it : a.items) {
                    // Each text is an RTF-like body of 300 lines, each ending in CRLF, then an
                    // awkward text and a closing brace, so every item's text is long and unlike
                    // the others.
                    QString rtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 宋体;}}");
                    for (int i = 0; i < 300; ++i)
                        rtf += QStringLiteral("\\f0\\fs24 今日特价 %1 Welcome\\par\r\n").arg(i + n);
                    it.text = rtf + Awkward(n++) + QLatin1Char('}');
                    it.savestr = picture;
                    it.ItemName = Awkward(n++);
                    it.unknownXml = QStringLiteral("<Later>&lt;7&gt;</Later>");
                }
            }
        }
    }
    return p;
}

// Everything a reading gives, as one digest.
QString ReadingDigest(const QByteArray& document) {
    // The outcome flag, error, warnings, losses and card flag are hashed together with the project
    // written back. A change in what the reader reports, or in what it keeps, moves the digest;
    // each part ends with a line feed so an empty list still takes its place.
    const ProjectReadResult r = ParseProjectDocument(document);
    QByteArray all;
    all += r.ok ? "ok\n" : "refused\n";
    all += r.error.toUtf8() + '\n';
    all += r.warnings.join(QLatin1Char('\n')).toUtf8() + '\n';
    all += r.losses.join(QLatin1Char('\n')).toUtf8() + '\n';
    all += r.hasCardTypes ? "cards\n" : "no cards\n";
    // The project is serialized even when the reading was refused, so the digest also pins what a
    // refused reading leaves in the project.
    all += SerializeProject(r.project);
    return Hex(all);
}

// The same text -16 goes to scrx and ShowTime, which the ItemIntegerText cases show read
// differently: scrx as -16 and ShowTime as 16.
const QString kItem = QStringLiteral(
    "<ItemName>n</ItemName><ItemType>2</ItemType><scrx>-16</scrx><ShowTime>-16</ShowTime>");

// Wraps the item values in one card type, one group of width 64, and one page, area and item, each
// count set to 1. The default prolog declares UTF-16 even where the text is later encoded as UTF-8
// or big-endian; an empty prolog leaves no declaration at all.
QString Doc(const QString& itemValues,
            const QString& prolog = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>")) {
    return prolog +
           QStringLiteral("<Setting><ScrCardParams><ScrCardName>c</ScrCardName></ScrCardParams>"
                          "<Group><GroupName>g</GroupName><width>64</width><PageCount>1</PageCount>"
                          "<Page><pagename>p</pagename><itemscrcount>1</itemscrcount>"
                          "<ItemScr><itemcount>1</itemcount><Item>") +
           itemValues + QStringLiteral("</Item></ItemScr></Page></Group></Setting>");
}

// The large project is made only by the test that reads it: every test of
// this program runs in a process of its own, which makes all parameters.
QByteArray LargeDocument() {
    return SerializeProject(LargeProject());
}

// A case holds either ready bytes in document or a function in make that builds them when the test
// runs.
struct DocumentCase {
    const char* name;
    QByteArray document;
    const char* digest;
    QByteArray (*make)() = nullptr; // instead of `document`
};

class DocumentReading : public testing::TestWithParam<DocumentCase> {};

TEST_P(DocumentReading, GivesThePinnedProject) {
    const DocumentCase& c = GetParam();
    // make wins when set; the Large case leaves document empty and is built only here.
    EXPECT_EQ(ReadingDigest(c.make ? c.make() : c.document).toStdString(), c.digest);
}

// The written form, and the written form made by hand or by other programs.
QByteArray Indented() {
    const QByteArray bytes = SerializeProject(SampleProject());
    // Drops the two-byte mark and reads the remaining bytes as UTF-16 code units.
    QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                      (bytes.size() - 2) / 2);
    // Puts a CRLF and two spaces between every pair of adjacent tags, so "<a><b>" becomes "<a>\r\n
    // <b>". Its digest equals Sample's, so these blanks between elements read as nothing.
    text.replace(QStringLiteral("><"), QStringLiteral(">\r\n  <"));
    return Utf16(text);
}

// Equal digests pin equal readings: Sample and Indented share one; BigEndian, NoDeclaration,
// Doctype, AfterRoot and OddDeclaration share another; Attributes and Namespaces share a third.
// Truncated keeps 300 bytes, the mark and 149 whole code units.
INSTANTIATE_TEST_SUITE_P(
    Cases, DocumentReading,
    testing::Values(
        DocumentCase{"Sample", SerializeProject(SampleProject()),
                     "20d2672fe5e5a230f571cf83cb2998c3ba9876c4fd935c8f08b2052d6c714a44"},
        DocumentCase{"Large",
                     {},
                     "f6fb64ef38bad780db6ca603b87bb93e138664507034391f1e80d0846e5c566d",
                     &LargeDocument},
        DocumentCase{"Indented", Indented(),
                     "20d2672fe5e5a230f571cf83cb2998c3ba9876c4fd935c8f08b2052d6c714a44"},
        DocumentCase{"BigEndian", Utf16Be(Doc(kItem)),
                     "7bb18e729aa0cba543674dbe6d9dec0c15b9ba6062306759f1f8a4c4aea4eee2"},
        DocumentCase{"Utf8", Doc(kItem).toUtf8(),
                     "4ae4cdf39c9b416ed025f888559d98213732f90aa5e03107217412e7872d2cfd"},
        DocumentCase{"NoDeclaration", Utf16(Doc(kItem, {})),
                     "7bb18e729aa0cba543674dbe6d9dec0c15b9ba6062306759f1f8a4c4aea4eee2"},
        DocumentCase{"RawLineEnds",
                     Utf16(Doc(kItem + QStringLiteral("<text>a\r\nb\rc\nd\r</text>"))),
                     "f5745ddb4c2f9aca1af30fbcd40c98dd6af05b8370b76f704e596ba300979e0c"},
        DocumentCase{"References",
                     Utf16(Doc(kItem + QStringLiteral("<text>&quot;&apos;&lt;&gt;&amp;&#65;&#x4E2D;"
                                                      "&#13;&#10;&#x9;</text>"))),
                     "f1afda945c05c9e68797ff683a64c2cfbbcfd9136b87c3abd4b330e7b5864a5c"},
        DocumentCase{"Cdata",
                     Utf16(Doc(kItem + QStringLiteral("<text>a<![CDATA[<b>&x]]>c</text>"))),
                     "27426bc1c62f887f25547f181aaa104e729eaaf7227c0d6097dd4ccc54420097"},
        DocumentCase{"Comment",
                     Utf16(Doc(QStringLiteral("<!-- c -->") + kItem +
                               QStringLiteral("<text>a<!-- c -->b</text><?pi x?>"))),
                     "6da28adbe333ea3660f28d5a45e0ef7dab9f73d8a1914ab3a40dfb796d71899d"},
        DocumentCase{
            "Attributes",
            Utf16(Doc(kItem + QStringLiteral("<text lang=\"zh\">a</text><Width a='1' />"))),
            "5295991b65fa79e855fee332028f709f272b16ba9740d609d5567b53cba3a445"},
        DocumentCase{"Namespaces",
                     Utf16(Doc(kItem + QStringLiteral("<q:text xmlns:q=\"urn:q\">a</q:text>"))),
                     "5295991b65fa79e855fee332028f709f272b16ba9740d609d5567b53cba3a445"},
        DocumentCase{"Doctype",
                     Utf16(Doc(kItem, QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE Setting>"))),
                     "7bb18e729aa0cba543674dbe6d9dec0c15b9ba6062306759f1f8a4c4aea4eee2"},
        DocumentCase{"Blanks",
                     Utf16(Doc(kItem + QStringLiteral("<Width >1 024</Width ><Height/><Top />"
                                                      "<text> </text><Left>\t7\n</Left>"))),
                     "62eda44b9a18624a92c86c838bf297aee27f83cbe8b40fa10c79fa7eabe7ab69"},
        DocumentCase{"NestedInValue",
                     Utf16(Doc(kItem + QStringLiteral("<text>a<b>c<i/>d</b>e</text>"))),
                     "ac381dc41a3aba230a3c1b62b37a7a853ec4dea15a5ecb50bf70f15ce46ad173"},
        DocumentCase{"NonAsciiNames",
                     Utf16(Doc(kItem + QStringLiteral("<文本>x</文本><text>t</text>"))),
                     "924547aa8b1eec4846047a22a90cb66144f7eed6c86395d9a6c8f41cb533148d"},
        DocumentCase{"AfterRoot", Utf16(Doc(kItem) + QStringLiteral("\r\n<!-- end -->\r\n")),
                     "7bb18e729aa0cba543674dbe6d9dec0c15b9ba6062306759f1f8a4c4aea4eee2"},
        DocumentCase{"Truncated", Utf16(Doc(kItem)).left(300),
                     "f6bf872bfb586eacf3169423a24214db6ee2392a9740c1fa531304a3acc64c8e"},
        DocumentCase{"HugeNumber", Utf16(Doc(kItem + QStringLiteral("<Width>99999999999</Width>"))),
                     "3b18b68148832638de97005d3c513fcc3835f270994647cfcb6021386068bf23"},
        DocumentCase{"Mismatched", Utf16(Doc(kItem + QStringLiteral("<text>a</Text>"))),
                     "f5a8fc6148db18673d46fccc86424fa9c0db159287ead3cb808c95424bf86299"},
        DocumentCase{
            "ControlCharacter",
            Utf16(Doc(kItem + QStringLiteral("<text>a") + QChar(0x01) + QStringLiteral("</text>"))),
            "019f63bd726b5cd9e0cccc0561618104699c267a472ade6ff23832031736510a"},
        DocumentCase{"UnknownEntity", Utf16(Doc(kItem + QStringLiteral("<text>&nbsp;</text>"))),
                     "162e95bc1720f68706fc35993dca6e4267885e9c01d554a51830e465e42a53ec"},
        DocumentCase{"BadReference", Utf16(Doc(kItem + QStringLiteral("<text>&#0;</text>"))),
                     "ab97fbe22dc9768aadb97152d7c73fb53dec958dac7fa99193e1254b86ba7db8"},
        DocumentCase{"LoneAmpersand", Utf16(Doc(kItem + QStringLiteral("<text>a & b</text>"))),
                     "497dcf3efd4cc624a735bf93eb4fbcfa3c3558ba134d7a4b4c483c2cb34c0a5c"},
        DocumentCase{"CdataEnd", Utf16(Doc(kItem + QStringLiteral("<text>a ]]> b</text>"))),
                     "e8e0f41a63d74e441bca78c11565b2565b91765c9a0f180f572ba2a4fb22a09b"},
        DocumentCase{"TwoRoots", Utf16(Doc(kItem) + QStringLiteral("<Setting/>")),
                     "56faec87a4b796573562fb6c359353aca3ee35e54a79aff9f948d4449f44ecb5"},
        DocumentCase{"Surrogates",
                     Utf16(Doc(kItem + QStringLiteral("<text>") + QChar(0xD83D) + QChar(0xDE00) +
                               QStringLiteral("</text>"))),
                     "3588b38f57e240edd3763859467f7dfd2671e3797e83d9b36ec61bd6e136dfa1"},
        DocumentCase{"LoneSurrogate",
                     Utf16(Doc(kItem + QStringLiteral("<text>") + QChar(0xD83D) +
                               QStringLiteral("</text>"))),
                     "25c529c97ad98a3a2b291c4a5d46250de255f507c44628f0afaf17cb70120ec4"},
        DocumentCase{"OddDeclaration",
                     Utf16(Doc(kItem, QStringLiteral("<?xml version='1.0' encoding='UTF-8' "
                                                     "standalone='yes' ?>"))),
                     "7bb18e729aa0cba543674dbe6d9dec0c15b9ba6062306759f1f8a4c4aea4eee2"},
        DocumentCase{"WrongVersion", Utf16(Doc(kItem, QStringLiteral("<?xml version=\"2.0\"?>"))),
                     "c010281e4da56d9a7c7bcc394f89c14f21f5ec2cf3010f328f3be46c5ec00517"}),
    [](const testing::TestParamInfo<DocumentCase>& i) { return std::string(i.param.name); });

// Which documents the quick tokens read to their end, and which they leave to
// QXmlStreamReader. Both give the pinned readings above.
struct PlainCase {
    const char* name;
    QString text;
    // True when the quick tokens are expected to read the whole text without giving up.
    bool plain;
    QString (*make)() = nullptr; // instead of `text`
};

class PlainForm : public testing::TestWithParam<PlainCase> {};

TEST_P(PlainForm, IsReadToTheEndOrGivenUp) {
    // make wins over text; KeptElements builds the large document only in the test that uses it.
    const QString text = GetParam().make ? GetParam().make() : GetParam().text;
    PlainXmlTokens tokens(text);
    // depth rises on each start tag and falls on each end tag, so a fully read, balanced document
    // ends back at 0. elements counts start tags, so a stream with no elements cannot pass.
    int depth = 0, elements = 0;
    while (!tokens.atEnd()) {
        const QXmlStreamReader::TokenType t = tokens.readNext();
        if (t == QXmlStreamReader::StartElement) {
            ++depth;
            ++elements;
        } else if (t == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    // Given-up cases are checked only for gaveUp, since how far the tokens got before giving up is
    // not pinned; balance is checked only for plain cases.
    EXPECT_EQ(tokens.gaveUp(), !GetParam().plain);
    if (GetParam().plain) {
        EXPECT_EQ(depth, 0);
        EXPECT_GT(elements, 0);
    }
}

// Drops the two-byte mark and reads the rest as UTF-16 code units in host order; (size - 2) / 2
// leaves out a trailing odd byte.
QString Text(const QByteArray& utf16) {
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(utf16.constData() + 2),
                              (utf16.size() - 2) / 2);
}

// These texts are QStrings without a mark, handed straight to the tokens, so Truncated here cuts
// after 150 characters rather than bytes. References adds &#x1F600;, a reference above U+FFFF, and
// still counts as plain.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlainForm,
    testing::Values(
        PlainCase{"Sample", Text(SerializeProject(SampleProject())), true},
        PlainCase{"KeptElements", {}, false, [] { return Text(LargeDocument()); }},
        PlainCase{"Indented", Text(Indented()), true},
        PlainCase{"NoDeclaration", Doc(kItem, {}), true},
        PlainCase{"RawLineEnds", Doc(kItem + QStringLiteral("<text>a\r\nb\rc\nd\r</text>")), true},
        PlainCase{"References",
                  Doc(kItem + QStringLiteral("<text>&quot;&apos;&lt;&gt;&amp;&#65;&#x4E2D;"
                                             "&#13;&#10;&#x9;&#x1F600;</text>")),
                  true},
        PlainCase{"Blanks", Doc(kItem + QStringLiteral("<Width >1 024</Width ><Height/><Top />")),
                  true},
        PlainCase{"Cdata", Doc(kItem + QStringLiteral("<text>a<![CDATA[b]]></text>")), false},
        PlainCase{"Comment", Doc(kItem + QStringLiteral("<!-- c -->")), false},
        PlainCase{"Attributes", Doc(kItem + QStringLiteral("<text lang=\"zh\">a</text>")), false},
        PlainCase{"Namespaces", Doc(kItem + QStringLiteral("<q:text>a</q:text>")), false},
        PlainCase{"OtherDeclaration", Doc(kItem, QStringLiteral("<?xml version=\"1.1\"?>")), false},
        PlainCase{"Truncated", Doc(kItem).left(150), false},
        PlainCase{"Mismatched", Doc(kItem + QStringLiteral("<text>a</Text>")), false},
        PlainCase{"ControlCharacter", Doc(kItem + QStringLiteral("<text>\x01</text>")), false},
        PlainCase{"Surrogate",
                  Doc(kItem + QStringLiteral("<text>") + QChar(0xD83D) + QChar(0xDE00) +
                      QStringLiteral("</text>")),
                  true},
        PlainCase{"LoneSurrogate",
                  Doc(kItem + QStringLiteral("<text>") + QChar(0xDE00) + QStringLiteral("</text>")),
                  false},
        PlainCase{"UnknownEntity", Doc(kItem + QStringLiteral("<text>&nbsp;</text>")), false},
        PlainCase{"BadReference", Doc(kItem + QStringLiteral("<text>&#1;</text>")), false},
        PlainCase{"CdataEnd", Doc(kItem + QStringLiteral("<text>]]></text>")), false},
        PlainCase{"AfterRoot", Doc(kItem) + QStringLiteral("<!-- end -->"), false},
        PlainCase{"TwoRoots", Doc(kItem) + QStringLiteral("<Setting/>"), false}),
    [](const testing::TestParamInfo<PlainCase>& i) { return std::string(i.param.name); });

// Pins the written bytes of the large project itself rather than a reading of them, so any change
// in escaping, order or encoding by the writer shows here.
TEST(ProjectBytes, LargeProjectSavesThePinnedBytes) {
    EXPECT_EQ(Hex(SerializeProject(LargeProject())).toStdString(),
              "2b50202cb7e1a6b60726cd598857bb33117048c4e2442bd0967909c8a2db2a8f");
}

} // namespace
