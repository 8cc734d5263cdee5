/*
 * Holds the interface label texts in fixed-size tables and moves them between memory and numbered
 * language files. kLabelTableShapes gives each table its key prefixes and length, indexed by the
 * Lan value, and ForEachEntry walks every entry in that order for loading and for writing. Loading
 * reads one file's [Setting] section. Writing first refills the tables with fixed value lists and
 * built-in texts, then updates the file through IniDocument. GenerateLanguageFiles writes the
 * first two files and builds the third from a Traditional base file or from converted Simplified
 * texts, patched by an override list.
 */
#include "labeltables.h"

#include "inifile.h"
#include "totraditional.h"

#include <QDir>
#include <QFile>

namespace quorlin {

// Rows must stay in the order of the Lan enumerators, because ShapeOf indexes this array by the
// enum's value. Where the two prefixes of a row differ, they differ only in letter case, and
// IniDocument ignores case, so a key written under one prefix is read under the other.
const std::array<LabelTableShape, kLabelTableCount> kLabelTableShapes = {{
    {"LanPasswordStr", "LanPasswordStr", 3},
    {"LanShowMessageStr0", "LanShowMessageStr0", 18},
    {"LanShowMessageStr1", "LanShowMessageStr1", 10},
    {"LanShowMessageStr2", "LanShowMessageStr2", 10},
    {"LanPageStr", "LanPageStr", 5},
    {"LanScrAutorulestr", "LanScrAutoRuleStr", 2},
    {"lanScrStr", "lanScrStr", 3},
    {"lanTxtHeStr", "lanTxtHeStr", 5},
    {"LanTxtVerStr", "LanTxtVerStr", 5},
    {"LanColorStr", "LanColorStr", 4},
    {"LanColorStr1", "LanColorStr1", 3},
    {"LanColorStr2", "LanColorStr2", 8},
    {"LanColorStr3", "LanColorStr3", 7},
    {"LanShowModeStr", "LanShowModeStr", 23},
    {"LanCardColorSignStr", "LanCardColorSignStr", 3},
    {"LanClockPageShowModeStr", "LanClockPageShowModeStr", 4},
    {"LanClockPageShowModeStr2", "LanClockPageShowModeStr2", 4},
    {"LanCardModeStr", "LanCardModeStr", 3},
    {"LanCardTypeStr", "LanCardTypeStr", 33},
    {"LanScanStr", "LanScanStr", 5},
    {"LanRowFStr", "LanRowFStr", 5},
    {"LanRowOrderStr", "LanRowOrderStr", 5},
    {"LanColOrderStr", "LanColOrderStr", 4},
    {"LanOEStr", "LanOEStr", 2},
    {"LanDataSignStr", "LanDataSignStr", 2},
    {"LanColFStr", "LanColFStr", 2},
    {"LanClockFieldTypeStr", "LanClockFieldTypeStr", 4},
    {"LanClockFieldSizeStr", "LanClockFieldSizeStr", 3},
    {"LanClockFieldStylestr0", "LanClockFieldStylestr0", 7},
    {"LanClockFieldStylestr1", "LanClockFieldStylestr1", 2},
    {"LanClockFieldStylestr2", "LanClockFieldStylestr2", 2},
    {"LanClockFieldStylestr3", "LanClockFieldStylestr3", 2},
    {"LanMenuStr", "LanMenuStr", 15},
    {"LanSpeedButtonStr", "LanSpeedButtonStr", 13},
    {"LanButtonStr", "LanButtonStr", 24},
    {"LanCheckboxStr", "LanCheckboxStr", 3},
    {"LanGroupBoxStr", "LanGroupBoxStr", 9},
    {"LanLabelStr", "LanLabelStr", 98},
    {"LanCheckscrstr", "LanCheckscrstr", 21},
}};

namespace {

// Every label entry lives in this one section of each language file.
const QString kSection = QStringLiteral("Setting");

const LabelTableShape& ShapeOf(Lan t) {
    return kLabelTableShapes[static_cast<std::size_t>(t)];
}

// Calls f(table, entry) for every entry of every table, in the order of the
// loader.
template <typename F> void ForEachEntry(F f) {
    for (int k = 0; k < kLabelTableCount; ++k) {
        const Lan t = static_cast<Lan>(k);
        for (int i = 0; i < ShapeOf(t).length; ++i)
            f(t, i);
    }
}

QString WrittenKey(Lan t, int i) {
    return QLatin1String(ShapeOf(t).writtenPrefix) + QString::number(i);
}

QString LanguagePath(const QString& folder, int n) {
    return QDir(folder).filePath(LanguageFileName(n));
}

// Reads every entry from one file in the given code page; a file that is
// missing or unreadable leaves every entry empty.
bool LoadLanguageFile(LabelTables& tables, const QString& path, CodePage cp,
                      QString* error = nullptr) {
    IniDocument doc(cp);
    const bool ok = doc.Load(path, error);
    // Every entry is assigned, so after a missing or failed load each text is empty rather than
    // left over from a previous language.
    ForEachEntry([&](Lan t, int i) { tables.SetText(t, i, doc.Value(kSection, LabelKey(t, i))); });
    return ok;
}

// Entries of the Traditional file that are derived from Simplified texts
// rather than taken from the maintainer's base file: those the base file
// lacks or words differently. `simplified` is null where the built-in text
// is the source; the quoted ones are the wording the Traditional file has
// always been made from.
struct TraditionalOverride {
    Lan table;
    int first;
    int last;
    const char16_t* simplified;
};

// Each row covers entries first through last, inclusive, of one table. A null source takes the
// built-in Simplified text of the same entry.
const TraditionalOverride kTraditionalOverrides[] = {
    {Lan::LanButtonStr, 19, 19, nullptr},
    {Lan::LanButtonStr, 22, 22, u"修改所有帧时间"},
    {Lan::LanButtonStr, 23, 23, u"保存自定义类型 "},
    {Lan::LanShowMessageStr0, 3, 3, u"文件尚未保存，现在保存？"},
    {Lan::LanShowMessageStr0, 4, 4, nullptr},
    {Lan::LanShowMessageStr0, 16, 16, u"数据处理中..."},
    {Lan::LanShowMessageStr0, 17, 17, u"时钟不能添加在动画上"},
    {Lan::LanLabelStr, 35, 35, nullptr},
    {Lan::LanLabelStr, 39, 39, nullptr},
    {Lan::LanLabelStr, 49, 49, nullptr},
    {Lan::LanLabelStr, 74, 74, u"分屏:    "},
    {Lan::LanLabelStr, 76, 82, nullptr},
    {Lan::LanLabelStr, 83, 83, u"颜色1：  "},
    {Lan::LanLabelStr, 84, 84, u"颜色2：  "},
    {Lan::LanLabelStr, 85, 97, nullptr},
    {Lan::LanCardModeStr, 0, 2, nullptr},
    {Lan::LanCardTypeStr, 0, 0, nullptr},
    {Lan::LanCardTypeStr, 1, 1, u"P10A(OE 低有效)"},
    {Lan::LanCardTypeStr, 2, 2, u"P10B(OE 高有效)"},
    {Lan::LanCardTypeStr, 3, 32, nullptr},
    {Lan::LanShowModeStr, 11, 22, nullptr},
    {Lan::LanClockFieldSizeStr, 1, 2, nullptr},
    {Lan::LanMenuStr, 6, 6, nullptr},
    {Lan::LanColorStr2, 4, 7, nullptr},
    {Lan::LanColorStr3, 0, 6, nullptr},
    {Lan::LanColOrderStr, 0, 3, nullptr},
    {Lan::LanCheckscrstr, 0, 10, nullptr},
    {Lan::LanCheckscrstr, 15, 20, nullptr},
};

} // namespace

LabelTables::LabelTables() {
    for (int k = 0; k < kLabelTableCount; ++k)
        tables_[static_cast<std::size_t>(k)].resize(
            kLabelTableShapes[static_cast<std::size_t>(k)].length);
}

// Out-of-range indexes, negative ones included, return a reference to a static empty string.
const QString& LabelTables::Text(Lan t, int i) const {
    static const QString empty;
    const QStringList& table = tables_[static_cast<std::size_t>(t)];
    return i >= 0 && i < table.size() ? table[i] : empty;
}

void LabelTables::SetText(Lan t, int i, const QString& text) {
    QStringList& table = tables_[static_cast<std::size_t>(t)];
    // Writes outside the table's length are ignored, so SetText never changes a table's size.
    if (i >= 0 && i < table.size())
        table[i] = text;
}

void LabelTables::Clear() {
    // Empties each text but keeps every table at its length.
    for (QStringList& table : tables_)
        for (QString& text : table)
            text.clear();
}

QString LabelKey(Lan t, int i) {
    return QLatin1String(ShapeOf(t).keyPrefix) + QString::number(i);
}

QString LanguageFileName(int n) {
    // Files are numbered from 1: language 0 is "1.ini" and language 2 is "3.ini".
    return QString::number(n + 1) + QLatin1String(".ini");
}

CodePage LanguageFileCodePage(int n) {
    // Only language 2 is Big5; every other number, out-of-range ones included, is GBK.
    return n == 2 ? CodePage::Big5 : CodePage::Gbk;
}

void SetFixedValueTables(LabelTables& tables, bool forGenerator) {
    // The generator and loader variants differ in entries 5 and 6 of the text colours, in the
    // clock colours and in LastOfferedEffect, 22 against 21.
    if (forGenerator)
        tables.TextColorValues = {0x000000, 0x0000FF, 0x00FF00, 0x00FFFF,
                                  0xFF0000, 0x800080, 0x808000, 0xFFFFFF};
    else
        tables.TextColorValues = {0x000000, 0x0000FF, 0x00FF00, 0x00FFFF,
                                  0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    if (forGenerator) {
        // The generator sets only red, green and yellow; the other clock
        // colours keep whatever the last load put there.
        if (tables.ClockColorValues.size() < 7)
            tables.ClockColorValues.resize(7);
        tables.ClockColorValues[0] = 0x0000FF;
        tables.ClockColorValues[1] = 0x00FF00;
        tables.ClockColorValues[2] = 0x00FFFF;
    } else {
        tables.ClockColorValues = {0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000,
                                   0xFF00FF, 0xFFFF00, 0xFFFFFF};
    }
    tables.DarkColorValues = {0x000000, 0x0000FF, 0x00FF00, 0x00FFFF,
                              0xFF0000, 0x800080, 0x808000, 0xFFFFFF};
    tables.BaudRates = {QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("38400"),
                        QStringLiteral("57600"), QStringLiteral("115200")};
    tables.BaudCodes = {QStringLiteral("239"), QStringLiteral("119"), QStringLiteral("59"),
                        QStringLiteral("39"), QStringLiteral("19")};
    tables.RowsPerField = {QStringLiteral("1"), QStringLiteral("2"),  QStringLiteral("4"),
                           QStringLiteral("8"), QStringLiteral("16"), QStringLiteral("32")};
    tables.ColsPerField = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4"),
                           QStringLiteral("8"), QStringLiteral("16")};
    tables.TwoColourOrders = {QStringLiteral("RG"), QStringLiteral("GR")};
    tables.LastOfferedEffect = forGenerator ? 22 : 21;
}

bool LoadLanguage(LabelTables& tables, const QString& folder, int n) {
    // The loader variant of the fixed tables is set before the texts, whether or not the file
    // loads.
    SetFixedValueTables(tables, false);
    return LoadLanguageFile(tables, LanguagePath(folder, n), LanguageFileCodePage(n));
}

bool WriteLanguageFile(LabelTables& tables, const QString& folder, int n, QString* error) {
    SetFixedValueTables(tables, true);
    FillBuiltinTexts(tables, n);
    const QString path = LanguagePath(folder, n);
    // Lines the generator does not own (comments, other sections) stay in the file.
    IniDocument doc(LanguageFileCodePage(n));
    // An unreadable or oversized existing file stops the write, so it is never replaced by a file
    // that holds only the generated keys.
    if (!doc.Load(path, error))
        return false;
    ForEachEntry(
        [&](Lan t, int i) { doc.SetValue(kSection, WrittenKey(t, i), tables.Text(t, i)); });
    return doc.Save(path, error);
}

int StartLanguage(int lanId, int lanCount, int oemCodePage) {
    // Any id other than 255, or a language count of zero or less, is returned unchanged; only 255
    // is resolved from the code page.
    if (lanCount <= 0 || lanId != 255)
        return lanId;
    switch (oemCodePage) {
    case 936:
        return 0;
    case 950:
        // Three or more languages give 2, exactly two give 1, and one gives 0.
        return lanCount > 2 ? 2 : lanCount == 2 ? 1 : 0;
    default:
        // Any other code page takes the second language when there is one; for example, 437 with
        // three languages gives 1.
        return lanCount > 1 ? 1 : 0;
    }
}

bool GenerateLanguageFiles(LabelTables& tables, const QString& folder, const QString& settingsPath,
                           bool withTraditional, QString* error) {
    // The settings entry is written first; if that fails, no language file is touched.
    if (!WriteProfileString(settingsPath, CodePage::Gbk, kSection, QStringLiteral("LanStr3"),
                            ToTraditional(QStringLiteral("繁体中文")), error))
        return false;
    // Language 1 is written before language 0, and the || stops at the first failure, so any later
    // file stays unwritten.
    if (!WriteLanguageFile(tables, folder, 1, error) ||
        !WriteLanguageFile(tables, folder, 0, error))
        return false;
    if (!withTraditional)
        return true;

    // The maintainer's Traditional base file carries the hand-made wording.
    // It holds Traditional text, so it is read as Big5 like the file made
    // from it. Without it every Simplified text is converted, so that the
    // Traditional file is complete either way.
    const QString basePath = LanguagePath(folder, 102);
    SetFixedValueTables(tables, false);
    // The base file is "103.ini", the name LanguageFileName gives for 102. If loading it fails,
    // the function returns before the Traditional file is written, although files 1 and 0 already
    // were.
    if (QFile::exists(basePath)) {
        if (!LoadLanguageFile(tables, basePath, CodePage::Big5, error))
            return false;
    } else {
        // The tables still hold the language 0 texts from the write above. They are cleared,
        // refilled from the built-in language 0 texts and converted entry by entry.
        tables.Clear();
        FillBuiltinTexts(tables, 0);
        ForEachEntry([&](Lan t, int i) { tables.SetText(t, i, ToTraditional(tables.Text(t, i))); });
    }

    // A separate table supplies the Simplified source texts, because tables now holds loaded or
    // converted Traditional text.
    LabelTables simplified;
    FillBuiltinTexts(simplified, 0);
    for (const TraditionalOverride& o : kTraditionalOverrides)
        for (int i = o.first; i <= o.last; ++i)
            tables.SetText(o.table, i,
                           ToTraditional(o.simplified ? QString::fromUtf16(o.simplified)
                                                      : simplified.Text(o.table, i)));

    return WriteLanguageFile(tables, folder, 2, error);
}

} // namespace quorlin
