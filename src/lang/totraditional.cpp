#include "totraditional.h"

#include "codepage.h"

#include <mutex>
#include <opencc/opencc.h>
#include <utility>

namespace quorlin {
namespace {

// Forms the converter prefers that Big5 cannot hold ("保存为" would come out
// as "保存爲" and be written as "保存?"), replaced by the variant Big5 has.
constexpr std::pair<char16_t, char16_t> kBig5Variants[] = {
    {u'爲', u'為'}, {u'僞', u'偽'}, {u'啓', u'啟'}, {u'衆', u'眾'}, {u'羣', u'群'},
    {u'峯', u'峰'}, {u'牀', u'床'}, {u'竈', u'灶'}, {u'鉢', u'缽'}, {u'糉', u'粽'},
    {u'繮', u'韁'}, {u'潙', u'溈'}, {u'嬀', u'媯'},
};

void UseBig5Variants(QString& text) {
    for (QChar& c : text)
        for (const auto& [from, to] : kBig5Variants)
            if (c.unicode() == from)
                c = QChar(to);
}

// One converter for the whole run: opening it reads the dictionaries.
class Converter {
public:
    Converter() {
        handle_ = opencc_open(OPENCC_DEFAULT_CONFIG_SIMP_TO_TRAD);
        if (handle_ == kFailed)
            handle_ = opencc_open("/usr/share/opencc/" OPENCC_DEFAULT_CONFIG_SIMP_TO_TRAD);
    }
    ~Converter() {
        if (handle_ != kFailed)
            opencc_close(handle_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Without the dictionaries the text stays Simplified, which Big5 can
    // still show in part, rather than becoming empty.
    QString Convert(const QString& text) {
        if (handle_ == kFailed || text.isEmpty())
            return text;
        const QByteArray utf8 = text.toUtf8();
        // The library keeps its last error in shared state.
        std::lock_guard lock(mutex_);
        char* out =
            opencc_convert_utf8(handle_, utf8.constData(), static_cast<size_t>(utf8.size()));
        if (!out)
            return text;
        QString result = QString::fromUtf8(out);
        opencc_convert_utf8_free(out);
        UseBig5Variants(result);
        return result;
    }

private:
    static inline const opencc_t kFailed = reinterpret_cast<opencc_t>(-1);
    opencc_t handle_;
    std::mutex mutex_;
};

Converter& SharedConverter() {
    static Converter converter;
    return converter;
}

} // namespace

QString ToTraditional(const QString& text) {
    return SharedConverter().Convert(text);
}

QByteArray ToTraditionalBig5(const QByteArray& gbk) {
    return EncodeCodePage(ToTraditional(DecodeCodePage(gbk, CodePage::Gbk)), CodePage::Big5);
}

} // namespace quorlin
