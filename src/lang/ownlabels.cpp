#include "ownlabels.h"

#include <algorithm>
#include <iterator>

namespace quorlin {
namespace {

struct OwnEntry {
    const char16_t* key;
    const char16_t* zh;
    const char16_t* en;
    const char16_t* tw;
};

// One entry per line, sorted by key (the lookup relies on the order).
// clang-format off
const OwnEntry kOwnLabels[] = {
    {u"control.threshold", u"颜色阈值设置（0-254)( 建议值：32-64)", u"Colour threshold (0-254) (suggested: 32-64)", u"顏色閾值設置（0-254)( 建議值：32-64)"},
    {u"job.busy", u"另一项控制器操作正在进行，请等它结束或取消后再试。", u"Another controller job is running; wait for it to end or cancel it first.", u"另一項控制器操作正在進行，請等它結束或取消後再試。"},
    {u"job.cancel", u"取消", u"Cancel", u"取消"},
    {u"job.cancelled", u"已取消", u"cancelled", u"已取消"},
    {u"job.left", u"，约剩 %1 秒", u", about %1 s left", u"，約剩 %1 秒"},
    {u"job.picture", u"图片 %1 / %2，已发送 %3 字节", u"picture %1 of %2, %3 bytes sent", u"圖片 %1 / %2，已發送 %3 位元組"},
    {u"tip.cmdUSBSave", u"把当前显示屏的节目写到U盘", u"Write the current screen's programme to a USB stick", u"把當前顯示屏的節目寫到U盤"},
    {u"tip.scmdAddGroup", u"添加一个屏组", u"Add a screen group", u"添加一個屏組"},
    {u"tip.scmdAddPage", u"给当前屏组添加一个显示页", u"Add a page to the current group", u"給當前屏組添加一個顯示頁"},
    {u"tip.scmdAddScr", u"给当前屏组添加一个显示屏", u"Add a screen to the current group", u"給當前屏組添加一個顯示屏"},
    {u"tip.scmdCheckTime", u"把电脑时间校准到显示屏", u"Set the screen's clock to this PC's time", u"把電腦時間校準到顯示屏"},
    {u"tip.scmdClockField", u"在当前区域添加时钟", u"Add a clock to the current area", u"在當前區域添加時鐘"},
    {u"tip.scmdCloseScr", u"关闭显示屏", u"Switch the screen off", u"關閉顯示屏"},
    {u"tip.scmdDel", u"删除所选内容", u"Delete the selection", u"刪除所選內容"},
    {u"tip.scmdImgPage", u"在当前区域添加图片或动画", u"Add a picture or animation to the current area", u"在當前區域添加圖片或動畫"},
    {u"tip.scmdOpenScr", u"打开显示屏", u"Switch the screen on", u"打開顯示屏"},
    {u"tip.scmdSendScr", u"把节目发送到当前显示屏", u"Send the programme to the current screen", u"把節目發送到當前顯示屏"},
    {u"tip.scmdTxtPage", u"在当前区域添加文本", u"Add a text to the current area", u"在當前區域添加文本"},
};
// clang-format on

const OwnEntry* Find(QStringView key) {
    const auto less = [](const OwnEntry& e, QStringView k) {
        return QStringView(e.key).compare(k) < 0;
    };
    const auto it = std::lower_bound(std::begin(kOwnLabels), std::end(kOwnLabels), key, less);
    if (it == std::end(kOwnLabels) || QStringView(it->key) != key)
        return nullptr;
    return it;
}

} // namespace

QString OwnLabel(int language, QStringView key) {
    const OwnEntry* e = Find(key);
    if (!e)
        return key.toString();
    const char16_t* text = language == 0 ? e->zh : language == 2 ? e->tw : e->en;
    return QString::fromUtf16(text);
}

bool HasOwnLabel(QStringView key) {
    return Find(key) != nullptr;
}

} // namespace quorlin
