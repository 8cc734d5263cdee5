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

// One entry per line, sorted by key: key, Simplified Chinese, English,
// Traditional Chinese.
// clang-format off
constexpr OwnEntry kOwnLabels[] = {
    {"comm.answerLength", u"应答 %1 字节，应为 %2 字节", u"answer %1 bytes, %2 expected", u"應答 %1 位元組，應為 %2 位元組"},
    {"comm.answerOneByte", u"应答 1 字节，应为 %1 字节", u"answer 1 byte, %1 expected", u"應答 1 位元組，應為 %1 位元組"},
    {"comm.atFrame", u"%1（第 %2 帧）", u"%1 (frame %2)", u"%1（第 %2 幀）"},
    {"comm.bindFailed", u"本地端口 %1 无法绑定（可能被其他程序占用）", u"local port %1 cannot be bound (another program may hold it)", u"本地埠 %1 無法綁定（可能被其他程式佔用）"},
    {"comm.cancelled", u"已取消", u"cancelled", u"已取消"},
    {"comm.lineWithReason", u"%1：%2", u"%1: %2", u"%1：%2"},
    {"comm.noAnswer", u"%1 在 %2 毫秒内无应答", u"no answer from %1 within %2 ms", u"%1 在 %2 毫秒內無應答"},
    {"comm.portFailed", u"串口 %1 无法打开", u"port %1 cannot be opened", u"串列埠 %1 無法開啟"},
    {"comm.portVanished", u"串口 %1 已断开", u"port %1 vanished", u"串列埠 %1 已斷開"},
    {"comm.sendFailed", u"发送到 %1 失败", u"sending to %1 failed", u"傳送到 %1 失敗"},
    {"comm.usbWrite", u"导出文件无法写入", u"the export file could not be written", u"匯出檔案無法寫入"},
    {"comm.wrongAnswer", u"%1 应答错误", u"wrong answer from %1", u"%1 應答錯誤"},
    {"control.threshold", u"颜色阈值设置（0-254)( 建议值：32-64)", u"Colour threshold (0-254) (suggested: 32-64)", u"顏色閾值設置（0-254)( 建議值：32-64)"},
    {"edit.badIp", u"IP 地址无效：%1", u"not an IP address: %1", u"IP 位址無效：%1"},
    {"edit.badPort", u"端口必须在 0 到 65535 之间：%1", u"the port must be 0 to 65535: %1", u"埠必須在 0 到 65535 之間：%1"},
    {"job.busy", u"另一项控制器操作正在进行，请等它结束或取消后再试。", u"Another controller job is running; wait for it to end or cancel it first.", u"另一項控制器操作正在進行，請等它結束或取消後再試。"},
    {"job.cancel", u"取消", u"Cancel", u"取消"},
    {"job.left", u"，约剩 %1 秒", u", about %1 s left", u"，約剩 %1 秒"},
    {"job.picture", u"图片 %1 / %2，已发送 %3 字节", u"picture %1 of %2, %3 bytes sent", u"圖片 %1 / %2，已發送 %3 位元組"},
    {"tip.cmdUSBSave", u"把当前显示屏的节目写到U盘", u"Write the current screen's programme to a USB stick", u"把當前顯示屏的節目寫到U盤"},
    {"tip.scmdAddGroup", u"添加一个屏组", u"Add a screen group", u"添加一個屏組"},
    {"tip.scmdAddPage", u"给当前屏组添加一个显示页", u"Add a page to the current group", u"給當前屏組添加一個顯示頁"},
    {"tip.scmdAddScr", u"给当前屏组添加一个显示屏", u"Add a screen to the current group", u"給當前屏組添加一個顯示屏"},
    {"tip.scmdCheckTime", u"把电脑时间校准到显示屏", u"Set the screen's clock to this PC's time", u"把電腦時間校準到顯示屏"},
    {"tip.scmdClockField", u"在当前区域添加时钟", u"Add a clock to the current area", u"在當前區域添加時鐘"},
    {"tip.scmdCloseScr", u"关闭显示屏", u"Switch the screen off", u"關閉顯示屏"},
    {"tip.scmdDel", u"删除所选内容", u"Delete the selection", u"刪除所選內容"},
    {"tip.scmdImgPage", u"在当前区域添加图片或动画", u"Add a picture or animation to the current area", u"在當前區域添加圖片或動畫"},
    {"tip.scmdOpenScr", u"打开显示屏", u"Switch the screen on", u"打開顯示屏"},
    {"tip.scmdSendScr", u"把节目发送到当前显示屏", u"Send the programme to the current screen", u"把節目發送到當前顯示屏"},
    {"tip.scmdTxtPage", u"在当前区域添加文本", u"Add a text to the current area", u"在當前區域添加文本"},
};
// clang-format on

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
