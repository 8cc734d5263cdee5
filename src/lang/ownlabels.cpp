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
