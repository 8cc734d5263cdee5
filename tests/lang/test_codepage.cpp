/*
 * Checks the code page layer in four ways. Fixed pairs of text and bytes must encode and decode
 * into each other. Characters a page lacks must encode to one '?' each and make CanEncode false,
 * and bytes that cannot be decoded must come back as '?'. The OEM code page must be chosen
 * correctly from a locale name. Each group is a parameterised suite whose case names come from
 * CaseName, built from the case index and its text.
 */
#include "lang/codepage.h"
#include "testnames.h"

#include <gtest/gtest.h>

namespace quorlin {
namespace {

// The expected bytes go through QByteArray(const char*), which stops at the first zero byte, so no
// case can expect one; the empty case pairs empty text with empty bytes.
struct CodedText {
    CodePage cp;
    const char16_t* text;
    const char* bytes;
};

class CodePageRoundTrip : public ::testing::TestWithParam<CodedText> {};

// Both directions are checked on the same pair, and CanEncode must also report that nothing is
// lost.
TEST_P(CodePageRoundTrip, EncodesToKnownBytesAndBack) {
    const CodedText& c = GetParam();
    const QString text = QString::fromUtf16(c.text);
    const QByteArray bytes(c.bytes);
    EXPECT_EQ(EncodeCodePage(text, c.cp), bytes);
    EXPECT_EQ(DecodeCodePage(bytes, c.cp), text);
    EXPECT_TRUE(CanEncode(text, c.cp));
}

// Plain ASCII passes through either page unchanged, as Save and P16 show here, next to the wide
// characters.
INSTANTIATE_TEST_SUITE_P(Texts, CodePageRoundTrip,
                         ::testing::Values(CodedText{CodePage::Gbk, u"中", "\xD6\xD0"},
                                           CodedText{CodePage::Gbk, u"主控类型：",
                                                     "\xD6\xF7\xBF\xD8\xC0\xE0\xD0\xCD\xA3\xBA"},
                                           CodedText{CodePage::Gbk, u"Save？  ", "Save\xA3\xBF  "},
                                           // GBK also holds the Traditional forms.
                                           CodedText{CodePage::Gbk, u"顯體", "\xEF\x40\xF3\x77"},
                                           CodedText{CodePage::Big5, u"中", "\xA4\xA4"},
                                           CodedText{CodePage::Big5, u"顯體：",
                                                     "\xC5\xE3\xC5\xE9\xA1\x47"},
                                           CodedText{CodePage::Big5, u"P16 ", "P16 "},
                                           CodedText{CodePage::Gbk, u"", ""}),
                         [](const auto& i) { return quorlin::CaseName(i.index, i.param.text); });

// encoded is the whole output expected from EncodeCodePage, with each character the page lacks
// already written as '?'.
struct Unmappable {
    CodePage cp;
    const char16_t* text;
    const char* encoded;
};

class CodePageUnmappable : public ::testing::TestWithParam<Unmappable> {};

TEST_P(CodePageUnmappable, BecomesQuestionMark) {
    const Unmappable& u = GetParam();
    const QString text = QString::fromUtf16(u.text);
    EXPECT_FALSE(CanEncode(text, u.cp));
    EXPECT_EQ(EncodeCodePage(text, u.cp), QByteArray(u.encoded));
}

// One '?' stands for each missing character while its neighbours keep their bytes; in the second
// case only the first character is missing from Big5, and the second still encodes.
INSTANTIATE_TEST_SUITE_P(Texts, CodePageUnmappable,
                         ::testing::Values(Unmappable{CodePage::Gbk, u"a\u0E01b", "a?b"},
                                           Unmappable{CodePage::Big5, u"显示", "?\xA5\xDC"},
                                           Unmappable{CodePage::Big5, u"\u0E01\u0E02", "??"}),
                         [](const auto& i) { return quorlin::CaseName(i.index, i.param.text); });

// The literal is split after \xFF because the hex escape would otherwise take in the B that
// follows.
TEST(CodePage, UndecodableBytesBecomeQuestionMarks) {
    EXPECT_EQ(DecodeCodePage(QByteArray("A\xFF"
                                        "B"),
                             CodePage::Gbk),
              QStringLiteral("A?B"));
    // A lead byte cut off at the end of the data.
    EXPECT_EQ(DecodeCodePage(QByteArray("A\xD6"), CodePage::Gbk), QStringLiteral("A?"));
}

struct LocaleCase {
    const char* locale;
    int codePage;
};

class OemCodePage : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(OemCodePage, FollowsRegion) {
    EXPECT_EQ(OemCodePageForLocale(QLatin1String(GetParam().locale)), GetParam().codePage)
        << GetParam().locale;
}

// Only the region or script decides the result. Mainland, Singapore and Hans forms give 936;
// Taiwan, Hong Kong, Macau and Hant give 950; anything else, including C and an empty name, gives
// 437. Encoding suffixes and @ modifiers make no difference.
INSTANTIATE_TEST_SUITE_P(
    Locales, OemCodePage,
    ::testing::Values(LocaleCase{"zh_CN.UTF-8", 936}, LocaleCase{"zh_CN", 936},
                      LocaleCase{"zh_SG.GBK", 936}, LocaleCase{"zh-Hans-CN", 936},
                      LocaleCase{"zh_TW.Big5", 950}, LocaleCase{"zh_HK.UTF-8", 950},
                      LocaleCase{"zh_MO", 950}, LocaleCase{"zh-Hant-TW", 950},
                      LocaleCase{"en_US.UTF-8", 437}, LocaleCase{"de_DE@euro", 437},
                      LocaleCase{"C", 437}, LocaleCase{"", 437}),
    [](const auto& i) { return quorlin::CaseName(i.index, i.param.locale); });

} // namespace
} // namespace quorlin
