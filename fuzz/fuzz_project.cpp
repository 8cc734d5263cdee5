// The project reader on any bytes: no crash, bounded time and memory, and a
// project that reads back as itself once written. Where the quick tokens of
// plain project files read a text to its end, QXmlStreamReader must read the
// same elements and texts from it without an error.
#include "model/plainxml.h"
#include "model/projectfile.h"

#include <QStringList>
#include <QXmlStreamReader>

#include <cstdlib>

namespace {

// Start and end elements and the texts between them inside the root element,
// as one list; texts outside the root do not count.
template <typename Xml> QStringList Events(Xml& xml) {
    QStringList events;
    QString text;
    int depth = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
        case QXmlStreamReader::EndElement:
            if (depth > 0 && !text.isEmpty())
                events << QStringLiteral("T:") + text;
            text.clear();
            if (xml.isStartElement()) {
                ++depth;
                events << QStringLiteral("S:") + xml.name().toString();
            } else {
                --depth;
                events << QStringLiteral("E:") + xml.name().toString();
            }
            break;
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            text += xml.text();
            break;
        default:
            break;
        }
    }
    return events;
}

void CompareTokens(const QString& text) {
    quorlin::PlainXmlTokens plain(text);
    const QStringList quick = Events(plain);
    if (plain.gaveUp())
        return;
    QXmlStreamReader full;
    full.addData(text);
    const QStringList thorough = Events(full);
    if (full.hasError() || quick != thorough)
        std::abort(); // the quick tokens took a document QXmlStreamReader reads otherwise
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorlin;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // The reader takes the quick tokens for UTF-16 with a byte-order mark; the
    // same bytes read as UTF-8 reach them far more often.
    if (bytes.startsWith("\xFF\xFE") && bytes.size() % 2 == 0)
        CompareTokens(QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                         (bytes.size() - 2) / 2));
    else
        CompareTokens(QString::fromUtf8(bytes));

    const ProjectReadResult r = ParseProjectDocument(bytes);
    if (!r.ok)
        return 0;
    const QByteArray once = SerializeProject(r.project);
    const ProjectReadResult again = ParseProjectDocument(once);
    if (!again.ok || SerializeProject(again.project) != once)
        std::abort(); // read -> save -> read -> save must be a fixed point
    return 0;
}
