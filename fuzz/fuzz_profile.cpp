// The settings and language-file reader: every label key and setting read
// from any bytes.
#include "fuzzsupport.h"

#include "lang/labeltables.h"
#include "model/startup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorlin;
    const QByteArray bytes = fuzz::Bytes(data, size);
    // The same bytes as settings file and as language files 1 (GBK) and 3 (Big5).
    fuzz::WriteScratch(QStringLiteral("Quorlin.ini"), bytes);
    fuzz::WriteScratch(QStringLiteral("1.ini"), bytes);
    fuzz::WriteScratch(QStringLiteral("3.ini"), bytes);
    QString project;
    const StartupSettings st =
        ReadSettings(fuzz::ScratchFolder() + QStringLiteral("/Quorlin.ini"), &project);
    if (st.LanCount < 0 || st.LanCount > kMaxLanguages || st.LanID < 0 || st.LanID > 255)
        std::abort();
    LabelTables tables;
    LoadLanguage(tables, fuzz::ScratchFolder(), 0);
    LoadLanguage(tables, fuzz::ScratchFolder(), 2);
    return 0;
}
