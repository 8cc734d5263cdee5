#pragma once

#include "codepage.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

namespace quorlin {

// The 39 label tables, in the order the loader reads them. Every text the
// program shows is an entry of one of them.
enum class Lan : int {
    LanPasswordStr,
    LanShowMessageStr0,
    LanShowMessageStr1,
    LanShowMessageStr2,
    LanPageStr,
    LanScrAutorulestr,
    lanScrStr,
    lanTxtHeStr,
    LanTxtVerStr,
    LanColorStr,
    LanColorStr1,
    LanColorStr2,
    LanColorStr3,
    LanShowModeStr,
    LanCardColorSignStr,
    LanClockPageShowModeStr,
    LanClockPageShowModeStr2,
    LanCardModeStr,
    LanCardTypeStr,
    LanScanStr,
    LanRowFStr,
    LanRowOrderStr,
    LanColOrderStr,
    LanOEStr,
    LanDataSignStr,
    LanColFStr,
    LanClockFieldTypeStr,
    LanClockFieldSizeStr,
    LanClockFieldStylestr0,
    LanClockFieldStylestr1,
    LanClockFieldStylestr2,
    LanClockFieldStylestr3,
    LanMenuStr,
    LanSpeedButtonStr,
    LanButtonStr,
    LanCheckboxStr,
    LanGroupBoxStr,
    LanLabelStr,
    LanCheckscrstr,
};

inline constexpr int kLabelTableCount = 39;

struct LabelTableShape {
    const char* keyPrefix;     // as the loader asks for it
    const char* writtenPrefix; // as the generator writes it (differs only in case)
    int length;
};

// Key prefixes and fixed lengths, indexed by Lan.
extern const std::array<LabelTableShape, kLabelTableCount> kLabelTableShapes;

// The label tables of the current language plus the fixed value tables that
// every load sets alongside them. Held by the session and passed explicitly.
class LabelTables {
public:
    LabelTables();

    // Entry `i` of table `t`; empty for an index outside the table.
    const QString& Text(Lan t, int i) const;
    void SetText(Lan t, int i, const QString& text);
    const QStringList& Table(Lan t) const { return tables_[static_cast<int>(t)]; }
    // Empties every entry of every table.
    void Clear();

    // Fixed value tables (not translated, not read from a language file).
    QList<std::uint32_t> TextColorValues;  // 0x00BBGGRR, index as LanColorStr2
    QList<std::uint32_t> ClockColorValues; // without black, index as LanColorStr3
    QList<std::uint32_t> DarkColorValues;  // with dark purple and teal
    QStringList BaudRates;
    QStringList BaudCodes;
    QStringList RowsPerField;
    QStringList ColsPerField;
    QStringList TwoColourOrders;
    int LastOfferedEffect = 0;

private:
    std::array<QStringList, kLabelTableCount> tables_;
};

// The key of entry `i` of table `t`: prefix + decimal index ("LanShowMessageStr08").
QString LabelKey(Lan t, int i);

// Language number n (0-based) lives in "<n+1>.ini".
QString LanguageFileName(int n);
// Language 2 (Traditional Chinese) is Big5, every other language file GBK.
CodePage LanguageFileCodePage(int n);

// Sets the fixed value tables as a load does; `forGenerator` gives the
// generator's variant (dark purple and teal in the text colours, only three
// clock colours, last offered effect 22).
void SetFixedValueTables(LabelTables& tables, bool forGenerator);

// Fills every table with the built-in texts of language 0 (Simplified Chinese)
// or 1 (English). The first entries of LanPageStr, LanGroupBoxStr and
// LanLabelStr are left as they are.
void FillBuiltinTexts(LabelTables& tables, int language);

// Reads language n from `folder` over all 39 tables. A missing file or key
// leaves the entry empty. Returns false only when the file exists but cannot be read.
bool LoadLanguage(LabelTables& tables, const QString& folder, int n);

// The generator: built-in texts for 0 and 1 (other numbers keep the tables),
// then every entry of every table written to the language file of n in `folder`.
bool WriteLanguageFile(LabelTables& tables, const QString& folder, int n, QString* error = nullptr);

// Start language: when lanCount > 0 and lanId is 255 the OEM code page
// decides; otherwise lanId stands.
int StartLanguage(int lanId, int lanCount, int oemCodePage);

// The maintenance command that writes all language files into `folder`
// ("1.ini", "2.ini" and, with `withTraditional`, "3.ini" derived from the
// Simplified Chinese texts) and records the Traditional caption in the
// settings file `settingsPath`. The Traditional texts start from the
// maintainer's base file "103.ini" (Big5) in `folder` when there is one, else
// from the built-in Simplified texts converted. Afterwards the tables hold the
// texts of the last file written: Traditional, or Simplified without
// `withTraditional`.
bool GenerateLanguageFiles(LabelTables& tables, const QString& folder, const QString& settingsPath,
                           bool withTraditional, QString* error = nullptr);

} // namespace quorlin
