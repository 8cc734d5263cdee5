#include "ownlabels.h"

#include <cstring>
#include <iterator>

namespace quorlin {
namespace {

struct OwnEntry {
    const char* key;
    const char16_t* zh;
    const char16_t* en;
    const char16_t* hant;
};

// One entry per line, sorted by key.
constexpr OwnEntry kOwnLabels[] = {
    {"comm.answerLength", u"应答 %1 字节，应为 %2 字节", u"answer %1 byte(s), %2 expected",
     u"應答 %1 位元組，應為 %2 位元組"},
    {"comm.badAnswer", u"应答错误（%1）", u"wrong answer (%1)", u"應答錯誤（%1）"},
    {"comm.bindFailed", u"本地端口 %1 无法绑定（可能被其他程序占用）",
     u"local port %1 cannot be bound (another program may hold it)",
     u"本地埠 %1 無法綁定（可能被其他程式佔用）"},
    {"comm.cancelled", u"已取消", u"cancelled", u"已取消"},
    {"comm.noAnswer", u"%1 在 %2 毫秒内无应答", u"no answer from %1 within %2 ms",
     u"%1 在 %2 毫秒內無應答"},
    {"comm.portFailed", u"串口 %1 无法打开", u"port %1 cannot be opened", u"串列埠 %1 無法開啟"},
    {"comm.portVanished", u"串口 %1 已断开", u"port %1 vanished", u"串列埠 %1 已斷開"},
    {"comm.sendFailed", u"发送到 %1 失败", u"sending to %1 failed", u"傳送到 %1 失敗"},
    {"edit.badIp", u"IP 地址无效：%1", u"not an IP address: %1", u"IP 位址無效：%1"},
    {"edit.badPort", u"端口必须在 0 到 65535 之间：%1", u"the port must be 0 to 65535: %1",
     u"埠必須在 0 到 65535 之間：%1"},
    {"table.busy", u"正在用 LibreOffice 转换表格……", u"Converting the workbook with LibreOffice…",
     u"正在用 LibreOffice 轉換表格……"},
    {"table.cliDone", u"%1：已用 %2 生成表格图片", u"%1: table picture made from %2",
     u"%1：已用 %2 產生表格圖片"},
    {"table.cliNoItem", u"第 %1 组第 %2 页第 %3 区没有第 %4 项",
     u"There is no item %4 in area %3 of page %2 of group %1",
     u"第 %1 組第 %2 頁第 %3 區沒有第 %4 項"},
    {"table.cliNoProject", u"没有项目文件“%1”。", u"No project file \"%1\".",
     u"沒有專案檔案「%1」。"},
    {"table.cliNotPicture", u"“%1”不是图片项，不能显示表格。",
     u"\"%1\" is not a picture item and cannot show a table.", u"「%1」不是圖片項，不能顯示表格。"},
    {"table.cliSaved", u"已保存 %1", u"Saved %1", u"已儲存 %1"},
    {"table.empty", u"表格的第一个工作表是空的：%1",
     u"The first sheet of the workbook is empty: %1", u"表格的第一個工作表是空的：%1"},
    {"table.fileMissing", u"找不到表格文件：%1", u"The workbook does not exist: %1",
     u"找不到表格檔案：%1"},
    {"table.noEditor", u"没有能打开表格的程序：%1。请安装 Debian 软件包 libreoffice-calc。",
     u"No spreadsheet application opened %1. Install the Debian package libreoffice-calc.",
     u"沒有能開啟表格的程式：%1。請安裝 Debian 套件 libreoffice-calc。"},
    {"table.officeMissing",
     u"找不到 LibreOffice（soffice）。请安装 Debian 软件包 libreoffice-calc-nogui（编辑表格需要 "
     u"libreoffice-calc）。",
     u"LibreOffice (soffice) was not found. Install the Debian package libreoffice-calc-nogui "
     u"(libreoffice-calc to edit tables).",
     u"找不到 LibreOffice（soffice）。請安裝 Debian 套件 libreoffice-calc-nogui（編輯表格需要 "
     u"libreoffice-calc）。"},
    {"table.opened", u"已用表格程序打开：%1", u"Opened in the spreadsheet application: %1",
     u"已用表格程式開啟：%1"},
    {"table.templateFailed", u"无法在项目文件夹中写入新表格：%1",
     u"The new table could not be written in the project folder: %1",
     u"無法在專案資料夾中寫入新表格：%1"},
    {"table.timedOut", u"LibreOffice 在 %1 秒内没有完成表格转换，转换已停止。",
     u"LibreOffice did not finish converting the workbook within %1 seconds; the conversion was "
     u"stopped.",
     u"LibreOffice 在 %1 秒內沒有完成表格轉換，轉換已停止。"},
    {"table.tooLarge", u"表格文件太大（超过 %1 MB）：%2",
     u"The workbook is too large (over %1 MB): %2", u"表格檔案太大（超過 %1 MB）：%2"},
    {"table.truncated", u"表格超过 %1 行或 %2 列，只画出左上部分。",
     u"The table has more than %1 rows or %2 columns; only its top-left part is drawn.",
     u"表格超過 %1 列或 %2 欄，只畫出左上部分。"},
    {"table.unreadable", u"无法读取表格文件：%1", u"The workbook cannot be read: %1",
     u"無法讀取表格檔案：%1"},
};

static_assert(std::size(kOwnLabels) > 0);

const OwnEntry* Find(const char* key) {
    for (const OwnEntry& e : kOwnLabels)
        if (std::strcmp(e.key, key) == 0)
            return &e;
    return nullptr;
}

} // namespace

QString OwnLabel(int language, const char* key) {
    const OwnEntry* e = Find(key);
    if (!e)
        return QString::fromLatin1(key);
    const char16_t* text = language == 0 ? e->zh : language == 2 ? e->hant : e->en;
    return QString::fromUtf16(text);
}

int OwnLabelCount() {
    return int(std::size(kOwnLabels));
}

const char* OwnLabelKey(int i) {
    return i >= 0 && i < OwnLabelCount() ? kOwnLabels[i].key : "";
}

} // namespace quorlin
