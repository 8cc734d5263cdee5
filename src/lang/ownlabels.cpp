#include "ownlabels.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace quorlin {
namespace {

struct OwnEntry {
    const char* key;
    const char16_t* zh;
    const char16_t* en;
    const char16_t* tw;
};

// One entry per line, sorted by key, so that additions merge cleanly.
// clang-format off
constexpr OwnEntry kOwnTexts[] = {
    {"TableBusy", u"正在用 LibreOffice 转换表格……", u"Converting the workbook with LibreOffice…", u"正在用 LibreOffice 轉換表格……"},
    {"TableEmpty", u"表格的第一个工作表是空的：%1", u"The first sheet of the workbook is empty: %1", u"表格的第一個工作表是空的：%1"},
    {"TableFileMissing", u"找不到表格文件：%1", u"The workbook does not exist: %1", u"找不到表格檔案：%1"},
    {"TableNoEditor", u"没有能打开表格的程序：%1。请安装 Debian 软件包 libreoffice-calc。", u"No spreadsheet application opened %1. Install the Debian package libreoffice-calc.", u"沒有能開啟表格的程式：%1。請安裝 Debian 套件 libreoffice-calc。"},
    {"TableOfficeMissing", u"找不到 LibreOffice（soffice）。请安装 Debian 软件包 libreoffice-calc-nogui（编辑表格需要 libreoffice-calc）。", u"LibreOffice (soffice) was not found. Install the Debian package libreoffice-calc-nogui (libreoffice-calc to edit tables).", u"找不到 LibreOffice（soffice）。請安裝 Debian 套件 libreoffice-calc-nogui（編輯表格需要 libreoffice-calc）。"},
    {"TableOpened", u"已用表格程序打开：%1", u"Opened in the spreadsheet application: %1", u"已用表格程式開啟：%1"},
    {"TableTemplateFailed", u"无法在项目文件夹中写入新表格：%1", u"The new table could not be written in the project folder: %1", u"無法在專案資料夾中寫入新表格：%1"},
    {"TableTimedOut", u"LibreOffice 在 %1 秒内没有完成表格转换，转换已停止。", u"LibreOffice did not finish converting the workbook within %1 seconds; the conversion was stopped.", u"LibreOffice 在 %1 秒內沒有完成表格轉換，轉換已停止。"},
    {"TableTooLarge", u"表格文件太大（超过 %1 MB）：%2", u"The workbook is too large (over %1 MB): %2", u"表格檔案太大（超過 %1 MB）：%2"},
    {"TableTruncated", u"表格超过 %1 行或 %2 列，只画出左上部分。", u"The table has more than %1 rows or %2 columns; only its top-left part is drawn.", u"表格超過 %1 列或 %2 欄，只畫出左上部分。"},
    {"TableUnreadable", u"无法读取表格文件：%1", u"The workbook cannot be read: %1", u"無法讀取表格檔案：%1"},
};
// clang-format on

} // namespace

QString OwnText(const char* key, int language) {
    const auto* end = std::end(kOwnTexts);
    const auto* it = std::find_if(std::begin(kOwnTexts), end, [key](const OwnEntry& e) {
        return std::strcmp(e.key, key) == 0;
    });
    if (it == end)
        return QString::fromLatin1(key);
    const char16_t* text = language == 0 ? it->zh : language == 2 ? it->tw : it->en;
    return QString::fromUtf16(text);
}

} // namespace quorlin
