/*
 * Tests ToTraditional, the Simplified-to-Traditional conversion used for the Big5 language file,
 * both on strings and on GBK bytes through ToTraditionalBig5. A sweep also shows that every
 * built-in Simplified text converts to Big5-encodable text of the same length. Text that is
 * already Traditional, ASCII, or made of characters shared by both scripts comes back unchanged.
 */
#include "lang/codepage.h"
#include "lang/labeltables.h"
#include "lang/totraditional.h"
#include "testnames.h"

#include <gtest/gtest.h>

namespace quorlin {
namespace {

struct Conversion {
    const char16_t* simplified;
    const char16_t* traditional;
};

class ToTraditionalCases : public ::testing::TestWithParam<Conversion> {};

TEST_P(ToTraditionalCases, MapsSimplifiedOnly) {
    const QString s = QString::fromUtf16(GetParam().simplified);
    const QString t = QString::fromUtf16(GetParam().traditional);
    EXPECT_EQ(ToTraditional(s), t);
    // The byte path must agree with the string path: GBK bytes in, the converted text encoded as
    // Big5 out.
    EXPECT_EQ(ToTraditionalBig5(EncodeCodePage(s, CodePage::Gbk)),
              EncodeCodePage(t, CodePage::Big5));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ToTraditionalCases,
    ::testing::Values(Conversion{u"P16", u"P16"}, Conversion{u"", u""},
                      Conversion{u"Attention   ", u"Attention   "},
                      Conversion{u"显示屏", u"顯示屏"}, Conversion{u"繁体中文", u"繁體中文"},
                      Conversion{u"主控类型：", u"主控類型："}, Conversion{u"顯示屏", u"顯示屏"},
                      Conversion{u"一二三四五六日", u"一二三四五六日"},
                      // Variants Big5 lacks are replaced by those it has.
                      Conversion{u"保存为", u"保存為"}, Conversion{u"启动", u"啟動"}),
    [](const auto& i) { return quorlin::CaseName(i.index, i.param.simplified); });

TEST(ToTraditional, EveryBuiltinSimplifiedTextFitsBig5) {
    LabelTables tables;
    FillBuiltinTexts(tables, 0);
    for (int k = 0; k < kLabelTableCount; ++k) {
        const Lan t = static_cast<Lan>(k);
        for (int i = 0; i < kLabelTableShapes[k].length; ++i) {
            const QString converted = ToTraditional(tables.Text(t, i));
            // The conversion maps each character to exactly one character, so the length never
            // changes; the result must also be encodable in Big5.
            EXPECT_EQ(converted.size(), tables.Text(t, i).size()) << LabelKey(t, i).toStdString();
            EXPECT_TRUE(CanEncode(converted, CodePage::Big5))
                << LabelKey(t, i).toStdString() << " " << converted.toStdString();
        }
    }
}

} // namespace
} // namespace quorlin
