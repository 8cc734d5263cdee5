/*
 * Checks the small text and list helpers. These are three ways of reading a number from a text, a
 * bounded 32-bit parse, a digit reader with an overflow fallback, and lookups that give the index
 * of the last match in a list or a combo. The three number readers share one table in which each
 * input lists the expected output of all three, so their differences show side by side. Only ASCII
 * digits count; fullwidth digits read as none.
 */
#include "lang/genformfun.h"
#include "testnames.h"

#include <gtest/gtest.h>

namespace quorlin {
namespace {

// Expected outputs for one input, in the order DigitsOnly, LeadingDigits, LeadingSignedInteger.
struct NumberText {
    const char* input;
    const char* digitsOnly;
    const char* leadingDigits;
    const char* leadingSigned;
};

class NumberReading : public ::testing::TestWithParam<NumberText> {};

TEST_P(NumberReading, KeepsTheDigitsItShould) {
    const NumberText& c = GetParam();
    const QString in = QString::fromUtf8(c.input);
    EXPECT_EQ(DigitsOnly(in), QLatin1String(c.digitsOnly)) << c.input;
    EXPECT_EQ(LeadingDigits(in), QLatin1String(c.leadingDigits)) << c.input;
    EXPECT_EQ(LeadingSignedInteger(in), QLatin1String(c.leadingSigned)) << c.input;
}

// Each reader gives "0" rather than an empty text when nothing matches. DigitsOnly keeps every
// digit wherever it is, so "160.5" gives "1605". LeadingDigits stops at the first non-digit, so
// "-5" and " 7" give "0". LeadingSignedInteger also takes one leading minus, and a minus with no
// digit after it gives "-0", as for "-" and "--3". Leading zeros are kept as text.
INSTANTIATE_TEST_SUITE_P(
    Texts, NumberReading,
    ::testing::Values(NumberText{"", "0", "0", "0"}, NumberText{"123", "123", "123", "123"},
                      NumberText{"1a2", "12", "1", "1"}, NumberText{"-5", "5", "0", "-5"},
                      NumberText{"160.5", "1605", "160", "160"},
                      NumberText{"-12px", "12", "0", "-12"}, NumberText{"-", "0", "0", "-0"},
                      NumberText{"--3", "3", "0", "-0"}, NumberText{" 7", "7", "0", "0"},
                      NumberText{"007", "007", "007", "007"}, NumberText{"abc", "0", "0", "0"},
                      NumberText{"3-4", "34", "3", "3"}, NumberText{"１２", "0", "0", "0"},
                      NumberText{"宽16", "16", "0", "0"}),
    [](const auto& i) { return quorlin::CaseName(i.index, i.param.input); });

// An empty value means the text must be refused.
struct IntText {
    const char* text;
    std::optional<int> value;
};

class Int32Parsing : public ::testing::TestWithParam<IntText> {};

TEST_P(Int32Parsing, FitsOrRefuses) {
    EXPECT_EQ(ParseInt32(QLatin1String(GetParam().text)), GetParam().value) << GetParam().text;
}

// The cases sit on both ends of the 32-bit range and one step past each. The minimum is written as
// -2147483647 - 1 because 2147483648 is not an int literal. Twenty characters with leading zeros
// still parse to 42, so the length of the text alone does not count as overflow.
INSTANTIATE_TEST_SUITE_P(Texts, Int32Parsing,
                         ::testing::Values(IntText{"0", 0}, IntText{"-0", 0},
                                           IntText{"2147483647", 2147483647},
                                           IntText{"2147483648", std::nullopt},
                                           IntText{"-2147483648", -2147483647 - 1},
                                           IntText{"-2147483649", std::nullopt},
                                           IntText{"99999999999999999999", std::nullopt},
                                           IntText{"00000000000000000042", 42}),
                         [](const auto& i) { return quorlin::CaseName(i.index, i.param.text); });

// DigitsToInt reads the digits wherever they are. With no digits it gives 0, not the fallback;
// only a value too large for an int gives the fallback, 5.
TEST(GenFormFun, DigitsToIntFallsBackOnOverflow) {
    EXPECT_EQ(DigitsToInt(QStringLiteral("x12y"), 5), 12);
    EXPECT_EQ(DigitsToInt(QStringLiteral("none"), 5), 0);
    EXPECT_EQ(DigitsToInt(QStringLiteral("9999999999"), 5), 5);
}

// Each lookup returns the index of the last match: 3 occurs at 0 and 2, so the result is 2. With
// no match, or with an empty list, the fallback comes back as given. The string lookup is
// case-sensitive.
TEST(GenFormFun, IndexOfTakesTheLastMatchOrTheFallback) {
    const QList<std::uint8_t> bytes{3, 7, 3, 9};
    EXPECT_EQ(IndexOfByte(3, bytes, -1), 2);
    EXPECT_EQ(IndexOfByte(9, bytes, -1), 3);
    EXPECT_EQ(IndexOfByte(4, bytes, -1), -1);
    EXPECT_EQ(IndexOfByte(4, {}, 0), 0);

    const QList<int> ints{9600, 19200, 9600};
    EXPECT_EQ(IndexOfInteger(9600, ints, 0), 2);
    EXPECT_EQ(IndexOfInteger(19200, ints, 0), 1);
    EXPECT_EQ(IndexOfInteger(115200, ints, 4), 4);

    const QStringList texts{QStringLiteral("RG"), QStringLiteral("GR"), QStringLiteral("RG")};
    EXPECT_EQ(IndexOfString(QStringLiteral("RG"), texts, -1), 2);
    EXPECT_EQ(IndexOfString(QStringLiteral("rg"), texts, -1), -1);
}

// Offers count() and itemText() over a plain string list, which is all IndexOfComboItem is given
// here, so it runs without any widget.
struct FakeCombo {
    QStringList items;
    int count() const { return static_cast<int>(items.size()); }
    QString itemText(int i) const { return items[i]; }
};

TEST(GenFormFun, IndexOfComboItemTakesTheLastMatchOrTheFallback) {
    const FakeCombo combo{{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1")}};
    EXPECT_EQ(IndexOfComboItem(QStringLiteral("1"), combo, -1), 2);
    EXPECT_EQ(IndexOfComboItem(QStringLiteral("2"), combo, -1), 1);
    EXPECT_EQ(IndexOfComboItem(QStringLiteral("3"), combo, 7), 7);
}

} // namespace
} // namespace quorlin
