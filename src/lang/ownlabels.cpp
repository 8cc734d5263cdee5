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
    {"read.areas", u"区域", u"areas", u"區域"},
    {"read.beyondCapacity", u"%1：超出上限 %4 的 %2 个%3已略去。",
     u"%1: %2 %3 beyond the %4 allowed were left out.", u"%1：超出上限 %4 的 %2 個%3已略去。"},
    {"read.beyondCount", u"%1：超出记录数 %4 的 %2 个%3已略去。",
     u"%1: %2 %3 beyond the stored count of %4 were left out.",
     u"%1：超出記錄數 %4 的 %2 個%3已略去。"},
    {"read.cannotOpen", u"无法打开“%1”：%2", u"Cannot open \"%1\": %2", u"無法開啟「%1」：%2"},
    {"read.cannotWrite", u"无法写入“%1”：%2", u"Cannot write \"%1\": %2", u"無法寫入「%1」：%2"},
    {"read.clamped", u"%1 个数值超出程序可处理的范围，已改为最接近的界限（%2）。",
     u"%1 values outside the range the program handles were brought to the nearest limit (%2).",
     u"%1 個數值超出程式可處理的範圍，已改為最接近的界限（%2）。"},
    {"read.clockFields", u"时钟", u"clock fields", u"時鐘"},
    {"read.countLowered", u"%1：记录数 %2（%3）已降为实有的 %4。",
     u"%1: the stored count of %2 %3 was lowered to the %4 present.",
     u"%1：記錄數 %2（%3）已降為實有的 %4。"},
    {"read.dateTime", u"%2 的日期时间“%1”无法读取，已保留默认值。",
     u"The date and time \"%1\" of %2 cannot be read; it was left at its default.",
     u"%2 的日期時間「%1」無法讀取，已保留預設值。"},
    {"read.empty", u"文件为空。", u"The file is empty.", u"檔案為空。"},
    {"read.extraCards", u"超出库容量 %2 的 %1 个显示类型已略去。",
     u"%1 card types beyond the %2 the library holds were left out.",
     u"超出庫容量 %2 的 %1 個顯示類型已略去。"},
    {"read.extraGroups", u"超出上限 %2 的 %1 个屏组已略去。",
     u"%1 groups beyond the %2 a project holds were left out.",
     u"超出上限 %2 的 %1 個屏組已略去。"},
    {"read.inArea", u"区域“%1”", u"Area \"%1\"", u"區域「%1」"},
    {"read.inGroup", u"屏组“%1”", u"Group \"%1\"", u"屏組「%1」"},
    {"read.inItem", u"节目“%1”", u"Item \"%1\"", u"節目「%1」"},
    {"read.inPage", u"页面“%1”", u"Page \"%1\"", u"頁面「%1」"},
    {"read.int32", u"%2 的数值“%1”超出 32 位整数范围。",
     u"the value \"%1\" of %2 does not fit a 32-bit integer.",
     u"%2 的數值「%1」超出 32 位元整數範圍。"},
    {"read.items", u"节目", u"items", u"節目"},
    {"read.noSplitLines", u"%1：%2 个区域缺少分割线，已略去。",
     u"%1: %2 areas lacked their split lines and were left out.",
     u"%1：%2 個區域缺少分割線，已略去。"},
    {"read.notReadable", u"“%1”不是可读取的工程文件。%2", u"\"%1\" is not a readable project. %2",
     u"「%1」不是可讀取的工程檔案。%2"},
    {"read.notRegular", u"“%1”不是工程文件：只读取不超过 %2 MB 的普通文件。",
     u"\"%1\" is not a project file: only regular files of up to %2 MB are read.",
     u"「%1」不是工程檔案：只讀取不超過 %2 MB 的一般檔案。"},
    {"read.pages", u"页面", u"pages", u"頁面"},
    {"read.position", u"第 %1 行第 %2 列：%3", u"Line %1, column %2: %3", u"第 %1 行第 %2 欄：%3"},
    {"read.screens", u"显示屏", u"screens", u"顯示屏"},
    {"read.splitLines", u"分割线", u"split lines", u"分割線"},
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
